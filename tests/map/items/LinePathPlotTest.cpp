/*
 * Checks how the lines of a survey database become a map layer. The tests fill a small database,
 * pass parameters through SetPathParam and then call BuildLinePathPlot, which makes one curve per
 * path, with labels as annotations and station marks as points. PathLineIndices, PathStartPoints
 * and PathVertexSamples run parallel to the curves and lead from a drawn vertex back to its
 * database sample, which picking needs. Later tests store, load, clone and damage the layer's
 * record.
 */
#include "map/items/CLinePathPlot.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/items/SurveyLayerNames.h"
#include "map/model/ZrHtyStack.h"
#include "ItemRecordTestSupport.h"
#include "SurveyLayerTestSupport.h"
#include "TestSupport.h"

#include "libs/geodesy/ZrTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zr::items;
using namespace zr::items::test;
using namespace surveytest;
using zr::model::D2AnnoteFeature;
using zr::model::D2DPoint;

namespace {

class LinePathPlot : public surveytest::SurveyItemTest {};

std::vector<D2DPoint> Vertices(const CLinePathPlot& layer, int path)
{
    std::vector<D2DPoint> out;
    const auto* part = layer.GetCurve(path)->GetPart(0);
    for (int i = 0; i < part->GetCount(); ++i)
        out.push_back(*part->GetPoint(i));
    return out;
}

// DrawTicks governs the line labels in spite of its name, so these parameters give paths without
// annotations.
LinePathParam Plain()
{
    LinePathParam p;
    p.DrawTicks = 0;
    return p;
}

} // namespace

// A path ends at a step longer than LagerGaps or at a missing point, but both breaks need
// kInterrupt 1, and a LagerGaps of 0 turns the distance test off. B to C is 100 against a limit of
// 50, so that line splits in two. One missing coordinate is enough: the skipped point has a y of 5
// but no x.
TEST_F(LinePathPlot, GapsAndMissingPointsEndPathsAndTheSamplesAreKept)
{
    struct Case {
        const char* what;
        int interrupt;
        double gaps;
        std::vector<double> xs, ys;
        std::vector<std::vector<double>> pathXs; // x of every vertex, per path
        std::vector<std::int32_t> starts;
        // Database sample numbers behind the vertices of each path; a skipped point leaves a hole,
        // as in 0, 1, 3.
        std::vector<std::vector<std::int32_t>> samples;
    } cases[] = {
        // A, B 10 apart, C 100 further, D 10 after C.
        {"A-B and C-D", 1, 50.0, {0, 10, 110, 120}, {0, 0, 0, 0}, {{0, 10}, {110, 120}}, {0, 2}, {{0, 1}, {2, 3}}},
        {"no gap test", 1, 0.0, {0, 10, 110, 120}, {0, 0, 0, 0}, {{0, 10, 110, 120}}, {0}, {{0, 1, 2, 3}}},
        {"gaps joined", 0, 50.0, {0, 10, 110, 120}, {0, 0, 0, 0}, {{0, 10, 110, 120}}, {0}, {{0, 1, 2, 3}}},
        {"missing skipped", 0, 0.0, {0, 10, N, 30}, {0, 0, 5, 0}, {{0, 10, 30}}, {0}, {{0, 1, 3}}},
        {"missing breaks", 1, 0.0, {0, 10, N, 30, 40}, {0, 0, 5, 0, 0}, {{0, 10}, {30, 40}}, {0, 3}, {{0, 1}, {3, 4}}},
        // A lone valid last point makes no path.
        {"last alone", 1, 0.0, {N, N, 5}, {0, 0, 0}, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("100"), k.xs, k.ys);
        CLinePathPlot layer;
        LinePathParam p = Plain();
        p.kInterrupt = k.interrupt;
        p.LagerGaps = k.gaps;
        layer.SetPathParam(p);
        ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
        ASSERT_EQ(layer.GetCurveCount(), int(k.pathXs.size()));
        for (int i = 0; i < layer.GetCurveCount(); ++i) {
            std::vector<double> xs;
            for (const D2DPoint& v : Vertices(layer, i))
                xs.push_back(v.x);
            EXPECT_EQ(xs, k.pathXs[size_t(i)]) << i;
        }
        EXPECT_EQ(layer.PathStartPoints, k.starts);
        EXPECT_EQ(layer.PathLineIndices, std::vector<std::int32_t>(k.starts.size(), 0));
        EXPECT_EQ(layer.PathVertexSamples, k.samples);
        EXPECT_EQ(layer.DatabaseName, QStringLiteral("Survey.zdb"));
    }
}

