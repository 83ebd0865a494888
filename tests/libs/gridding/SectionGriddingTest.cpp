// From a line's station x level matrix to points, a grid frame and a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include <atomic>

#include "libs/gridding/Gridder.h"
#include "libs/gridding/GridingApi.h"
#include "libs/gridding/SectionGridding.h"

using namespace zr::gridding;

namespace {

// Four stations by three levels, with Values indexed by station and then level. The values 1 to 12
// are all different, so a test can find a point by its value: 5 is station 1, level 1.
SectionGridInput section()
{
    SectionGridInput in;
    in.Positions = {0.0, 10.0, 20.0, 30.0};
    in.Levels = {-30.0, -20.0, -10.0};
    in.Values = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    in.XCellSize = 5.0;
    in.YCellSize = 2.5;
    return in;
}

} // namespace

TEST(SectionPoints, PlainSectionSpansItsPointsWithTheCellSizes)
{
    std::vector<DataPoint> pts;
    GridGeometry g;
    GridError e;
    ASSERT_TRUE(BuildSectionPoints(section(), pts, g, &e)) << e.english.toStdString();
    ASSERT_EQ(pts.size(), 12u);
    // Points come out station by station, so station 1, level 1 is at 1 * 3 + 1 = 4.
    EXPECT_EQ(pts[4].x, 10.0);
    EXPECT_EQ(pts[4].y, -20.0);
    EXPECT_EQ(pts[4].z, 5.0);
    // Nodes sit on both ends, so the count is one more than the number of cells: 30 / 5 + 1 = 7
    // columns and 20 / 2.5 + 1 = 9 rows.
    EXPECT_EQ(g.columns, 7);  // 0 .. 30 by 5
    EXPECT_EQ(g.rows, 9);     // -30 .. -10 by 2.5
    EXPECT_EQ(g.originX, 0.0);
    EXPECT_EQ(g.originY, -30.0);
    EXPECT_EQ(g.cellWidth, 5.0);
    EXPECT_EQ(g.cellHeight, 2.5);
}

TEST(SectionPoints, TopographyThenLogarithmGiveTheVerticalCoordinate)
{
    struct Case {
        const char* name;
        int yLog;
        int axisType;
        double base;
        double topo;   // of station 1
        double level;  // level 1
        double want;   // y of (station 1, level 1); NaN: the point is skipped
    };
    const double skip = std::nan("");
    // Topography is added before the logarithm: 120 - 30 = 90, and 120 - 20 = 100 whose log to
    // base 10 is 2. Without topography -20 has no regular log and the point is dropped. The depth
    // axis gives -2 for -99, which is -log10(1 + 99). Base 1 cannot work because its own logarithm
    // is 0.
    const Case cases[] = {
        {"topography added", 0, 0, 10, 120.0, -30.0, 90.0},
        {"regular log after topography", 1, 0, 10, 120.0, -20.0, 2.0},
        {"regular log of a negative is skipped", 1, 0, 10, 0.0, -20.0, skip},
        {"depth log keeps the sign", 1, 1, 10, 0.0, -99.0, -2.0},
        {"log base 1 is unusable", 1, 0, 1, 120.0, -20.0, skip},
        {"null topography skips the station", 0, 0, 10, kSystemNull, -20.0, skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionGridInput in = section();
        in.HasTopography = true;
        // Only station 1 varies; at 200 the other stations stay above zero after the levels are
        // added, so their regular logs exist.
        in.Topography = {200.0, c.topo, 200.0, 200.0};
        in.Levels[1] = c.level;
        in.YLog = c.yLog;
        in.YAxisType = c.axisType;
        in.YLogBase = c.base;
        std::vector<DataPoint> pts;
        GridGeometry g;
        GridError e;
        const bool ok = BuildSectionPoints(in, pts, g, &e);
        // Looked up by value, because skipped points shift the positions of those after them.
        const DataPoint* found = nullptr;
        for (const DataPoint& p : pts)
            if (p.z == 5.0)
                found = &p;
        // The build's answer is not checked for a skipped point: with base 1 no point may be left,
        // and the build can then fail as a whole.
        if (std::isnan(c.want)) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_TRUE(ok);
            ASSERT_NE(found, nullptr);
            EXPECT_NEAR(found->y, c.want, 1e-12);
        }
    }
}

