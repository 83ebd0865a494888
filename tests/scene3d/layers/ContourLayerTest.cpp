// The contour layer without GL: which lines are wide and labelled, the
// label texts and heights, the reported extent, the build from grid files
// (holes of the surface, far-away coordinates, a refused level count) and
// the layer's record.
#include "SurfaceTestSupport.h"
#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/Layers3D.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::scene3d;
using surfacetest::kFileNull;
using surfacetest::WriteGrid;

namespace {

// Checks contour layers at three depths. The ContourRules tests feed tables of numbers to the free
// functions and read Geometry() and GetExtent() of layers put together from ContourLine(). The
// ContourLayer tests write small grids with WriteGrid(), build a layer from them and inspect the
// traced curves, or pass a layer through CArchive and compare the bytes from StoreContour(). The
// project folder and the last user message are process-wide, so the fixture points the first at a
// scratch folder, restores it afterwards and clears the second before a test.
std::unique_ptr<C3DCurveFeature> ContourLine(float level, int points, double x0 = 0, double y0 = 0, double z = 0)
{
    auto curve = std::make_unique<C3DCurve>();
    // Point i lies at (x0 + i, y0 + i / 2), so point 11 of a line is 11 east and 5.5 north of its
    // start; the round-trip test relies on this.
    for (int i = 0; i < points; ++i)
        curve->AddPoint({x0 + i, y0 + 0.5 * i, z});
    auto f = std::make_unique<C3DCurveFeature>();
    f->Level = level;
    f->Value = level;
    f->AddCurve(std::move(curve));
    return f;
}

QByteArray StoreContour(C3DLayer& layer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the archive before the buffer is read, so nothing it might still
        // hold back is missing from the bytes.
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

// A cone: values fall from `top` at the centre by one per cell.
std::vector<double> ContourCone(int columns, int rows, double top)
{
    // Row after row, with the column running fastest. For 21 by 21 nodes and a top of 10 the
    // centre node (10, 10) holds 10, the middle of an edge 0 and a corner about -4.1.
    std::vector<double> v;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            v.push_back(top - std::hypot(c - (columns - 1) / 2.0, r - (rows - 1) / 2.0));
    return v;
}

class ContourLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the next line overwrites the static, so that TearDown can put it back for
        // tests that follow in the same process.
        m_project = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = dir.File(QStringLiteral("project/"));
        // The grids are written under "project/", which has to exist first.
        QDir().mkpath(dir.File(QStringLiteral("project")));
        // Reading a map creates its layers by type code, which needs the built-in layers
        // registered.
        RegisterBuiltin3DLayers();
        // The last message outlives a test; a leftover would upset the checks that none was given.
        zr::items::ClearLastMessage();
    }
    void TearDown() override { ProcessTools::m_strProjectDir = m_project; }

    zrtest::ScratchDir dir;

private:
    QString m_project;
};

} // namespace

TEST(ContourRules, MajorLevelsAreEveryFifthIntervalFromTheMinimumAndTheTop)
{
    // The expected values fit an index of (level - minimum) / interval cut toward zero, major when
    // it divides by five. Level 70 gives 56.3 / 10, index 5, and is major; 60 gives 4 and is not.
    // Cutting toward zero, not down, makes -40 index -5 and puts 13.2 at index 0. Level 150 has
    // index 13 and is major only as the top of the range.
    struct Case {
        double level;
        bool major;
    };
    // Z minimum 13.7, maximum 150, interval 10.
    for (const Case c : {Case{20, true}, Case{70, true}, Case{120, true}, Case{30, false}, Case{40, false},
                         Case{60, false}, Case{13.2, true} /* half an interval below: index 0 */,
                         Case{150, true} /* the top of the range */, Case{140, false},
                         Case{-40, true} /* index -5 */, Case{-50, false} /* index -6 */})
        EXPECT_EQ(IsMajorContourLevel(c.level, 13.7, 150, 10), c.major) << c.level;
    // A zero interval would be a division by zero in the index, so the answer is simply no.
    EXPECT_FALSE(IsMajorContourLevel(20, 13.7, 150, 0)) << "no interval: no index";
}

