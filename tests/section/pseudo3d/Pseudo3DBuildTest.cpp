// The pseudo-3-D section builders on small lines written by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "tests/section/layers/SectionGridTestSupport.h"
#include "libs/raster/ColorTemplate.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/OpenDatabases.h"
#include "section/pseudo3d/Pseudo3DBuild.h"
#include "section/pseudo3d/Pseudo3DParams.h"

using namespace zr::pseudo3d;
using namespace secgridtest;

namespace {

template <class Set>
void P3dPoint(Set& set, ZrDataBase* db, const Columns& c, int lineType)
{
    set.Database = db;
    set.DBPath = QStringLiteral("/survey/test.zdb");
    set.Lines = {0};
    set.XIndex = c.x;
    set.YIndex = c.y;
    set.LineType = lineType;
}

// The two lists run in parallel: element k of `ColorList` is the value measured at element k of
// `DepthList`, so both must come from the same `Columns`.
void P3dColumns(Pseudo3D_CDI& set, const Columns& c)
{
    set.DepthList = c.depth;
    set.ColorList = c.value;
}

// Writes the bytes exactly as given, so a test can supply a malformed or empty template. The file
// is closed when `f` goes out of scope at the return, which puts the content on disk before a
// builder opens the path. The path is good only as long as `dir` lives.
QString P3dTemplate(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

} // namespace

// The points are stored from x 300 down to x 100, and the section must still run from west to
// east: it starts at the last stored point (100, 70) and ends at the first (300, 50).
TEST(Pseudo3DBuild, EastToWestLineStartsAtItsLastPoint)
{
    Columns c;
    // A row holds x, y, topography, the depths and then the values. Every depth is 5 here, so the
    // label's height is 5 at whichever point it is taken.
    auto db = MakeLineDatabase({{300, 50, 0, {5}, {1}}, {200, 60, 0, {5}, {2}}, {100, 70, 0, {5}, {3}}}, 1, c);
    Pseudo3D_Line set;
    P3dPoint(set, db.get(), c, 1);
    set.Single = c.depth[0];
    ASSERT_TRUE(BuildCurveSection({}, set, QString()).Ok());
    EXPECT_EQ(set.Built, 1);
    EXPECT_EQ(set.StartX, 100.0);
    EXPECT_EQ(set.StartY, 70.0);
    EXPECT_EQ(set.EndX, 300.0);
    EXPECT_EQ(set.EndY, 50.0);
    ASSERT_EQ(set.Labels.size(), 1u);
    EXPECT_EQ(set.Labels[0].Text, QStringLiteral("L10"));
    // The label stands at the turned start, x 100, and not at the first stored point.
    EXPECT_EQ(set.Labels[0].X, 100.0);
    EXPECT_EQ(set.Labels[0].Z, 5.0);
    EXPECT_EQ(set.Labels[0].FontName, QStringLiteral("Arial"));
}

// Line type 0 straightens the line, where the other tests pass 1. A point lands at its share of
// the running length, not at its perpendicular foot on the baseline.
TEST(Pseudo3DBuild, BaselineKeepsEachPointsShareOfTheDistance)
{
    // A wavy line 0,0 -> 3,4 -> 6,0 -> 12,0 (legs 5, 5, 6; total 16) with a
    // point of no X in between, straightened onto 0,0 -> 12,0.
    Columns c;
    auto db = MakeLineDatabase({{0, 0, 0, {1}, {1}},
                                {3, 4, 0, {2}, {1}},
                                {kNull, 9, 0, {2}, {1}},
                                {6, 0, 0, {3}, {1}},
                                {12, 0, 0, {4}, {1}}},
                               1, c);
    Pseudo3D_Line set;
    P3dPoint(set, db.get(), c, 0);
    set.Single = c.depth[0];
    ASSERT_TRUE(BuildCurveSection({}, set, QString()).Ok());
    ASSERT_EQ(set.Curves.size(), 1u);
    const auto& pts = set.Curves[0].Points;
    // Five rows give four points, because the row without X is dropped and adds no leg to the
    // length.
    ASSERT_EQ(pts.size(), 4u);
    // The shares are 5/16 and 10/16 of the baseline length 12, which gives x 3.75 and 7.5.
    const double expectedX[] = {0.0, 12.0 * 5 / 16, 12.0 * 10 / 16, 12.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(pts[i].X, expectedX[i], 1e-12) << i;
        EXPECT_NEAR(pts[i].Y, 0.0, 1e-12) << i;
    }
    EXPECT_EQ(set.ZMin, 1.0);
    EXPECT_EQ(set.ZMax, 4.0);
}

// Sorting the layers must carry each value along with its depth: depth 10 is the second element
// given and owns the values 100 to 102, which therefore come first.
TEST(Pseudo3DBuild, DepthElementsSortedWithTheirPropertiesAndHalfGaps)
{
    // Elements given with means 30, 10, 20: layers come out 10, 20, 30.
    Columns c;
    auto db = MakeLineDatabase({{0, 0, 0, {30, 10, 20}, {300, 100, 200}},
                                {10, 0, 0, {30, 10, 20}, {301, 101, 201}},
                                {20, 0, 0, {30, 10, 20}, {302, 102, 202}}},
                               3, c);
    Pseudo3D_CDI set;
    P3dPoint(set, db.get(), c, 1);
    P3dColumns(set, c);
    ASSERT_TRUE(BuildCdiSection({}, set).Ok());
    // Three layers of three points give nine cells stored layer by layer, so in the loop below `i
    // / 3` is the layer and `i % 3` the point.
    ASSERT_EQ(set.Cells.size(), 9u);
    const double values[] = {100, 101, 102, 200, 201, 202, 300, 301, 302};
    // Layer tops and bottoms: no upper half-gap first, no lower one last.
    const double top[] = {10, 15, 25};
    // With layers at 10, 20 and 30 the shared borders lie at the midpoints 15 and 25, so each
    // bottom equals the next top and no gap opens between layers.
    const double bottom[] = {15, 25, 30};
    for (std::size_t i = 0; i < 9; ++i) {
        const SectionCell& cell = set.Cells[i];
        EXPECT_EQ(cell.Value, values[i]) << i;
        // Corners 0 and 1 form the top edge and corners 2 and 3 the bottom edge; the x checks
        // below rely on 0 being the left end of the top edge.
        EXPECT_EQ(cell.Corners[0].Z, top[i / 3]) << i;
        EXPECT_EQ(cell.Corners[1].Z, top[i / 3]) << i;
        EXPECT_EQ(cell.Corners[2].Z, bottom[i / 3]) << i;
        EXPECT_EQ(cell.Corners[3].Z, bottom[i / 3]) << i;
    }
    // Corners halfway to the neighbours; the ends reach only their own point.
    EXPECT_EQ(set.Cells[0].Corners[0].X, 0.0);
    EXPECT_EQ(set.Cells[0].Corners[1].X, 5.0);
    EXPECT_EQ(set.Cells[1].Corners[0].X, 5.0);
    EXPECT_EQ(set.Cells[1].Corners[1].X, 15.0);
    EXPECT_EQ(set.Cells[2].Corners[1].X, 20.0);
    EXPECT_EQ(set.ZMin, 10.0);
    EXPECT_EQ(set.ZMax, 30.0);
}

// The three steps do not commute, so their order is fixed here: topography is added to the depth,
// the half-gaps are taken from the shifted depths, and the logarithm comes last.
TEST(Pseudo3DBuild, TopographyBeforeHalfGapsAndLogarithm)
{
    Columns c;
    auto db = MakeLineDatabase({{0, 0, 100, {10, 20}, {1, 2}}, {10, 0, kNull, {10, 20}, {1, 2}}}, 2, c);
    Pseudo3D_CDI set;
    P3dPoint(set, db.get(), c, 1);
    P3dColumns(set, c);
    set.OffsetIndex = c.topography;
    Pseudo3DBuildSettings s;
    s.ZLog = 1;
    s.ZBaseLog = 10.0;
    ASSERT_TRUE(BuildCdiSection(s, set).Ok());
    ASSERT_EQ(set.Cells.size(), 4u);
    // Point 0, layer 0: z 110, no upper gap, lower half-gap 5.
    EXPECT_NEAR(set.Cells[0].Corners[0].Z, std::log10(110.0), 1e-12);
    // The tolerance is tight enough to tell the orders apart: log10(115) is about 2.06070, while
    // halving between log10(110) and log10(120) would give about 2.06029.
    EXPECT_NEAR(set.Cells[0].Corners[2].Z, std::log10(115.0), 1e-12);
    // Point 1 has no topography: z 10.
    EXPECT_NEAR(set.Cells[1].Corners[0].Z, 1.0, 1e-12);
    // Layer 1 at point 0: z 120, upper half-gap 5.
    EXPECT_NEAR(set.Cells[2].Corners[0].Z, std::log10(115.0), 1e-12);
    EXPECT_NEAR(set.Cells[2].Corners[2].Z, std::log10(120.0), 1e-12);
    EXPECT_NEAR(set.ZMax, std::log10(120.0), 1e-12);
    EXPECT_EQ(set.ZLog, 1);
    // A set keeps the vertical settings it was built with, so asking again with the same ones
    // calls for no build.
    EXPECT_FALSE(NeedsPseudo3DBuild(set, s));
    // Only the base changes while `ZLog` stays 1, and that alone must make the built heights
    // stale.
    s.ZBaseLog = 2.0;
    EXPECT_TRUE(NeedsPseudo3DBuild(set, s));
}

// The template's length seldom equals the number of curves, so colours are put in or left out
// until the two agree, and the first and last colours stay at the ends.
TEST(Pseudo3DBuild, ArrayCurveColoursFollowTheListLengthRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray text;
        int curves;
        std::vector<zr::ColorRef> expected;
    };
    const zr::ColorRef c0 = zr::MakeColorRef(0, 0, 0);
    const zr::ColorRef c1 = zr::MakeColorRef(200, 100, 40);
    // Each added colour is halfway between the one before it and the last colour: 100, then 150,
    // then 175 in red. The green of `m3` would be 87.5 and is cut to 87.
    const zr::ColorRef m1 = zr::MakeColorRef(100, 50, 20);
    const zr::ColorRef m2 = zr::MakeColorRef(150, 75, 30);
    const zr::ColorRef m3 = zr::MakeColorRef(175, 87, 35);
    QByteArray ten = "red green blue\n";
    std::vector<zr::ColorRef> keep;
    // Going from ten colours to six drops entries 3, 5, 6 and 7.
    for (int i : {0, 1, 2, 4, 8, 9})
        keep.push_back(zr::MakeColorRef(i, 0, 0));
    // Red carries the entry's index, so a wrong colour in a failure message tells which template
    // row was taken.
    for (int i = 0; i < 10; ++i)
        ten += QByteArray::number(i) + " 0 0\n";
    const std::vector<Case> cases = {
        {"two for five", "red green blue\n0 0 0\n200 100 40\n", 5, {c0, m1, m2, m3, c1}},
        {"ten for six", ten, 6, keep},
        {"empty template", "red green blue\n", 3, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Columns c;
        // The curves of a case all have the same depths, since only their number and colours
        // matter here.
        std::vector<Row> rows(4);
        for (int i = 0; i < 4; ++i)
            rows[std::size_t(i)] = {double(i), 0, 0, std::vector<double>(std::size_t(k.curves), i + 1.0), {}};
        auto db = MakeLineDatabase(rows, k.curves, c);
        Pseudo3D_Line set;
        P3dPoint(set, db.get(), c, 1);
        set.IsArray = 1;
        set.ArrayList = c.depth;
        const QString path = P3dTemplate(dir, QString::fromLatin1(k.name) + ".tbl", k.text);
        ASSERT_TRUE(BuildCurveSection({}, set, path).Ok());
        // Stops the test on a wrong count, because the loop below indexes `Curves` by the expected
        // length.
        ASSERT_EQ(set.Curves.size(), k.expected.size());
        for (std::size_t i = 0; i < k.expected.size(); ++i) {
            EXPECT_EQ(set.Curves[i].Color, int(k.expected[i])) << i;
            EXPECT_EQ(set.Curves[i].Points.size(), 4u);
        }
    }
    // A template that cannot be read names itself; nothing is built.
    zr::SetLanguage(1);
    Columns c;
    auto db = MakeLineDatabase({{0, 0, 0, {1, 2}, {}}, {1, 0, 0, {1, 2}, {}}}, 2, c);
    Pseudo3D_Line set;
    P3dPoint(set, db.get(), c, 1);
    set.IsArray = 1;
    set.ArrayList = c.depth;
    const QString missing = dir.filePath(QStringLiteral("none.tbl"));
    const Pseudo3DBuildResult r = BuildCurveSection({}, set, missing);
    EXPECT_EQ(r.Status, Pseudo3DBuildStatus::TemplateUnreadable);
    EXPECT_TRUE(r.Message.contains(missing));
    EXPECT_EQ(set.Built, 0);
    EXPECT_TRUE(set.Curves.empty());
}

// The points lie on a straight line from (0, 0) to (2900, 580), so the expected node positions can
// be worked out by hand.
TEST(Pseudo3DBuild, GridOfHundredByHundredNodes)
{
    Columns c;
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({100.0 * i, 20.0 * i, 0, {5, 15, 25, 40}, {1.0 + i, 2.0, 3.0, 4.0}});
    auto db = MakeLineDatabase(rows, 4, c);
    Pseudo3D_Griding set;
    P3dPoint(set, db.get(), c, 1);
    set.DepthList = c.depth;
    set.ColorList = c.value;
    set.XRad = 3.7;
    set.YRad = 3.2;
    set.powValue = 2.0;
    set.HeadSize = 20;
    ASSERT_TRUE(BuildGridSection({}, set).Ok());
    EXPECT_EQ(set.Built, 1);
    ASSERT_EQ(set.Cells.size(), 10000u);
    // Positions are compared as exact doubles. A hundred columns have 101 distinct borders only if
    // neighbouring cells share identical corners; a rounding difference between them would raise
    // the count.
    std::set<std::pair<double, double>> positions;
    for (const SectionCell& cell : set.Cells)
        for (const Pseudo3DPoint& p : cell.Corners)
            positions.insert({p.X, p.Y});
    EXPECT_EQ(positions.size(), 101u);
    // Node positions run along the line from half a node before its start;
    // the vertical nodes from half a node above the smallest depth.
    const double step = std::hypot(2900.0, 580.0) / 100.0;
    // The length is about 2957.43 and a node step about 29.57, so half a step back along the line
    // puts the start at x -14.5.
    EXPECT_NEAR(set.StartX, -0.5 * step * 2900.0 / std::hypot(2900.0, 580.0), 1e-6);
    // The depths span 35, so half a node is 0.175 and the grid reaches from 4.825 to 39.825:
    // shifted upwards, with its extent unchanged.
    EXPECT_NEAR(set.ZMin, 5.0 - 0.5 * 35.0 / 100.0, 1e-9);
    EXPECT_NEAR(set.ZMax, 40.0 - 0.5 * 35.0 / 100.0, 1e-9);
    // Cells of row 0 lie between the first two vertical node positions.
    EXPECT_EQ(set.Cells[0].Corners[0].Z, set.Cells[0].Corners[1].Z);
    EXPECT_LT(set.Cells[0].Corners[0].Z, set.Cells[0].Corners[3].Z);
}

TEST(Pseudo3DBuild, GridFailuresNameTheLineAndBuildNothing)
{
    zr::SetLanguage(1);
    Columns c;
    // Every depth equal: no vertical extent to grid.
    auto db = MakeLineDatabase({{0, 0, 0, {7}, {1}}, {5, 0, 0, {7}, {2}}, {9, 0, 0, {7}, {3}}}, 1, c);
    Pseudo3D_Griding set;
    P3dPoint(set, db.get(), c, 1);
    set.DepthList = c.depth;
    set.ColorList = c.value;
    // Leftover cells stand for an earlier build; a failed build has to clear them.
    set.Cells.resize(3);
    Pseudo3DBuildResult r = BuildGridSection({}, set);
    EXPECT_EQ(r.Status, Pseudo3DBuildStatus::Degenerate);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("L10")));
    EXPECT_EQ(set.Built, 0);
    EXPECT_TRUE(set.Cells.empty());

    // The depths are still all equal, so getting the mesh status shows that the mesh size is
    // judged before the vertical extent.
    set.XCellCount = 20000;
    set.YCellCount = 20000;
    r = BuildGridSection({}, set);
    EXPECT_EQ(r.Status, Pseudo3DBuildStatus::MeshTooLarge);
    // The whole text is compared in English, which is why the language is set before any build
    // makes a message.
    EXPECT_EQ(r.Message, QStringLiteral("The mesh spacing is too small, please input a larger value!"));
}

