/*
 * Traces contours over small surfaces whose level lines can be worked out by hand, such as cones,
 * ramps and single peaks, and compares the result with that geometry. Most tests fill a
 * GridMatrix, set the params of a ContourCollection, call TraceContours and then read the curves
 * and polygons it left in the layer. Section and 3D traces deliver through small target classes
 * defined here, which collect what they are handed. Progress hooks are shared by the whole
 * process, so the recorder that installs them also clears them when it goes out of scope.
 */
#include "map/items/ContourTracer.h"
#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zr::items;

namespace {

// Passed to Assign as the grid's null value and stored in the nodes that a test wants missing, so
// both uses must stay the same number.
constexpr double kNull = 1.70141e38;

// Values by tracer node position: f(x, y) at (ox + (c + 0.5)·cw, oy + (k + 0.5)·ch).
template <typename F>
GridMatrix gridOf(int cols, int rows, double ox, double oy, double cw, double ch, F f)
{
    // GridMatrix takes its values row by row from the north, while f is asked by position.
    std::vector<double> values(size_t(cols) * size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // Turns the storage row into a count from the south: with 4 rows, r = 0 gives k = 3, so
        // the first values stored are those at y = oy + 3.5·ch.
        const int k = rows - 1 - r;
        for (int c = 0; c < cols; ++c)
            values[size_t(r) * cols + c] = f(ox + (c + 0.5) * cw, oy + (k + 0.5) * ch);
    }
    GridMatrix g;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a grid. After a failure the caller still gets g.
    EXPECT_TRUE(g.Assign(cols, rows, ox, oy, cw, ch, kNull, std::move(values)));
    return g;
}

// Shoelace sum: positive for a counterclockwise ring when y points north, negative for a clockwise
// one. The edge from the last point back to the first is not added, so a ring has to repeat its
// first point. The square (0,0), (1,0), (1,1), (0,1), (0,0) gives twice = 2 and area 1.
double signedArea(const std::vector<QPointF>& p)
{
    double twice = 0;
    // Written as i + 1 < size, since size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        twice += p[i].x() * p[i + 1].y() - p[i + 1].x() * p[i].y();
    return twice / 2;
}

// The size test comes first and keeps front() and back() off an empty list. QPointF compares its
// coordinates with a small tolerance, so this is not a bitwise match.
bool closed(const std::vector<QPointF>& p) { return p.size() > 2 && p.front() == p.back(); }

// Installs progress hooks for as long as it lives and notes what the tracer reports. The hooks
// hold a pointer to this object, so it has to stay in place and outlive the trace; declare it
// ahead of the call in the same scope.
struct ProgressRecorder {
    QString title;
    int steps = 0;
    // Negative means never cancel. Otherwise the first step with i at or above this number answers
    // false, which asks the tracer to stop.
    int cancelAt = -1;
    bool ended = false;
    ProgressRecorder()
    {
        ProgressHooks h;
        h.setTitle = [this](const QString& t) { title = t; };
        h.begin = [](int) {};
        h.step = [this](int i, int n) {
            // Steps reported with a total of zero or less are not counted, and they cannot cancel
            // either.
            if (n > 0)
                ++steps;
            return !(cancelAt >= 0 && n > 0 && i >= cancelAt);
        };
        h.end = [this] { ended = true; };
        SetProgressHooks(h);
    }
    // Without this, later traces would call hooks that point into a destroyed recorder.
    ~ProgressRecorder() { SetProgressHooks({}); }
};

} // namespace