// The label is the text chosen by the format, then the compass suffix, with the arrow behind it
// for the eastward line and in front for the northward and westward ones. The heading is measured
// from the axis that CompassDirection makes north: a line towards +Y reads N when +Y is north, but
// W when +X is.
TEST_F(LinePathPlot, LineLabelsTakeTextSuffixArrowAngleAnchorsAndOffsets)
{
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        int format, direction, compass, location;
        const char* text;
        int escapement, startAnchor, endAnchor;
    } cases[] = {
        {"east, +Y north", {0, 100}, {0, 0}, 6, 1, 1, 0, "100.2:14 E>", 0, 11, 14},
        {"north, +X north", {0, 0}, {0, 100}, 6, 0, 2, 0, "100.2:14 W", 2700, 14, 11},
        {"north, +Y north, arrow", {0, 0}, {0, 100}, 2, 1, 1, 0, "<100 N", 2700, 14, 11},
        {"west, arrow", {100, 0}, {0, 0}, 6, 1, 0, 0, "<100.2:14", 0, 14, 11},
        {"south-west, -Y north", {100, 0}, {100, 0}, 5, 0, 3, 1, "100:14 NE", 450, 12, 9},
        {"east, -X north, lower/left", {0, 100}, {0, 0}, 9, 0, 4, 2, "14 S", 0, 10, 13},
        {"all", {0, 100}, {0, 0}, 0, 0, 0, 0, "Line 100.2:14", 0, 11, 14},
        {"full name", {0, 100}, {0, 0}, 1, 0, 0, 0, "L100.2.2:14", 0, 11, 14},
        {"unknown format", {0, 100}, {0, 0}, 12, 0, 0, 0, "", 0, 11, 14},
        // Only the last point is valid: both labels there, at 270, azimuth 0.
        {"one point", {N, 5}, {N, 5}, 2, 0, 1, 0, "100 N", 2700, 11, 14},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        // The last two arguments supply the 2 and the 14 of label texts such as 100.2:14.
        s.AddLine(QStringLiteral("100"), k.xs, k.ys, {}, 2, 14);
        CLinePathPlot layer;
        LinePathParam p;
        p.LabelFromat = k.format;
        p.LineDirection = k.direction;
        p.CompassDirection = k.compass;
        p.LabelLocation = k.location;
        p.LabelHOffset = 2.0;
        p.LabelVOffset = 1.0;
        p.LabelWeight = 4;
        p.FontSize = 3.0;
        p.LabelColor = 0x00FF00;
        layer.SetPathParam(p);
        ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
        ASSERT_EQ(layer.GetAnnoteCount(), 2);
        const D2AnnoteFeature* start = layer.GetAnnote(0);
        const D2AnnoteFeature* end = layer.GetAnnote(1);
        for (const D2AnnoteFeature* a : {start, end}) {
            EXPECT_EQ(a->GetText(), QString::fromUtf8(k.text));
            EXPECT_EQ(a->font.escapement, k.escapement);
            EXPECT_EQ(a->font.weight, 700);
            EXPECT_EQ(a->size, 3.0);
            EXPECT_EQ(a->color, 0x00FF00);
            // The escapement counts tenths of a degree, so 2700 means 270 degrees.
            const double rad = k.escapement / 10.0 * M_PI / 180.0;
            // The offsets 2 and 1 turn with the text. At 0 degrees anchors 9 to 11 get (-2, -1)
            // and the others (2, -1); at 270 degrees anchors 9 to 11 get (1, -2).
            const bool before = a->anchor >= 9 && a->anchor <= 11;
            EXPECT_NEAR(a->offsetX, (before ? -2 : 2) * std::cos(rad) - std::sin(rad), 1e-12);
            EXPECT_NEAR(a->offsetY, (before ? 2 : -2) * std::sin(rad) - std::cos(rad), 1e-12);
        }
        // Start and end swap anchors with the line's direction: an eastward line starts with 11
        // and a westward one with 14, so the start label shifts by -2 in one case and by +2 in the
        // other.
        EXPECT_EQ(start->anchor, k.startAnchor);
        EXPECT_EQ(end->anchor, k.endAnchor);
        // If the first point is missing, the start label goes to the last point, the one valid
        // point of that case. The condition works whether the missing value is NaN or an ordinary
        // number.
        const double firstX = std::isnan(k.xs[0]) || k.xs[0] == N ? k.xs.back() : k.xs.front();
        EXPECT_EQ(start->x, firstX);
        EXPECT_EQ(end->x, k.xs.back());
    }
}