TEST(Pseudo3DBuild, StartFailuresAndOtherKinds)
{
    zr::SetLanguage(1);
    // With every path answered by null and no `Database` in the set, the build has nowhere to read
    // from.
    zr::section::ScopedOpenDatabaseLookup none([](const QString&) { return nullptr; });
    Pseudo3D_CDI set;
    set.DBPath = QStringLiteral("/survey/closed.zdb");
    set.Lines = {0};
    const Pseudo3DBuildResult r = BuildCdiSection({}, set);
    EXPECT_EQ(r.Status, Pseudo3DBuildStatus::NoDatabase);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("/survey/closed.zdb")));

    // A set of another kind is left untouched.
    Pseudo3D_Line line;
    // Marks and curves are put in beforehand so that a builder which resets its set before
    // checking the kind would show.
    line.Built = 1;
    line.Curves.resize(2);
    EXPECT_EQ(BuildCdiSection({}, line).Status, Pseudo3DBuildStatus::WrongKind);
    EXPECT_EQ(BuildGridSection({}, line).Status, Pseudo3DBuildStatus::WrongKind);
    EXPECT_EQ(line.Built, 1);
    EXPECT_EQ(line.Curves.size(), 2u);

    // The database found by its path; a missing line.
    Columns c;
    auto db = MakeLineDatabase({{0, 0, 0, {1}, {1}}}, 1, c);
    // The lambda refers to `db`, which is declared first and so outlives this lookup. It takes
    // over from `none` for the rest of the test.
    zr::section::ScopedOpenDatabaseLookup lookup([&](const QString& path) {
        return path == QStringLiteral("/survey/open.zdb") ? db.get() : nullptr;
    });
    Pseudo3D_CDI missing;
    missing.DBPath = QStringLiteral("/survey/open.zdb");
    missing.Lines = {4};
    EXPECT_EQ(BuildCdiSection({}, missing).Status, Pseudo3DBuildStatus::NoLine);
    // The database found by path is kept in the set even though the build then fails on line index
    // 4.
    EXPECT_EQ(missing.Database, db.get());
}