// The centre node lies at (103, 204.5) with value 10 and its neighbours hold 0, so level 5 cuts
// each of the four edges at its middle; the western one is (102, 204.5), which is ox + cw, oy +
// 1.5·ch. Four crossings plus the repeated first point make 5 points.
TEST(ContourTracer, PeakOfOneNodeGivesTheFourHalfwayPoints)
{
    const double ox = 100, oy = 200, cw = 2, ch = 3;
    GridMatrix g;
    ASSERT_TRUE(g.Assign(3, 3, ox, oy, cw, ch, kNull, {0, 0, 0, 0, 10, 0, 0, 0, 0}));
    ContourCollection layer;
    layer.params.baseLevel = 0;
    layer.params.interval = 5;
    ASSERT_TRUE(TraceContours(g, layer));
    // GDAL nudges crossings by a few 1e-7 of a cell; nothing coarser passes.
    const std::vector<QPointF> want{{ox + cw, oy + 1.5 * ch},
                                    {ox + 1.5 * cw, oy + ch},
                                    {ox + 2 * cw, oy + 1.5 * ch},
                                    {ox + 1.5 * cw, oy + 2 * ch}};
    // Counted because the checks sit inside a loop: with no curve at level 5 they would all be
    // skipped and the test would pass.
    int atFive = 0;
    for (const ContourCurve& curve : layer.curves) {
        if (curve.value != 5)
            continue;
        ++atFive;
        EXPECT_TRUE(closed(curve.points));
        EXPECT_EQ(curve.points.size(), 5u);
        for (const QPointF& w : want) {
            bool found = false;
            for (const QPointF& p : curve.points)
                found = found || (std::fabs(p.x() - w.x()) < 1e-6 * cw && std::fabs(p.y() - w.y()) < 1e-6 * ch);
            EXPECT_TRUE(found) << w.x() << " " << w.y();
        }
    }
    EXPECT_EQ(atFive, 1);
}

TEST(ContourTracer, RowZeroIsNorthAndNodesSitHalfACellIn)
{
    // Values grow northward by 10 per row: level 15 lies halfway between the
    // second and the third row from the south.
    const double ox = -50, oy = 1000, cw = 4, ch = 2;
    GridMatrix g;
    // The values are listed from the north. Nodes lie at y = 1001, 1003, 1005 and 1007, so level
    // 15 falls between 10 at 1003 and 20 at 1005, at 1004 = oy + 2·ch. Without the half-cell
    // offset of the nodes the line would come out at 1003.
    ASSERT_TRUE(g.Assign(3, 4, ox, oy, cw, ch, kNull, {30, 30, 30, 20, 20, 20, 10, 10, 10, 0, 0, 0}));
    ContourCollection layer;
    // Mode 2 takes the levels from customLevels instead of deriving them from the interval.
    layer.params.levelMode = 2;
    layer.params.customLevels = {15};
    ASSERT_TRUE(TraceContours(g, layer));
    ASSERT_EQ(layer.curves.size(), 1u);
    ASSERT_GE(layer.curves[0].points.size(), 2u);
    for (const QPointF& p : layer.curves[0].points)
        EXPECT_NEAR(p.y(), oy + 2 * ch, 1e-6 * ch);
}

TEST(ContourTracer, ConeContoursLieOnTheirCircles)
{
    // z = 200 − distance from the centre; level L is the circle of radius
    // 200 − L. Cells of unequal sides, an origin far from 0.
    const double ox = 5000, oy = -3000, cw = 2.5, ch = 2.0;
    // The centre is off the nodes, so the rings are not symmetric about the grid. The nearest
    // outer row of nodes is 147.9 away, to the south, which leaves room for the widest ring
    // checked, of radius 140.
    const double cx = ox + 151.3, cy = oy + 148.9;
    const GridMatrix g = gridOf(121, 151, ox, oy, cw, ch,
                                [&](double x, double y) { return 200 - std::hypot(x - cx, y - cy); });
    ContourCollection layer;
    layer.params.baseLevel = 0;
    layer.params.interval = 10;
    ASSERT_TRUE(TraceContours(g, layer));

    // This is 0.02. Linear interpolation along an edge of length h misses a circle of radius R by
    // about h²/(8R); for the longer side and the tightest ring that is 2.5²/(8·50) = 0.016, so
    // correct vertices stay inside.
    const double tolerance = 0.01 * std::min(cw, ch);
    int checked = 0;
    for (const ContourCurve& curve : layer.curves) {
        const double radius = 200 - curve.value;
        // Chords of a tighter circle bend away from it by more than the
        // tolerance; wider ones meet the grid's border.
        if (radius < 50 || radius > 140)
            continue;
        ++checked;
        EXPECT_TRUE(closed(curve.points)) << curve.value;
        double worst = 0;
        for (const QPointF& p : curve.points)
            worst = std::max(worst, std::fabs(std::hypot(p.x() - cx, p.y() - cy) - radius));
        EXPECT_LE(worst, tolerance) << "level " << curve.value;
        // Higher values on the right: rings about a peak run clockwise.
        EXPECT_LT(signedArea(curve.points), 0) << curve.value;
    }
    EXPECT_EQ(checked, 10); // levels 60 .. 150, one ring each
}