TEST_F(LinePathPlot, NoLabelsWhenSwitchedOffOrAtLocationThree)
{
    // Either switch suppresses the labels alone; the path itself is still drawn.
    for (auto [ticks, location] : {std::pair{0, 0}, std::pair{1, 3}}) {
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), {0, 10}, {0, 0});
        CLinePathPlot layer;
        LinePathParam p;
        p.DrawTicks = ticks;
        p.LabelLocation = location;
        layer.SetPathParam(p);
        ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
        EXPECT_EQ(layer.GetAnnoteCount(), 0);
        EXPECT_EQ(layer.GetCurveCount(), 1);
    }
}

// The master sample's fiducial start and increment choose the marks: start 1 and step 3 mark
// samples 1 and 4. Without a master sample the step is one. The x of a valid point equals its
// sample number here, so the expected marks can be read as sample numbers.
TEST_F(LinePathPlot, StationMarksStepByTheMasterSampleAndPassMissingPoints)
{
    struct Case {
        const char* what;
        bool master;
        int fidStart, increment;
        std::vector<double> xs;
        std::vector<double> markXs;
    } cases[] = {
        {"every point", false, 0, 1, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"every other", true, 0, 2, {0, 1, 2, 3, 4, 5, 6}, {0, 2, 4, 6}},
        // The mark at 2 falls on a missing point: the marks go on at 4 and 6.
        {"mark on a missing point", true, 0, 2, {0, 1, N, 3, 4, 5, 6}, {0, 4, 6}},
        {"from fiducial 1", true, 1, 3, {0, 1, 2, 3, 4}, {1, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), k.xs, std::vector<double>(k.xs.size(), 0.0));
        if (k.master) {
            s.db.SetMasterSample(s.value);
            s.db.SetChannelFidStart(s.value, k.fidStart);
            s.db.SetChannelIncrement(s.value, k.increment);
        }
        CLinePathPlot layer;
        LinePathParam p = Plain();
        p.kInterrupt = 0;
        p.DrawStation = 1;
        p.StationSymbol = 2;
        p.StationSymbolSize = 3.0;
        p.StationColor = 0xFF;
        layer.SetPathParam(p);
        ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
        std::vector<double> marks;
        for (int i = 0; i < layer.GetPointCount(); ++i) {
            marks.push_back(layer.GetPoint(i)->x);
            // StationSymbol 2 becomes the symbol code -10, and StationColor goes to the fill.
            EXPECT_EQ(layer.GetPoint(i)->symbolCode, -10);
            EXPECT_EQ(layer.GetPoint(i)->fillColor, 0xFF);
            EXPECT_FLOAT_EQ(layer.GetPoint(i)->size, 3.0f);
        }
        EXPECT_EQ(marks, k.markXs);
    }
}