TEST(ContourRules, LabelTextsHeightsAndSizes)
{
    // The fraction is cut off, not rounded: 99.9 reads "99". A value that cuts to zero from below
    // shows "0" without a sign, and NaN gives no text.
    struct Text {
        double level;
        const char* text;
    };
    for (const Text t : {Text{99.9, "99"}, Text{-0.5, "0"}, Text{-12.7, "-12"}, Text{120, "120"},
                         Text{std::nan(""), ""}})
        EXPECT_EQ(ContourLabelText(t.level), QString::fromLatin1(t.text)) << t.level;

    // The height is held between the two limits, and the lower limit wins when they are swapped:
    // 50 with limits 300 and 20 is capped to 20, then raised to 300. Applying the limits the other
    // way round would give 20.
    struct Height {
        double z, low, high, expected;
    };
    for (const Height h : {Height{50, 20, 300, 50}, Height{10, 20, 300, 20}, Height{400, 20, 300, 300},
                           Height{50, 300, 20, 300} /* inverted: the minimum */})
        EXPECT_EQ(ContourLabelHeight(h.z, h.low, h.high), h.expected) << h.z;

    // Zoom times size, cut to a whole number and held to 1 .. 30: 0.55 * 15 = 8.25 gives 8, and 45
    // gives 30. NaN and negative products end at 1, so a font never gets a zero or negative size.
    struct Pixels {
        float zoom;
        double size;
        int expected;
    };
    for (const Pixels p : {Pixels{1, 0.4, 1}, Pixels{1, 45, 30}, Pixels{0.55f, 15, 8}, Pixels{1, 29.9, 29},
                           Pixels{1, std::nan(""), 1}, Pixels{-1, 15, 1}})
        EXPECT_EQ(ContourLabelPixels(p.zoom, p.size), p.expected) << p.zoom << " " << p.size;

    // Counts the multiples of the interval inside the range, ends included: 20, 30 .. 150 are 14
    // levels.
    EXPECT_EQ(ContourLevelCount(13.7, 150, 10), 14);
    // Both ends are multiples here, hence the extra one. A tiny interval yields a huge count,
    // which the build can have refused before it traces anything.
    EXPECT_EQ(ContourLevelCount(0, 1e4, 1e-3), 1e7 + 1);
    // A zero interval counts as no levels instead of dividing by it.
    EXPECT_EQ(ContourLevelCount(5, 5, 0), 0);
    // No multiple of 1 lies between 0.1 and 0.9, so a valid interval can still give no levels.
    EXPECT_EQ(ContourLevelCount(0.1, 0.9, 1), 0);
}

TEST(ContourRules, OnlyLongMajorLinesCarryLabels)
{
    C3DContour layer;
    // The box takes the larger value before the smaller for x, y and z in turn: here Z runs from
    // 13.7 to 150. That minimum is also what the major-line index counts from.
    layer.Extent = D3DBox(100, 0, 100, 0, 150, 13.7);
    layer.ContourInterval = 10;
    layer.RangeMin = 20;
    layer.RangeMax = 300;
    layer.AddFeature(ContourLine(20, 11, 0, 0, 5));   // major, 11 points: labelled, height held up to 20
    layer.AddFeature(ContourLine(70, 10));            // major, 10 points: never
    layer.AddFeature(ContourLine(30, 40));            // minor: never
    layer.AddFeature(ContourLine(150, 11, 0, 0, 90)); // the top: labelled at its own height
    // A null feature is dropped, not stored, so the count below stays at four and later loops need
    // no null check.
    layer.AddFeature(nullptr);
    EXPECT_EQ(layer.GetFeatureCount(), 4);

    ContourGeometry g = layer.Geometry();
    ASSERT_EQ(g.labels.size(), 2u);
    EXPECT_EQ(g.labels[0].text, QStringLiteral("20"));
    // The line lies at 5, the label range lifts its label to 20, and heights are drawn relative to
    // the Z minimum: 20 - 13.7 = 6.3.
    EXPECT_FLOAT_EQ(g.labels[0].z, float(20 - 13.7));
    EXPECT_EQ(g.labels[1].text, QStringLiteral("150"));
    EXPECT_FLOAT_EQ(g.labels[1].z, float(90 - 13.7));
    // Three floats a point for the four lines, minor or unlabelled ones included: 72 points, 216
    // floats.
    EXPECT_EQ(g.vertices.size(), 3u * (11 + 10 + 40 + 11));
    // A line of n points has n - 1 segments of two indices. The 10-point line at 70 is too short
    // for a label but still counts among the wide ones.
    EXPECT_EQ(g.majorSegments.size(), 2u * (10 + 9 + 10));
    EXPECT_EQ(g.minorSegments.size(), 2u * 39);

    // Turning labels off empties the list even for lines that qualify.
    layer.IsLabel = 0;
    EXPECT_TRUE(layer.Geometry().labels.empty());
}