TEST(SectionPoints, InconsistentOrUnusableInputFailsWithAMessage)
{
    struct Case {
        const char* name;
        void (*spoil)(SectionGridInput&);
    };
    // Each case spoils a good section in one respect. Cells of 1e-9 would need some 3e10 columns
    // and 2e10 rows, more than an int can count, so the size must be judged before it is
    // converted.
    const Case cases[] = {
        {"fewer value rows than stations", [](SectionGridInput& in) { in.Values.pop_back(); }},
        {"a row short of the levels", [](SectionGridInput& in) { in.Values[2].pop_back(); }},
        {"a row longer than the levels", [](SectionGridInput& in) { in.Values[0].push_back(1.0); }},
        {"topography for too few stations",
         [](SectionGridInput& in) {
             in.HasTopography = true;
             in.Topography = {1.0};
         }},
        {"zero cell width", [](SectionGridInput& in) { in.XCellSize = 0.0; }},
        {"negative cell height", [](SectionGridInput& in) { in.YCellSize = -1.0; }},
        {"cell size not a number", [](SectionGridInput& in) { in.YCellSize = std::nan(""); }},
        {"cells so small the grid would be huge", [](SectionGridInput& in) { in.XCellSize = in.YCellSize = 1e-9; }},
        {"every value missing",
         [](SectionGridInput& in) {
             for (auto& row : in.Values)
                 for (double& v : row)
                     v = kSystemNull;
         }},
        {"no stations",
         [](SectionGridInput& in) {
             in.Positions.clear();
             in.Values.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionGridInput in = section();
        c.spoil(in);
        std::vector<DataPoint> pts;
        GridGeometry g;
        GridError e;
        EXPECT_FALSE(BuildSectionPoints(in, pts, g, &e));
        // A failed build must not hand back the points gathered before the fault was found.
        EXPECT_TRUE(pts.empty());
        EXPECT_FALSE(e.english.isEmpty());
        EXPECT_FALSE(e.chinese.isEmpty());
    }
}

TEST(SectionGridding, FailureReturnsZeroWritesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Section Grid_L100.grd"));
    SectionGridInput in = section();
    // Station 1 is now one value short, so the run fails while the points are being built, before
    // any gridding.
    in.Values[1].pop_back();
    GridingParam p;
    p.nMethod = GRIDING_METHOD_KRIGING;
    EXPECT_EQ(ArGridingInter(in, p, path), GRIDING_FAILED);
    EXPECT_FALSE(GridingLastError().isEmpty());
    EXPECT_FALSE(GridingLastError(true).isEmpty());
    // Lists the whole folder and not just the target, so a leftover temporary file would be
    // noticed too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    p.nMaxPoints = -4;  // a record spoilt by hand
    // The section is good this time, so the refusal comes from the record.
    EXPECT_EQ(ArGridingInter(section(), p, path), GRIDING_FAILED);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Writes the same section twice, once plainly and once with two threads and a progress callback,
// and compares the files byte for byte. The file may therefore hold nothing that differs between
// runs.
TEST(SectionGridding, RunOptionsReportProgressAndGiveTheSameFileAsThePlainCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.grd"));
    const QString withOptions = dir.filePath(QStringLiteral("options.grd"));
    GridingParam p;
    ASSERT_EQ(ArGridingInter(section(), p, plain), GRIDING_DONE);
    int lastDone = -1, lastAll = -1;
    GridRunOptions o;
    o.threads = 2;
    o.progress = [&](int done, int all) {
        lastDone = done;
        lastAll = all;
        return true;
    };
    ASSERT_EQ(ArGridingInter(section(), p, withOptions, o), GRIDING_DONE);
    // Progress counts grid rows, 20 / 2.5 + 1 = 9, and the last report must reach the total.
    EXPECT_EQ(lastAll, 9);  // the grid's rows
    EXPECT_EQ(lastDone, 9);
    QFile a(plain), b(withOptions);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// The file may appear at the path only after a complete run: a cancelled one must leave the folder
// as it found it, whether empty or holding an earlier result.
TEST(SectionGridding, CancelledRunLeavesNoFileAndKeepsAnOlderOne)
{
    struct Case {
        const char* name;
        bool flag;        // the cancel flag is set
        bool byProgress;  // the progress callback answers false
        bool older;       // a file is already at the path
    };
    const Case cases[] = {
        {"flag", true, false, false},
        {"progress", false, true, false},
        {"flag over an older file", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Section Grid_L100.grd"));
        if (c.older) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older");
        }
        std::atomic<bool> cancel{c.flag};
        GridRunOptions o;
        o.cancel = &cancel;
        if (c.byProgress)
            o.progress = [](int, int) { return false; };
        // Enough rows that the workers are still busy when the run looks.
        SectionGridInput in = section();
        // Cells of 0.01 make about 3001 columns by 2001 rows, some six million nodes.
        in.XCellSize = 0.01;
        in.YCellSize = 0.01;
        GridingParam p;
        EXPECT_EQ(ArGridingInter(in, p, path, o), GRIDING_FAILED);
        EXPECT_FALSE(GridingLastError().isEmpty());
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        if (c.older) {
            // One file under the same name shows that nothing was left beside it; the content
            // check shows that it was not overwritten.
            ASSERT_EQ(left, QStringList{QStringLiteral("Section Grid_L100.grd")});
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("older"));
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// Compares with written-out numbers, so a changed default fails here. Other tests build on these
// values, such as the minimum of 7 and the maximum of 64.
TEST(GridingRecord, DefaultsAreTheFixedOnes)
{
    const GridingParam p;
    EXPECT_EQ(p.nSectors, 8);
    EXPECT_EQ(p.nMaxPoints, 64);
    EXPECT_EQ(p.nVariogramLags, 10);
    EXPECT_EQ(p.nMaxPerSector, 16);
    EXPECT_EQ(p.nMinPoints, 7);
    EXPECT_EQ(p.dRadiusX, 0.0);
    EXPECT_EQ(p.dRadiusY, 0.0);
    EXPECT_EQ(p.dSmoothing, 0.0);
    EXPECT_EQ(p.dPower, 2.0);
    EXPECT_EQ(p.dAngle, 0.0);
    EXPECT_TRUE(p.vecLagDistance.empty() && p.vecLagGamma.empty() && p.vecLagPairs.empty());
    EXPECT_EQ(p.nVariogramModel, 0);
    EXPECT_EQ(p.dNugget, 4294967295.0);
    EXPECT_EQ(p.dSill, 4294967295.0);
    EXPECT_EQ(p.dRange, 4294967295.0);
}

// The editor is installed for the whole program, not for one record, so the test has to start
// without one and remove its own at the end.
TEST(GridingRecord, AdvanceRunsTheInstalledEditorOnTheRecord)
{
    GridingParam p;
    p.nMethod = GRIDING_METHOD_KRIGING;
    ArGridingAdvance(&p);  // no editor: unchanged
    EXPECT_EQ(p.nVariogramModel, VARIOGRAM_SPHERICAL);
    int seenMethod = -1;
    SetGridingAdvanceEditor([&](GridingParam& r) {
        seenMethod = r.nMethod;
        r.nVariogramModel = VARIOGRAM_GAUSSIAN;
    });
    ArGridingAdvance(&p);
    // A null record must be tolerated even while an editor is installed.
    ArGridingAdvance(nullptr);
    // The editor holds a reference to the local seenMethod and would outlive it if left installed.
    SetGridingAdvanceEditor({});
    EXPECT_EQ(seenMethod, GRIDING_METHOD_KRIGING);
    EXPECT_EQ(p.nVariogramModel, VARIOGRAM_GAUSSIAN);
}