TEST_F(LinePathPlot, OnlySelectedLinesAndThePathColourFollowsDrawLine)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10}, {0, 0});
    const int second = s.AddLine(QStringLiteral("2"), {0, 10}, {5, 5});
    s.AddLine(QStringLiteral("3"), {0, 10}, {9, 9});
    s.db.SelectLine(0, false);
    for (int drawLine : {1, 0}) {
        CLinePathPlot layer;
        LinePathParam p = Plain();
        p.kDrawLine = drawLine;
        p.LineColor = 0x123456;
        p.LineThick = 0.4;
        layer.SetPathParam(p);
        ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
        ASSERT_EQ(layer.GetCurveCount(), 2);
        // Deselected lines are left out without renumbering the rest: the indices stay those of
        // the database, as returned by AddLine.
        EXPECT_EQ(layer.PathLineIndices, (std::vector<std::int32_t>{second, second + 1}));
        // With kDrawLine 0 the curve is still built and keeps its width, but its colour lies
        // outside the 24 bits of an RGB value.
        EXPECT_EQ(layer.GetCurve(0)->color, drawLine ? 0x123456 : 0x1000000);
        EXPECT_EQ(layer.GetCurve(0)->lineWidth, 0.4);
    }
}

TEST_F(LinePathPlot, PickingNamesTheDatabaseSampleAfterSimplification)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    ASSERT_DOUBLE_EQ(page.GetDrawContext()->GetDevicePerMapUnitX(), 1.0);
    SurveyDb s(dir.Path());
    // Sample 1 is missing; 2 and 3 lie on the way to the corner at 4; 5 lies
    // on the way to 6.
    s.AddLine(QStringLiteral("1"), {0, N, 1, 2, 3, 3, 3}, {0, 0, 0, 0, 0, 10, 20});
    CLinePathPlot layer;
    layer.SetOwner(&page);
    LinePathParam p = Plain();
    p.kInterrupt = 0;
    p.Resolution = 1.0;
    layer.SetPathParam(p);
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    ASSERT_EQ(layer.GetCurveCount(), 1);
    ASSERT_EQ(Vertices(layer, 0).size(), 3u);
    // Three vertices remain of seven samples, so a vertex number is no longer a sample number:
    // vertex 1 is sample 4. Picking has to go through this list.
    EXPECT_EQ(layer.PathVertexSamples[0], (std::vector<std::int32_t>{0, 4, 6}));

    struct Pick {
        double x, y;
        D2DPoint vertex;
        int sample;
    } picks[] = {{2.9, 0.2, {3, 0}, 4}, {0.1, 0.1, {0, 0}, 0}, {3.0, 19.0, {3, 20}, 6}};
    for (const Pick& k : picks) {
        const D2DPoint v = layer.PickVertex(k.x, k.y, 1.0);
        EXPECT_EQ(v.x, k.vertex.x);
        EXPECT_EQ(v.y, k.vertex.y);
        EXPECT_EQ(layer.PickedPointIndex, k.sample);
        EXPECT_EQ(layer.PickedLineIndex, 0);
        EXPECT_EQ(layer.PickedPathIndex, 0);
        EXPECT_EQ(layer.PickedPath, layer.GetCurve(0));
    }
    // Far from every path: nothing, and the pick stays.
    EXPECT_EQ(layer.PickVertex(100, 100, 1.0).x, -1.0);
    EXPECT_EQ(layer.PickedPointIndex, 6);
    // Dragging along the picked path.
    const D2DPoint tracked = layer.TrackVertex(2.5, 1.0);
    // Tracking takes no tolerance: (2.5, 1) lies about 1.12 from the corner at (3, 0), beyond the
    // 1.0 used for the picks, and still snaps to it. The picked sample goes from 6 back to 4.
    EXPECT_EQ(tracked.x, 3.0);
    EXPECT_EQ(tracked.y, 0.0);
    EXPECT_EQ(layer.PickedPointIndex, 4);

    // A rebuild forgets the picked path.
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    // The rebuild replaces the curves, so a pointer kept from before would dangle. Tracking
    // without a picked path answers -1, just as a missed pick does.
    EXPECT_EQ(layer.PickedPath, nullptr);
    EXPECT_EQ(layer.TrackVertex(0, 0).x, -1.0);
}

// The points at x 1 and 2 lie on the straight stretch from 0 to 3, so a simplification would drop
// them first. Plain() does not set Resolution, so the test rests on its default.
TEST_F(LinePathPlot, ResolutionZeroKeepsEveryValidPoint)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 1, 2, 3}, {0, 0, 0, 0});
    CLinePathPlot layer;
    layer.SetOwner(&page);
    layer.SetPathParam(Plain());
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    EXPECT_EQ(Vertices(layer, 0).size(), 4u);
}