TEST(ContourRules, ExtentHoldsItsHeightsToTheLabelRange)
{
    // The label range does not trim the box, it only moves a box lying wholly outside. Values 10
    // .. 200 overlap 20 .. 300 and stay whole; above 0 .. 5 they collapse onto 5, below 250 .. 400
    // onto 250. The lower limit is tested first, which is why the swapped pair 300, 20 gives 300.
    struct Case {
        double low, high, zMin, zMax;
    };
    // Surface values 10 .. 200.
    for (const Case c : {Case{300, 20, 300, 300} /* inverted */, Case{0, 5, 5, 5} /* all above */,
                         Case{250, 400, 250, 250} /* all below */, Case{20, 300, 10, 200},
                         Case{-1, -1, -1, -1} /* the defaults */})
    {
        C3DContour layer;
        layer.Extent = D3DBox(9, 1, 8, 2, 200, 10);
        layer.RangeMin = c.low;
        layer.RangeMax = c.high;
        // Scale and base apply after the range: the result is (z - 10) * 2, so 10 .. 200 becomes 0
        // .. 380 and the default limits of -1 give -22.
        layer.zScale = 2;
        layer.zBase = 10;
        const D3DBox e = layer.GetExtent();
        EXPECT_EQ(e.minZ, (c.zMin - 10) * 2) << c.low << " " << c.high;
        EXPECT_EQ(e.maxZ, (c.zMax - 10) * 2) << c.low << " " << c.high;
        // X and Y pass through without scale or base.
        EXPECT_EQ(e.minX, 1);
        EXPECT_EQ(e.maxY, 8);
    }
}

TEST_F(ContourLayer, VerticesOverHolesOfTheSurfaceAreDropped)
{
    // Nodes are 10 m apart, so the grid covers 0 .. 200 m with the cone's top at (100, 100). The
    // contour for 2 is 8 cells from the top and would reach west to x = 20, well into the hole
    // made below.
    const QString contours = WriteGrid(dir, QStringLiteral("project/c.grd"), 21, 21, ContourCone(21, 21, 10), 0, 0, 10, 10);
    std::vector<double> surface(21 * 21, 50.0);
    // The western third of the surface has no values (a vertex samples the
    // nodes within two cells, so only the first 40 m lose every vertex).
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 7; ++c)
            surface[size_t(r) * 21 + size_t(c)] = kFileNull;
    const QString heights = WriteGrid(dir, QStringLiteral("project/s.grd"), 21, 21, surface, 0, 0, 10, 10);

    C3DContour layer;
    layer.ContourInterval = 2;
    ASSERT_TRUE(layer.BuildFromGrids(contours, heights));
    EXPECT_EQ(layer.ContourGrid, contours);
    EXPECT_EQ(layer.SurfaceGrid, heights);
    // X and Y span the grid, but both Z ends come from the flat surface at 50, not from the cone's
    // values.
    EXPECT_EQ(layer.Extent, D3DBox(200, 0, 200, 0, 50, 50));
    ASSERT_GT(layer.GetFeatureCount(), 0);
    int points = 0;
    for (int i = 0; i < layer.GetFeatureCount(); ++i) {
        const C3DCurveFeature* f = layer.GetFeature(i);
        // Levels are multiples of the interval, not steps counted from the grid's minimum.
        EXPECT_EQ(std::fmod(f->Level, 2.0f), 0.0f);
        for (const D3Point& p : f->GetCurve(0)->Points()) {
            ++points;
            // A vertex takes its height from the surface grid; the contour grid decides only where
            // the line runs.
            EXPECT_DOUBLE_EQ(p.z, 50.0);
            EXPECT_GT(p.x, 30.0) << "a vertex over the hole";
        }
    }
    // Guards the loop above, which would also pass if nearly every vertex had been dropped.
    EXPECT_GT(points, 20);
}