TEST(ContourTracer, NullNodesAreHoles)
{
    const double cx = 50, cy = 50;
    GridMatrix g = gridOf(101, 101, 0, 0, 1, 1, [&](double x, double y) {
        // Blanks the nodes from 22.5 to 37.5 in x and from 42.5 to 57.5 in y. The circle of value
        // 80, radius 20 about (50, 50), would run straight through the middle of this block, so
        // there are lines for the hole to break.
        if (std::fabs(x - 30) < 8 && std::fabs(y - 50) < 8)
            return kNull;
        return 100 - std::hypot(x - cx, y - cy);
    });
    ContourCollection layer;
    layer.params.interval = 5;
    ASSERT_TRUE(TraceContours(g, layer));
    ASSERT_FALSE(layer.curves.empty());
    // The outermost null nodes are 7.5 from the block's centre. Testing at 6.5 leaves one cell of
    // margin for how a line ends at the edge of a hole.
    for (const ContourCurve& curve : layer.curves)
        for (const QPointF& p : curve.points)
            EXPECT_FALSE(std::fabs(p.x() - 30) < 6.5 && std::fabs(p.y() - 50) < 6.5) << p.x() << " " << p.y();
}

TEST(ContourTracer, PolygonOrderFollowsTheInsertionRule)
{
    // The rule as stated: insert before the first polygon whose area is not
    // larger, append when there is none.
    const auto byInsertion = [](const std::vector<ContourPolygon>& made) {
        std::vector<ContourPolygon> list;
        for (const ContourPolygon& p : made) {
            auto it = list.begin();
            while (it != list.end() && !(it->area <= p.area))
                ++it;
            list.insert(it, p);
        }
        return list;
    };
    // Compares the making order kept in value, because areas alone could not show whether ties
    // came out the right way round.
    const auto ids = [](const std::vector<ContourPolygon>& list) {
        std::vector<double> out;
        for (const ContourPolygon& p : list)
            out.push_back(p.value);
        return out;
    };
    std::vector<std::vector<double>> tables{
        {4, 9},          // the larger one first
        {5, 5, 5},       // ties: newest first
        {1, 3, 3, 2, 3, 1, 9},
        {},
    };
    // The fixed seed gives the same tables on each run, so a failure can be repeated. With 1 to 60
    // areas drawn from just four values, most tables are full of ties, which is where an ordinary
    // sort would differ from the rule.
    std::mt19937 random(7);
    for (int t = 0; t < 20; ++t) {
        std::vector<double> areas(size_t(1 + random() % 60));
        for (double& a : areas)
            a = double(random() % 4);
        tables.push_back(areas);
    }
    for (const std::vector<double>& areas : tables) {
        std::vector<ContourPolygon> made;
        for (size_t i = 0; i < areas.size(); ++i) {
            ContourPolygon p;
            p.value = double(i); // the order it was made in
            p.area = areas[i];
            made.push_back(p);
        }
        std::vector<ContourPolygon> ordered = made;
        OrderPolygonsByArea(ordered);
        EXPECT_EQ(ids(ordered), ids(byInsertion(made))) << testing::PrintToString(areas);
    }
}

TEST(ContourTracer, FilledBandsCarryTheirClassColoursLargestFirst)
{
    // A main peak at (30, 30) and a bump of height 8 at (15, 42) on its flank, enough to close
    // rings of its own.
    const GridMatrix g = gridOf(61, 61, 0, 0, 1, 1, [](double x, double y) {
        return 30 - std::hypot(x - 30, y - 30) + 8 * std::exp(-(std::pow(x - 15, 2) + std::pow(y - 42, 2)) / 20);
    });
    ContourCollection layer;
    layer.params.fill = true;
    layer.params.lineColorMode = 0;
    layer.params.interval = 5;
    // Four bounds make three classes, one colour each. They reach from -20 to 40 and so enclose
    // the data, which run from about -13.1 to 29.3.
    layer.params.fillClassBounds = {-20, 0, 20, 40};
    layer.params.fillClassColors = {0x0000FF, 0x00FF00, 0xFF0000};
    ASSERT_TRUE(TraceContours(g, layer));
    EXPECT_TRUE(layer.curves.empty()); // line colour mode 0: bands only
    ASSERT_GT(layer.polygons.size(), 3u);
    for (size_t i = 0; i < layer.polygons.size(); ++i) {
        const ContourPolygon& p = layer.polygons[i];
        // Larger bands must come first so that smaller ones lying inside them are drawn later and
        // stay visible.
        if (i > 0)
            EXPECT_GE(layer.polygons[i - 1].area, p.area);
        EXPECT_EQ(p.fillColor, ClassColor(layer.params.fillClassBounds, layer.params.fillClassColors, p.value));
        EXPECT_EQ(p.outlineColor, kNoColor);
        EXPECT_TRUE(closed(p.ring));
        // The tolerance grows with the area, since rounding in the shoelace sum does too; the
        // floor of 1 keeps it usable for tiny rings.
        EXPECT_NEAR(p.area, std::fabs(signedArea(p.ring)), 1e-9 * std::max(1.0, p.area));
    }
    // The small second peak makes rings of its own inside the big bands.
    EXPECT_NE(layer.polygons.back().value, layer.polygons.front().value);
}