TEST_F(LinePathPlot, WithoutCoordinateColumnsOrOnCancelTheLayerStaysAsItWas)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10, 20}, {0, 0, 0});
    CLinePathPlot layer;
    layer.SetPathParam(Plain());
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    const QByteArray before = StoreBytes(layer);

    // With a second line a completed build would change the stored bytes, so equal bytes show that
    // the cancelled build left the layer alone.
    s.AddLine(QStringLiteral("2"), {0, 10, 20}, {5, 5, 5});
    {
        // The block ends the sink's life before the next build, which must fail for its own
        // reason. Both counts being 1 shows that progress is closed on a cancel too.
        CancellingSink sink(2);
        EXPECT_FALSE(layer.BuildLinePathPlot(s.db));
        EXPECT_EQ(sink.begun, 1);
        EXPECT_EQ(sink.ended, 1);
    }
    EXPECT_EQ(StoreBytes(layer), before);

    s.db.SetXIndex(-1);
    EXPECT_FALSE(layer.BuildLinePathPlot(s.db));
    EXPECT_EQ(LastMessage(), QStringLiteral("The X and Y columns of the database are not specified!"));
    EXPECT_EQ(StoreBytes(layer), before);
}

TEST_F(LinePathPlot, AGeographicSurveyIsProjectedOntoAProjectedMap)
{
    const QString utm = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    zr::model::ZrBasemap page;
    SetUpPage(page, utm);
    SurveyDb s(dir.Path());
    s.db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    s.AddLine(QStringLiteral("1"), {117.0, 117.01, 117.02}, {30.0, 30.0, 30.0});
    CLinePathPlot layer;
    layer.SetOwner(&page);
    layer.SetPathParam(Plain());
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    // The expected position comes from transforming the same point directly, which spares the test
    // hard-coded metres.
    ZrTransform t;
    ASSERT_TRUE(t.SetProjSingle(utm, 1));
    double x = 117.01, y = 30.0;
    ASSERT_TRUE(t.ExecTransform(x, y));
    const auto v = Vertices(layer, 0);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[1].x, x, 1e-6);
    EXPECT_NEAR(v[1].y, y, 1e-6);

    // A projected survey on the same map is drawn as stored.
    s.db.SetProjParam(utm);
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    EXPECT_EQ(Vertices(layer, 0)[1].x, 117.01);
}

TEST_F(LinePathPlot, RecordRoundTripsByteForByteAndClonesKeepEveryField)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("7"), {0, 10, N, 30, 40}, {0, 0, 0, 5, 5}, {}, 1, 3);
    CLinePathPlot layer;
    LinePathParam p;
    p.LineColor = 0x102030;
    p.LineThick = 0.25;
    p.LabelFromat = 6;
    p.Resolution = 0.5;
    p.Reserved1 = 1.5;
    p.Reserved2 = -2.5;
    p.LagerGaps = 12.5;
    p.DrawStation = 1;
    p.kDrawLine = 0;
    p.kInterrupt = 0;
    layer.SetPathParam(p);
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    const QByteArray bytes = StoreBytes(layer);

    CLinePathPlot back;
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(StoreBytes(back), bytes);
    EXPECT_EQ(back.PathLineIndices, layer.PathLineIndices);
    EXPECT_EQ(back.PathStartPoints, layer.PathStartPoints);
    EXPECT_EQ(back.DatabaseName, QStringLiteral("Survey.zdb"));
    // The two switches the record lacks keep their defaults.
    LinePathParam expected = p;
    // Both switches were set to 0 above, so a 1 after loading comes from construction and not from
    // the record.
    expected.kDrawLine = 1;
    expected.kInterrupt = 1;
    EXPECT_EQ(back.Param, expected);
    EXPECT_EQ(back.GetCurveCount(), layer.GetCurveCount());
    // A loaded layer counts samples from each path's start.
    EXPECT_EQ(back.SampleOfVertex(0, 1), layer.PathStartPoints[0] + 1);

    // The pick, highlight and line name are set after the bytes were taken; that the clone still
    // stores the same bytes shows that they are not part of the record.
    layer.PickVertex(0, 0, 1.0);
    layer.HighlightColor = 0x00FF00;
    layer.CurrentLineName = QStringLiteral("L7");
    auto clone = zr::model::CloneGroup(&layer);
    auto* copy = dynamic_cast<CLinePathPlot*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(StoreBytes(*copy), bytes);
    EXPECT_EQ(copy->PathVertexSamples, layer.PathVertexSamples);
    // The clone's pick must point at its own curve, as the original's curve goes away with the
    // original layer. Param matches in full below, including the two switches that the record
    // lacks.
    EXPECT_EQ(copy->PickedPath, copy->GetCurve(0));
    EXPECT_EQ(copy->PickedPointIndex, 0);
    EXPECT_EQ(copy->HighlightColor, 0x00FF00);
    EXPECT_EQ(copy->CurrentLineName, QStringLiteral("L7"));
    EXPECT_EQ(copy->Param, p);
}