// Without X and Y columns of its own the set is drawn as a profile: X is the running distance and
// Y the constant `YVal`.
TEST(Pseudo3DBuild, ReferencePointIsTheDistanceAlongTheLine)
{
    Columns c;
    auto db = MakeLineDatabase({{kNull, 0, 0, {1}, {}}, {0, 0, 0, {2}, {}}, {3, 4, 0, {3}, {}}, {3, 10, 0, {4}, {}}},
                               1, c);
    // The distance is measured from the database's own X and Y columns, so they must be set before
    // the set's indices are dropped to -1.
    db->SetXIndex(c.x);
    db->SetYIndex(c.y);
    Pseudo3D_Line set;
    P3dPoint(set, db.get(), c, 1);
    set.XIndex = -1;
    set.YIndex = -1;
    set.YVal = 500.0;
    set.Single = c.depth[0];
    ASSERT_TRUE(BuildCurveSection({}, set, QString()).Ok());
    ASSERT_EQ(set.Curves[0].Points.size(), 3u);
    EXPECT_EQ(set.Curves[0].Points[0].X, 0.0);
    EXPECT_EQ(set.Curves[0].Points[1].X, 5.0);
    // The legs are 5 (3 by 4) and 6, giving 0, 5 and 11; the row without X is skipped and the
    // distance starts at the next one.
    EXPECT_EQ(set.Curves[0].Points[2].X, 11.0);
    EXPECT_EQ(set.Curves[0].Points[2].Y, 500.0);
    EXPECT_EQ(set.StartX, 0.0);
    EXPECT_EQ(set.EndX, 11.0);
}

TEST(Pseudo3DBuild, CancelLeavesTheSetUnbuilt)
{
    Columns c;
    std::vector<Row> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back({double(i), 0, 0, {1, 2}, {3, 4}});
    auto db = MakeLineDatabase(rows, 2, c);
    Pseudo3D_CDI set;
    P3dPoint(set, db.get(), c, 1);
    P3dColumns(set, c);
    int calls = 0;
    // The first call lets the build go on and the second stops it, so the cancel falls after work
    // has begun. The 5000 rows make the line long enough for a second call.
    const Pseudo3DBuildResult r = BuildCdiSection({}, set, [&](qint64, qint64) { return ++calls < 2; });
    EXPECT_EQ(r.Status, Pseudo3DBuildStatus::Cancelled);
    EXPECT_EQ(set.Built, 0);
    EXPECT_TRUE(set.Labels.empty());
}