TEST(ContourTracer, CustomLevelsBandAboveTheLastBelongsToTheMaximum)
{
    const GridMatrix g = gridOf(41, 41, 0, 0, 1, 1, [](double x, double y) { return 20 - std::hypot(x - 20, y - 20); });
    ContourCollection layer;
    layer.params.levelMode = 2;
    layer.params.fill = true;
    // The attribute lists below pair with the levels by position as given here, so a tracer that
    // sorts its levels must not lose the pairing: 10 keeps 0x333333 and 5 keeps 0x444444.
    layer.params.customLevels = {10, 5}; // any order
    layer.params.customFillColors = {0x111111, 0x222222};
    layer.params.customLineColors = {0x333333, 0x444444};
    layer.params.customLineWidths = {3.0, 4.0};
    layer.params.customLineStyles = {-2, -3};
    ASSERT_TRUE(TraceContours(g, layer));
    bool top = false;
    for (const ContourPolygon& p : layer.polygons) {
        // The band above 10 has no upper level and carries the grid's maximum instead, compared
        // exactly because it should be the very same double.
        if (p.value == g.ZMaximum()) {
            top = true;
            EXPECT_EQ(p.fillColor, 0x222222u); // no custom level matches: the last fill colour
        } else {
            EXPECT_TRUE(p.value == 10 || p.value == 5) << p.value;
        }
    }
    EXPECT_TRUE(top);
    // Levels 10 and 5 are circles of radius 10 and 15 about (20, 20). Both fit inside the grid, so
    // each gives one ring.
    ASSERT_EQ(layer.curves.size(), 2u);
    for (const ContourCurve& c : layer.curves) {
        const int i = c.value == 10 ? 0 : 1;
        EXPECT_EQ(c.lineColor, layer.params.customLineColors[size_t(i)]);
        EXPECT_EQ(c.lineWidth, layer.params.customLineWidths[size_t(i)]);
        EXPECT_EQ(c.lineStyle, layer.params.customLineStyles[size_t(i)]);
    }
}