TEST_F(LinePathPlot, WrongNamesNewerVersionsAndCutRecordsFailAndChangeNothing)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("7"), {0, 10, 20}, {0, 0, 0});
    CLinePathPlot layer;
    layer.SetPathParam(Plain());
    ASSERT_TRUE(layer.BuildLinePathPlot(s.db));
    const QByteArray bytes = StoreBytes(layer);
    const QByteArray tag = "LinePathPlot_1.0.0";
    const qsizetype at = bytes.indexOf(tag);
    ASSERT_GT(at, 0);
    // The name is compared without regard to case, and an older number loads while a newer one is
    // refused. The replacements are as long as the real tag, 18 characters, so the fields behind
    // it keep their places.
    struct Case {
        const char* tag;
        bool accepted;
    } cases[] = {{"linepathplot_1.0.0", true}, {"LinePathPlot_0.9.0", true}, {"LinePathPlot_1.0.1", false},
                 {"LinePathPlox_1.0.0", false}, {"MapPosting_1.0.0__", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        QByteArray changed = bytes;
        changed.replace(at, tag.size(), k.tag);
        CLinePathPlot back;
        back.DatabaseName = QStringLiteral("before");
        const auto error = TryLoad(back, changed);
        EXPECT_EQ(!error.has_value(), k.accepted);
        if (error) {
            EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
            EXPECT_EQ(back.DatabaseName, QStringLiteral("before"));
        }
    }
    // Cuts begin at the tag, behind the base part, so they hit the layer's own fields. A step of 3
    // also lands inside numbers of 4 and 8 bytes.
    for (qsizetype cut = at; cut < bytes.size(); cut += 3) {
        CLinePathPlot back;
        EXPECT_TRUE(TryLoad(back, bytes.left(cut)).has_value()) << cut;
        EXPECT_TRUE(back.PathStartPoints.empty());
    }
}

TEST_F(LinePathPlot, APageWithADamagedLinePathRecordStaysAsItWas)
{
    zr::model::ZrBasemap source;
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("7"), {0, 10, 20}, {0, 0, 0});
    auto layer = std::make_unique<CLinePathPlot>();
    layer->SetPathParam(Plain());
    ASSERT_TRUE(layer->BuildLinePathPlot(s.db));
    source.AddGroupToView(QStringLiteral("Line_Survey"), std::move(layer), true);
    const QByteArray bytes = StoreBytes(source);

    zr::model::ZrBasemap reread;
    // The undamaged page is loaded first, so that the refusal below can be put down to the changed
    // tag.
    ASSERT_FALSE(TryLoad(reread, bytes).has_value());
    auto* loaded = dynamic_cast<CLinePathPlot*>(reread.FindGroup(QStringLiteral("Line_Survey")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->PathStartPoints, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(StoreBytes(reread), bytes);

    ExpectNewerRecordLeavesAnOpenPage<CLinePathPlot>(bytes, "LinePathPlot_1.0.0", "LinePathPlot_9.0.0");
}

TEST_F(LinePathPlot, TheLayerIsNamedAfterTheDatabase)
{
    SurveyDb s(dir.Path());
    // The name is Line_ plus the database name without its extension: Survey.zdb gives
    // Line_Survey.
    EXPECT_EQ(LinePathLayerName(s.db), QStringLiteral("Line_Survey"));
}