TEST_F(ContourLayer, FarAwayVerticesStayWithinACentimetreOfTheTracedDoubles)
{
    const double x0 = 512345.67, y0 = 4100000.37;
    // The same file serves as contour and surface grid, so heights are large and varied as well as
    // x and y.
    const QString grid =
        WriteGrid(dir, QStringLiteral("project/far.grd"), 41, 41, ContourCone(41, 41, 1000), x0, y0, 25, 25);
    C3DContour layer;
    layer.ContourInterval = 5;
    ASSERT_TRUE(layer.BuildFromGrids(grid, grid));
    const ContourGeometry g = layer.Geometry();
    // Vertices are floats relative to this anchor, which is held in double. Adding it back in
    // double recovers the map position; the raw floats alone mean nothing on the map.
    const D3Point a = layer.Anchor();
    // Walks the flat vertex array alongside the curves, three floats a point, which relies on
    // Geometry() emitting points in feature order.
    size_t v = 0;
    double worst = 0;
    for (int i = 0; i < layer.GetFeatureCount(); ++i)
        for (const D3Point& p : layer.GetFeature(i)->GetCurve(0)->Points()) {
            // Stops the test before it would read past the array if Geometry() produced too few
            // vertices.
            ASSERT_LT(v + 2, g.vertices.size());
            worst = std::max({worst, std::fabs(a.x + g.vertices[v] - p.x), std::fabs(a.y + g.vertices[v + 1] - p.y),
                              std::fabs(a.z + g.vertices[v + 2] - p.z)});
            v += 3;
        }
    // The other direction: no vertices are left over.
    EXPECT_EQ(v, g.vertices.size());
    EXPECT_LT(worst, 0.01);
    // The traced points are not rounded to a float's 0.5 m steps up there.
    bool offStep = false;
    // One point with a remainder above 0.01 settles it, so the search ends with the first feature
    // that has one.
    for (int i = 0; i < layer.GetFeatureCount() && !offStep; ++i)
        for (const D3Point& p : layer.GetFeature(i)->GetCurve(0)->Points())
            offStep = offStep || std::fmod(p.y, 0.5) > 0.01;
    EXPECT_TRUE(offStep);
}

TEST_F(ContourLayer, FailuresTellTheUserAndRefusedLevelCountsTraceNothing)
{
    const QString grid = WriteGrid(dir, QStringLiteral("project/c.grd"), 11, 11, ContourCone(11, 11, 10));
    C3DContour missing;
    // The two calls swap the missing file, so a failure to open either grid is reported, not just
    // the first.
    EXPECT_FALSE(missing.BuildFromGrids(dir.File(QStringLiteral("project/none.grd")), grid));
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("Failed to open grid file!"));
    // Both failures give the same text; clearing it proves that the second call set it anew.
    zr::items::ClearLastMessage();
    EXPECT_FALSE(missing.BuildFromGrids(grid, dir.File(QStringLiteral("project/none.grd"))));
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("Failed to open grid file!"));

    C3DContour many;
    // The cone runs from about 2.9 to 10, so this interval asks for some seven million levels.
    many.ContourInterval = 1e-6;
    double asked = 0;
    // The check receives the count before tracing starts, and false refuses the build.
    many.SetLevelCountCheck([&](double levels) {
        asked = levels;
        return false;
    });
    zr::items::ClearLastMessage();
    EXPECT_FALSE(many.BuildFromGrids(grid, grid));
    // BuildFromGrids() returns false for a failure and for a refusal alike; this flag is what
    // tells them apart. A refusal also leaves no features and no message.
    EXPECT_TRUE(many.LastBuildDeclined());
    EXPECT_GT(asked, 1e6);
    EXPECT_EQ(many.GetFeatureCount(), 0);
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
}