TEST(ContourTracer, LevelRules)
{
    ContourParams p;
    p.baseLevel = 0;
    p.interval = 10;
    p.majorSpacing = 5;
    p.majorWidth = 2;
    p.minorWidth = 0.5;
    p.majorStyle = -1;
    p.minorStyle = -4;
    p.majorColor = 0xAA;
    p.minorColor = 0xBB;
    // A level is major when its index, (level - baseLevel) / interval, is a multiple of
    // majorSpacing: 50 has index 5 and -50 has -5, while 10 and 40 have 1 and 4.
    for (double major : {0.0, 50.0, -50.0}) {
        EXPECT_TRUE(p.IsMajorLevel(major)) << major;
        EXPECT_EQ(p.GetLevelLineWidth(major), 2);
        EXPECT_EQ(p.GetLevelLineColor(major), 0xAAu);
    }
    for (double minor : {10.0, 40.0, -10.0}) {
        EXPECT_FALSE(p.IsMajorLevel(minor)) << minor;
        EXPECT_EQ(p.GetLevelLineStyle(minor), -4);
        EXPECT_EQ(p.GetLevelLineColor(minor), 0xBBu);
    }
    // Neither index fits even a 64-bit integer, so the remainder has to be found in floating
    // point.
    EXPECT_TRUE(p.IsMajorLevel(5e21)); // index 5e20, far beyond int
    EXPECT_FALSE(p.IsMajorLevel(-1e21 - 1e7)); // index -1e20 - 1e6
    // Spacing 0 leaves nothing to divide by, and level 10, minor until now, counts as major.
    p.majorSpacing = 0;
    EXPECT_TRUE(p.IsMajorLevel(10));
    // Set back so that the next result comes from the level mode and not from the zero spacing.
    p.majorSpacing = 5;
    p.levelMode = 1;
    EXPECT_TRUE(p.IsMajorLevel(10));
    EXPECT_EQ(p.GetLevelLineWidth(10), 2);

    ContourParams c;
    c.levelMode = 2;
    c.customLevels = {1.0, 2.0};
    c.customLineWidths = {1.5, 2.5};
    c.customLineColors = {0x10, 0x20};
    c.customLineStyles = {-2, -3};
    c.customFillColors = {0x30}; // shorter than the levels
    // Custom levels match within a small tolerance: 5e-7 away still finds 2.0, 1e-5 away does not.
    // A level without a match gets width 1, colour 0 and style -1.
    EXPECT_EQ(c.GetLevelLineWidth(2.0000005), 2.5);
    EXPECT_EQ(c.GetLevelLineWidth(2.00001), 1.0);
    EXPECT_EQ(c.GetLevelLineColor(2.00001), 0u);
    EXPECT_EQ(c.GetLevelLineStyle(2.00001), -1);
    // Two different misses. Level 2.0 matches at index 1, where the list has no colour, and gets
    // 0; level 7.0 matches nothing and takes the last fill colour.
    EXPECT_EQ(c.GetLevelFillColor(2.0), 0u);
    EXPECT_EQ(c.GetLevelFillColor(7.0), 0x30u);

    struct Case {
        double level;
        ColorRef want;
    };
    const std::vector<double> bounds{0, 10, 20};
    const std::vector<ColorRef> colours{0xC0, 0xC1};
    // A class includes its upper bound, so 10 belongs to 0..10 and takes 0xC0. Levels outside the
    // bounds take the nearest class: -5 the first, 25 the last.
    for (const Case& k : {Case{10, 0xC0}, Case{15, 0xC1}, Case{-5, 0xC0}, Case{25, 0xC1}, Case{0, 0xC0}})
        EXPECT_EQ(ClassColor(bounds, colours, k.level), k.want) << k.level;
    EXPECT_EQ(ClassColor({}, colours, 5), 0u);
    EXPECT_EQ(ClassColor(bounds, {}, 5), 0u);
    EXPECT_EQ(ClassColor(bounds, {0xD0}, 15), 0xD0u); // fewer colours than classes
    // NaN fits no class and must not fall through to the first or last colour.
    EXPECT_EQ(ClassColor(bounds, colours, std::nan("")), 0u);
}

TEST(ContourTracer, RefusedLevelsEndTheTraceWithoutLines)
{
    const GridMatrix g = gridOf(20, 20, 0, 0, 1, 1, [](double x, double y) { return x * 5 + y; });
    struct Case {
        const char* name;
        int mode;
        double interval;
    };
    // The values run from 3 to 117. An interval of 1e-9 would need over 10¹¹ levels and base
    // 1.000001 several million; powers of 1 never grow, and those of 0.5 shrink. Fill is on as
    // well, to show that neither run leaves anything behind.
    for (const Case& c : {Case{"too many levels", 0, 1e-9}, Case{"zero interval", 0, 0},
                          Case{"negative interval", 0, -1}, Case{"NaN interval", 0, std::nan("")},
                          Case{"exponential base 1", 1, 1.0}, Case{"exponential base 0.5", 1, 0.5},
                          Case{"exponential base near 1", 1, 1.000001}}) {
        SCOPED_TRACE(c.name);
        ContourCollection layer;
        layer.params.levelMode = c.mode;
        layer.params.interval = c.interval;
        layer.params.fill = true;
        EXPECT_FALSE(TraceContours(g, layer));
        EXPECT_TRUE(layer.curves.empty());
        EXPECT_TRUE(layer.polygons.empty());
    }
    // With line colour mode 0 and fill left at its default there is no run to make, which also
    // counts as a failed trace.
    ContourCollection noRun;
    noRun.params.lineColorMode = 0;
    EXPECT_FALSE(TraceContours(g, noRun));
    GridMatrix empty;
    ContourCollection onEmpty;
    EXPECT_FALSE(TraceContours(empty, onEmpty));
}

