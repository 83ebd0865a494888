// Grids written to files: whole grids appear, cancelled or failed runs leave
// nothing behind and never touch an older file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "libs/gridding/GridingApi.h"
#include "libs/gridding/Gridder.h"
#include "libs/raster/GridFile.h"

using namespace zr::gridding;

namespace {

// The seed is fixed, so repeated calls give the same points within one build. The standard leaves
// the distribution's algorithm open, so the numbers may differ between libraries; compare runs
// with each other, not with stored values. The values lie on a plane: (10, 20) gets 3 - 2 = 1.
std::vector<DataPoint> cloud(int n)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0.0, 50.0);
    std::vector<DataPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng);
        pts.push_back({x, y, x * 0.3 - y * 0.1});
    }
    return pts;
}

// Origin and cell size differ between x and y, so swapped axes would show up when the geometry is
// read back.
GridGeometry frame(int cols, int rows)
{
    GridGeometry g;
    g.columns = cols;
    g.rows = rows;
    g.originX = 1.0;
    g.originY = 2.0;
    g.cellWidth = 0.5;
    g.cellHeight = 0.25;
    return g;
}

// A file that cannot be opened gives an empty array, which never equals the non-empty old bytes
// compared below.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(GridFileOutput, WrittenGridReadsBackWithItsGeometryAndValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.grd"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file that must be replaced");
    old.close();

    const std::vector<DataPoint> pts = cloud(500);
    const GridGeometry g = frame(37, 23);
    GridingParam p;
    p.dRadiusX = p.dRadiusY = 3.0;  // leaves some nodes without value
    std::vector<double> expected;
    // The run in memory supplies the expected values for the run to the file, with the same
    // points, frame and parameters.
    ASSERT_EQ(GridPoints(pts, g, p, {}, expected, nullptr), GridStatus::Ok);
    GridError e;
    ASSERT_EQ(GridPointsToFile(pts, g, p, {}, path, &e), GridStatus::Ok) << e.english.toStdString();

    zr::GridRaster r;
    const zr::GridReadResult res = zr::ReadGridFile(path, r);
    ASSERT_TRUE(res.Ok()) << res.english.toStdString();
    EXPECT_EQ(r.kind, zr::GridFileNative);
    EXPECT_EQ(r.geometry.columns, 37);
    EXPECT_EQ(r.geometry.rows, 23);
    EXPECT_EQ(r.geometry.originX, 1.0);
    EXPECT_EQ(r.geometry.originY, 2.0);
    EXPECT_EQ(r.geometry.cellWidth, 0.5);
    EXPECT_EQ(r.geometry.cellHeight, 0.25);
    // Exact equality: the file must keep the doubles without loss. NaN never equals itself, so
    // nodes without value have to hold an ordinary number.
    EXPECT_EQ(r.values, expected);
    // The grid must be the only file in the folder; a leftover working file would appear in this
    // list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.grd")});
    // Temporary files are commonly created for their owner alone; a grid finished by way of one
    // must still be readable by others.
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
}

TEST(GridFileOutput, CancelledOrFailedRunLeavesNoFileAndKeepsTheOldOne)
{
    struct Case {
        const char* name;
        bool oldFile;
        int how;  // 0 cancelled before, 1 cancelled by the progress callback, 2 no such folder
    };
    const Case cases[] = {
        {"cancelled at once, no older file", false, 0},
        {"cancelled at once, older file", true, 0},
        {"cancelled while running, older file", true, 1},
        {"folder missing", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString path = dir.filePath(QStringLiteral("grid.grd"));
        const QByteArray oldBytes("older grid bytes");
        if (c.oldFile) {
            // The inner scope closes the file, so the old bytes are on disk before gridding
            // starts.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
        }
        // The options hold only the address of this flag, so it must outlive the run. In the "at
        // once" cases it is already set when gridding begins.
        std::atomic<bool> cancel{c.how == 0};
        GridRunOptions o;
        o.cancel = &cancel;
        if (c.how == 1)
            o.progress = [](int, int) { return false; };
        if (c.how == 2)
            path = dir.filePath(QStringLiteral("missing/grid.grd"));
        GridingParam p;
        p.nMethod = GRIDING_METHOD_KRIGING;
        GridError e;
        // Kriging 90000 nodes from 3000 points leaves enough work for the progress callback to be
        // asked and to stop the run by returning false.
        const GridStatus s = GridPointsToFile(cloud(3000), frame(300, 300), p, o, path, &e);
        EXPECT_EQ(s, c.how == 2 ? GridStatus::WriteFailed : GridStatus::Cancelled);
        EXPECT_FALSE(e.english.isEmpty());
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        if (c.oldFile) {
            EXPECT_EQ(left, QStringList{QStringLiteral("grid.grd")});
            EXPECT_EQ(readAll(path), oldBytes);
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        }
        // The missing folder must not be created on the way either; the list above holds files
        // only and would not show it.
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
    }
}

TEST(SectionGridding, SectionGridFileCoversTheSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Section Grid_L100.grd"));
    SectionGridInput in;
    in.Positions = {0.0, 10.0, 20.0, 30.0, 40.0};
    in.Levels = {1.0, 10.0, 100.0};
    // Values are stored per position, one for each level, and equal position + log10(level):
    // position 20 has 20, 21 and 22 at levels 1, 10 and 100.
    for (double x : in.Positions)
        in.Values.push_back({x, x + 1.0, x + 2.0});
    in.YLog = 1;
    in.YLogBase = 10.0;
    in.XCellSize = 10.0;
    // With YLog set the cell height counts in logarithms, not in levels.
    in.YCellSize = 0.5;
    GridingParam p;
    p.nMethod = GRIDING_METHOD_KRIGING;
    p.nMinPoints = 1;
    p.dRadiusX = p.dRadiusY = 1e13;  // as the section builder passes "unset" radii
    // Without a nugget kriging reproduces the data at the data points, which the 1e-6 check of the
    // top row depends on.
    p.dNugget = 0.0;
    ASSERT_NE(ArGridingInter(in, p, path), GRIDING_FAILED) << GridingLastError().toStdString();
    zr::GridRaster r;
    ASSERT_TRUE(zr::ReadGridFile(path, r).Ok());
    EXPECT_EQ(r.geometry.columns, 5);
    EXPECT_EQ(r.geometry.rows, 5);  // log10: 0 .. 2 by 0.5
    // The origin is the lowest level, log10(1) = 0, whereas Row(0) below is the highest: rows
    // count downwards from the top.
    EXPECT_EQ(r.geometry.originY, 0.0);
    // All 5 x 5 nodes have a value.
    EXPECT_EQ(r.validCount, 25);
    // The top row is level 100 (log 2): the nodes sit on the data there.
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(r.Row(0)[std::size_t(c)], 10.0 * c + 2.0, 1e-6);
    // Writing again over the same path works: the builder reuses its names.
    EXPECT_NE(ArGridingInter(in, p, path), GRIDING_FAILED);
}