TEST_F(ContourLayer, RecordRoundTripsAndOldRecordsKeepTheDefaultInterval)
{
    C3DContour layer;
    layer.SetName(QStringLiteral("Contourdem.grd"));
    layer.SurfaceGrid = dir.File(QStringLiteral("project/dem.grd"));
    layer.ContourGrid = dir.File(QStringLiteral("project/c.grd"));
    layer.ContourInterval = 12.5;
    layer.LineWidth = 1.5;
    layer.LineColor = 0x123456;
    layer.IsLabel = 0;
    layer.LabelSize = 9;
    layer.RangeMin = 20;
    layer.RangeMax = 300;
    layer.Extent = D3DBox(9, 1, 8, 2, 200, 10);
    // The fractions are exact in binary, so the coordinates can be compared with plain equality
    // after the round trip.
    layer.AddFeature(ContourLine(25, 12, 512345.25, 4100000.125, 7.5));
    layer.AddFeature(ContourLine(37.5f, 3));
    const QByteArray bytes = StoreContour(layer);
    EXPECT_TRUE(bytes.contains("3DContour_2.0.0"));
    // The grids lie inside the project folder, yet its absolute location must not get into the
    // record, so that a project can be moved.
    EXPECT_FALSE(bytes.contains(dir.Path().toUtf8()));

    C3DContour back;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ASSERT_TRUE(back.Serialize(ar));
        // Leftover bytes would mean that reading and writing disagree about the layout, and the
        // next layer of a map would start in the wrong place.
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    // The path comes back joined to the project folder. It is cleaned on both sides because the
    // joined spelling may differ.
    EXPECT_EQ(QDir::cleanPath(back.SurfaceGrid), QDir::cleanPath(layer.SurfaceGrid));
    // The contour grid's path is not stored, so a loaded layer knows only its surface grid.
    EXPECT_TRUE(back.ContourGrid.isEmpty());
    EXPECT_EQ(back.ContourInterval, 12.5);
    EXPECT_EQ(back.LineColor, 0x123456);
    EXPECT_EQ(back.IsLabel, 0);
    ASSERT_EQ(back.GetFeatureCount(), 2);
    EXPECT_EQ(back.GetFeature(0)->GetCurve(0)->Points()[11].y, 4100000.125 + 5.5);
    EXPECT_EQ(back.Extent, layer.Extent);
    // Writing the loaded layer must give the same bytes, which covers the stored fields not
    // compared one by one above.
    EXPECT_EQ(StoreContour(back), bytes);

    // Version 1.0.0: its own field order, no interval.
    QBuffer old;
    old.open(QIODevice::WriteOnly);
    {
        CArchive ar(&old, CArchive::store);
        C3DContour base;
        // The qualified call writes just the base part; the plain one would run the override and
        // add a current record.
        base.C3DLayer::Serialize(ar);
        // The tag is in small letters on purpose: reading must accept it regardless of case.
        ar << QStringLiteral("3dcontour_1.0.0") << QStringLiteral("/data/dem.grd") << std::int32_t(-1)
           << std::int32_t(1) << 2.0 << 11.0 << std::int32_t(255);
        // Box values in file order, larger before smaller for each axis, then the feature count
        // and one feature in its usual form.
        ar << 9.0 << 1.0 << 8.0 << 2.0 << 200.0 << 10.0;
        ar << std::int32_t(1);
        ContourLine(40, 4)->Serialize(ar);
    }
    C3DContour older;
    // Differs from the default of 100, so the check below can tell an untouched field from a reset
    // one.
    older.ContourInterval = 7;
    {
        QBuffer buffer;
        buffer.setData(old.data());
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ASSERT_TRUE(older.Serialize(ar));
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    EXPECT_EQ(older.ContourInterval, 7) << "not stored: the field stays as it was";
    // An absolute path outside the project folder comes back unchanged.
    EXPECT_EQ(older.SurfaceGrid, QStringLiteral("/data/dem.grd"));
    EXPECT_EQ(older.LineWidth, 2.0);
    EXPECT_EQ(older.LabelSize, 11.0);
    EXPECT_EQ(older.LineColor, 255);
    EXPECT_EQ(older.Extent, D3DBox(9, 1, 8, 2, 200, 10));
    EXPECT_EQ(older.GetFeatureCount(), 1);
    EXPECT_EQ(C3DContour().ContourInterval, 100.0);
}

TEST_F(ContourLayer, DamagedCountsAreRefusedWithAMessageNamingTheLayer)
{
    // A row spoils one of the three nested counts and keeps those read before it valid, so reading
    // gets as far as the count under test.
    struct Case {
        const char* what;
        std::int32_t features, curves, points;
    };
    for (const Case c : {Case{"features beyond the file", 1000000, 1, 2}, Case{"negative features", -1, 1, 2},
                         Case{"curves beyond the file", 1, 100000000, 2},
                         Case{"points beyond the file", 1, 1, std::numeric_limits<std::int32_t>::max()},
                         Case{"negative points", 1, 1, -5}}) {
        QBuffer raw;
        raw.open(QIODevice::WriteOnly);
        {
            CArchive ar(&raw, CArchive::store);
            C3DContour base;
            base.SetName(QStringLiteral("Contourbad.grd"));
            // The base part carries the name and comes first, so the name is known by the time a
            // count is refused.
            base.C3DLayer::Serialize(ar);
            ar << QStringLiteral("3DContour_2.0.0") << QString() << 10.0 << 1.0 << std::int32_t(0) << std::int32_t(1)
               << 15.0;
            ar << c.features << 5.0 << 5.0f << std::int32_t(0) << false << c.curves << c.points;
            // Data for a single point ends the record, so none of the huge counts can be met by
            // the bytes that remain.
            ar << 1.0 << 2.0 << 3.0;
        }
        QBuffer in;
        in.setData(raw.data());
        in.open(QIODevice::ReadOnly);
        CArchive ar(&in, CArchive::load);
        C3DContour layer;
        try {
            layer.Serialize(ar);
            // Reached only if reading did not throw. An exception of another type, such as a
            // failed allocation for a huge count, would pass the handler below and fail the test
            // as well.
            ADD_FAILURE() << c.what << ": read";
        } catch (const C3DMapReadError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Contourbad.grd"))) << c.what;
        }
        // Features read before the error must not stay behind in the layer.
        EXPECT_EQ(layer.GetFeatureCount(), 0) << c.what;
    }
}

TEST_F(ContourLayer, MapsHoldContourLayersByTheirCode)
{
    auto scene = std::make_unique<Zr3DBase>();
    auto layer = std::make_unique<C3DContour>();
    layer->SetName(QStringLiteral("Contourc.grd"));
    layer->Extent = D3DBox(9, 1, 8, 2, 200, 10);
    layer->AddFeature(ContourLine(20, 12));
    // Ownership moves to the scene, so the layer can be reached only through it from here on.
    scene->AddLayer(std::move(layer));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    C3DViewState state;
    {
        CArchive ar(&out, CArchive::store);
        Write3DMap(ar, state, *scene);
    }
    QBuffer in;
    in.setData(out.data());
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    C3DViewState readState;
    std::unique_ptr<Zr3DBase> back = Read3DMap(ar, readState);
    ASSERT_TRUE(back);
    // Found by name and then cast: the cast gives null if the type code had created some other
    // class.
    auto* read = dynamic_cast<C3DContour*>(back->FindLayer(QStringLiteral("Contourc.grd")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFeatureCount(), 1);
}