TEST(ContourTracer, ExponentialLevelsArePowersOfTheBase)
{
    // Nodes hold 3c + 0.2, so no power of 2 falls exactly on one. Values depend on x alone, which
    // makes each level a single straight line.
    const GridMatrix g = gridOf(40, 40, 0, 0, 1, 1, [](double x, double) { return x * 3 - 1.3; });
    ContourCollection layer;
    layer.params.levelMode = 1;
    layer.params.interval = 2;
    ASSERT_TRUE(TraceContours(g, layer));
    std::vector<double> values;
    for (const ContourCurve& c : layer.curves)
        values.push_back(c.value);
    // Sorted because the order of the curves is not part of this check. The levels 0.25 and 0.5
    // also lie within the data yet are absent: the powers start at exponent 0.
    std::sort(values.begin(), values.end());
    // Values run from 0.2 to 117.2: nothing below 1.
    EXPECT_EQ(values, (std::vector<double>{1, 2, 4, 8, 16, 32, 64}));
}

TEST(ContourTracer, ProgressRunsOverTheRowsAndACancelKeepsWhatWasTraced)
{
    const GridMatrix g = gridOf(50, 80, 0, 0, 1, 1, [](double x, double y) { return std::sin(x / 5) + std::cos(y / 7); });
    // Counts from the uncancelled trace, which the two cancelled ones below must stay under.
    size_t fullPolygons = 0;
    size_t fullCurves = 0;
    {
        // Each block has its own recorder, destroyed before the next one installs its hooks, so
        // step counts and the cancel row do not mix.
        ProgressRecorder progress;
        ContourCollection layer;
        layer.params.interval = 0.25;
        layer.params.fill = true;
        EXPECT_TRUE(TraceContours(g, layer));
        EXPECT_EQ(progress.title, QStringLiteral("Create Contour"));
        // The grid has 80 rows; asking for 70 per run leaves room for how the steps are reported.
        EXPECT_GE(progress.steps, 2 * 70); // both runs step through the rows
        EXPECT_TRUE(progress.ended);
        fullPolygons = layer.polygons.size();
        fullCurves = layer.curves.size();
    }
    {
        // Cancelled in the band run: the bands finished so far are kept, in
        // layer order, and no line run follows.
        ProgressRecorder progress;
        // About half of the 80 rows, late enough for some bands to be finished and early enough
        // for others to be missing.
        progress.cancelAt = 40;
        ContourCollection layer;
        layer.params.interval = 0.25;
        layer.params.fill = true;
        EXPECT_FALSE(TraceContours(g, layer));
        EXPECT_TRUE(progress.ended);
        EXPECT_TRUE(layer.curves.empty());
        EXPECT_GT(layer.polygons.size(), 0u);
        EXPECT_LT(layer.polygons.size(), fullPolygons);
        for (size_t i = 1; i < layer.polygons.size(); ++i)
            EXPECT_GE(layer.polygons[i - 1].area, layer.polygons[i].area);
    }
    {
        // Fill stays off here, so the cancel strikes the line run and it is the curves that come
        // out partial.
        ProgressRecorder progress;
        progress.cancelAt = 40;
        ContourCollection layer;
        layer.params.interval = 0.25;
        EXPECT_FALSE(TraceContours(g, layer));
        EXPECT_GT(layer.curves.size(), 0u);
        EXPECT_LT(layer.curves.size(), fullCurves);
    }
}

namespace {
// A layer whose page is in another system and which smooths its lines.
struct ServicedLayer : ContourCollection {
    // Mutable because Smooth is const; keeps one entry per call, so both the number of calls and
    // their argument can be checked.
    mutable std::vector<int> smoothCalls;
    std::function<void(double&, double&)> Reprojection() const override
    {
        return [](double& x, double& y) {
            x += 1000;
            y *= 2;
        };
    }
    void Smooth(std::vector<QPointF>& points, int perSegment) const override
    {
        smoothCalls.push_back(perSegment);
        // Adds exactly one point per call. On a closed ring it repeats the point already at the
        // end, so the area does not change. The list must not be empty.
        points.push_back(points.front()); // visible in the result
    }
};
} // namespace

TEST(ContourTracer, WritersReprojectThenSmooth)
{
    const GridMatrix g = gridOf(21, 21, 0, 0, 1, 1, [](double x, double y) { return 10 - std::hypot(x - 10, y - 10); });
    ContourCollection plain;
    plain.params.interval = 4;
    plain.params.fill = true;
    ASSERT_TRUE(TraceContours(g, plain));
    for (int smoothing : {0, 1, 2, 3}) {
        SCOPED_TRACE(smoothing);
        ServicedLayer layer;
        // Copied so that the two traces differ just in smoothing and the services; curve i of one
        // can then be compared with curve i of the other.
        layer.params = plain.params;
        layer.params.smoothing = smoothing;
        ASSERT_TRUE(TraceContours(g, layer));
        ASSERT_EQ(layer.curves.size(), plain.curves.size());
        ASSERT_EQ(layer.polygons.size(), plain.polygons.size());
        // Indexed by the smoothing setting: 0 stands for no smoothing, and 1, 2 and 3 ask for 2, 5
        // and 8 per segment.
        const int perSegment[] = {0, 2, 5, 8};
        const size_t extra = smoothing == 0 ? 0 : 1;
        for (size_t i = 0; i < layer.curves.size(); ++i) {
            const auto& got = layer.curves[i].points;
            const auto& was = plain.curves[i].points;
            ASSERT_EQ(got.size(), was.size() + extra);
            EXPECT_EQ(got[0], QPointF(was[0].x() + 1000, was[0].y() * 2));
        }
        for (int call : layer.smoothCalls)
            EXPECT_EQ(call, perSegment[smoothing]);
        // Once for each curve and once for each ring; with smoothing 0 extra is 0, so Smooth must
        // not have been called at all.
        EXPECT_EQ(layer.smoothCalls.size(), extra * (layer.curves.size() + layer.polygons.size()));
        // Areas are those of the finished rings, in the page's units.
        for (size_t i = 0; i < layer.polygons.size(); ++i)
            EXPECT_NEAR(layer.polygons[i].area, std::fabs(signedArea(layer.polygons[i].ring)), 1e-9);
    }
}

namespace {
// Supplies line attributes by level index and collects the curves. The widths are one short of the
// colours on purpose, to reach the case of a level without a width.
struct SectionLayer : SectionContourTarget {
    std::vector<ColorRef> colours{0x01, 0x02, 0x03};
    std::vector<double> widths{0.1, 0.2}; // one short
    std::vector<SectionCurve> curves;
    const std::vector<ColorRef>& LineColors() const override { return colours; }
    const std::vector<double>& LineWidths() const override { return widths; }
    void AddCurve(SectionCurve curve) override { curves.push_back(std::move(curve)); }
};
struct Layer3D : Contour3DTarget {
    std::vector<Contour3DCurve> curves;
    void AddFeature(Contour3DCurve curve) override { curves.push_back(std::move(curve)); }
};
} // namespace

TEST(ContourTracer, SectionLinesTakeTheAttributesOfTheirLevel)
{
    const GridMatrix g = gridOf(41, 41, 0, 0, 1, 1, [](double x, double y) { return 20 - std::hypot(x - 20, y - 20); });
    SectionLayer layer;
    // Circles of radius 15, 10 and 5 about (20, 20), all inside the grid, hence three closed
    // rings.
    ASSERT_TRUE(TraceSectionContours(g, {5, 10, 15}, layer));
    ASSERT_EQ(layer.curves.size(), 3u);
    for (const SectionCurve& c : layer.curves) {
        const size_t i = c.value == 5 ? 0 : c.value == 10 ? 1 : 2;
        EXPECT_TRUE(c.styled);
        EXPECT_EQ(c.tension, 0.3);
        EXPECT_EQ(c.lineColor, layer.colours[i]);
        // Level 15 has index 2, past the end of the widths, and gets 0.
        EXPECT_EQ(c.lineWidth, i < layer.widths.size() ? layer.widths[i] : 0.0);
        // The other way round from plan lines.
        EXPECT_GT(signedArea(c.points), 0);
    }
}

TEST(ContourTracer, ThreeDCurvesTakeHeightsFromTheSurface)
{
    const GridMatrix contours =
        gridOf(41, 41, 0, 0, 1, 1, [](double x, double y) { return 20 - std::hypot(x - 20, y - 20); });
    GridMatrix flat;
    // Larger than the contour grid, so each vertex of a contour finds a height, and that height is
    // 7 wherever it is sampled.
    ASSERT_TRUE(flat.Assign(50, 50, 0, 0, 1, 1, kNull, std::vector<double>(2500, 7.0)));
    Layer3D layer;
    ASSERT_TRUE(Trace3DContours(contours, flat, 5, 0, kNull, layer));
    ASSERT_FALSE(layer.curves.empty());
    for (const Contour3DCurve& c : layer.curves) {
        ASSERT_FALSE(c.points.empty());
        for (const auto& p : c.points)
            EXPECT_DOUBLE_EQ(p[2], 7.0);
    }
    // Heights missing everywhere: the curves lose every vertex.
    GridMatrix holes;
    ASSERT_TRUE(holes.Assign(50, 50, 0, 0, 1, 1, kNull, std::vector<double>(2500, kNull)));
    Layer3D empty;
    // Missing heights are not a failure: the trace still returns true and delivers the curves,
    // just without points.
    ASSERT_TRUE(Trace3DContours(contours, holes, 5, 0, kNull, empty));
    ASSERT_FALSE(empty.curves.empty());
    for (const Contour3DCurve& c : empty.curves)
        EXPECT_TRUE(c.points.empty());
    // The missing value given to the trace, not the grid's null, marks holes.
    Layer3D none;
    ASSERT_TRUE(Trace3DContours(contours, flat, 5, 0, 0.0, none));
}

TEST(ContourTracer, ThreeDCurvesKeepNorthingsInDouble)
{
    // A northing where a float steps by 0.25 m: the line of level 5 runs a
    // quarter of the way from the nodes of value 4.75 to those of 5.75, at
    // y0 + 5.75 m (a float there would be 0.1 m off).
    const double x0 = 512345.1, y0 = 3500000.1;
    // The node k rows up from the south has y - y0 = k + 0.5 and so the value k - 0.25, which
    // keeps whole levels off the nodes.
    const GridMatrix contours = gridOf(20, 20, x0, y0, 1, 1, [&](double, double y) { return y - y0 - 0.75; });
    GridMatrix flat;
    ASSERT_TRUE(flat.Assign(20, 20, x0, y0, 1, 1, kNull, std::vector<double>(400, 7.0)));
    Layer3D layer;
    ASSERT_TRUE(Trace3DContours(contours, flat, 5, 0, kNull, layer));
    bool sawLevel5 = false;
    for (const Contour3DCurve& c : layer.curves) {
        if (c.value != 5)
            continue;
        // Guards against passing by default when no curve of level 5 arrives.
        sawLevel5 = true;
        ASSERT_FALSE(c.points.empty());
        for (const auto& p : c.points)
            EXPECT_NEAR(p[1], y0 + 5.75, 1e-6);
    }
    EXPECT_TRUE(sawLevel5);
}

TEST(ContourTracer, DegenerateGridsTraceWithoutHarm)
{
    struct Case {
        int cols, rows;
        double value;
    };
    // A single node, a single column, a single row, and a grid with nothing but nulls.
    for (const Case& c : {Case{1, 1, 3}, Case{1, 6, 3}, Case{6, 1, 3}, Case{4, 4, kNull}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        GridMatrix g;
        std::vector<double> values(size_t(c.cols * c.rows), c.value);
        // Raises the last node to 9 so that level 5 lies between the data's 3 and 9; the lone node
        // of the 1 x 1 grid simply becomes 9. The null grid is left alone, as one value would end
        // its being empty.
        if (!values.empty() && c.value != kNull)
            values.back() = 9;
        ASSERT_TRUE(g.Assign(c.cols, c.rows, 0, 0, 1, 1, kNull, values));
        for (int mode : {0, 2}) {
            ContourCollection layer;
            layer.params.levelMode = mode;
            layer.params.fill = true;
            layer.params.customLevels = {5};
            // The return value is ignored on purpose: these grids may be refused or traced, as
            // long as the coordinates that come out are finite.
            TraceContours(g, layer);
            for (const ContourPolygon& p : layer.polygons)
                for (const QPointF& pt : p.ring)
                    EXPECT_TRUE(std::isfinite(pt.x()) && std::isfinite(pt.y()));
        }
        SectionLayer section;
        // An empty list of levels must give no section lines, whatever the shape of the grid.
        TraceSectionContours(g, {}, section);
        EXPECT_TRUE(section.curves.empty());
    }
}
