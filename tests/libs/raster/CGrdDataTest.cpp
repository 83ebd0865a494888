// The grid in memory: building, statistics, values at map points, saving,
// and loading with progress and cancel.
#include "GridTestFiles.h"
#include "TestSupport.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/CProgressInterface.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace zr;

namespace {

constexpr double kNull = -9999.0;

double Plane(double x, double y)
{
    return 2.0 * x + 3.0 * y + 1.0;
}

// 4 columns x 3 rows, south-west node (100, 200), cells 10 x 5, values on a
// plane so that every interpolation between valid nodes is exact.
CGrdData PlaneGrid()
{
    CGrdData g;
    g.SetCols(4);
    g.SetRows(3);
    g.SetXllCorner(100);
    g.SetYllCorner(200);
    g.SetXCellSize(10);
    g.SetYCellSize(5);
    g.SetNodataValue(kNull);
    std::vector<double> v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            v.push_back(Plane(100 + c * 10, 200 + (2 - r) * 5));
    EXPECT_TRUE(g.SetGrdData(v.data(), qsizetype(v.size())));
    return g;
}

TEST(CGrdData, BuildingKeepsValuesAndSizeTogether)
{
    CGrdData g = PlaneGrid();
    EXPECT_EQ(g.GetRow(0)[0], Plane(100, 210));  // northernmost row first
    EXPECT_EQ(g.GetRow(2)[3], Plane(130, 200));
    EXPECT_TRUE(g.GetRow(3).empty());
    EXPECT_TRUE(g.GetRow(-1).empty());

    // A count that does not match the size is refused and changes nothing.
    const double three[3] = {1, 2, 3};
    EXPECT_FALSE(g.SetGrdData(three, 3));
    EXPECT_FALSE(g.GetLastError().isEmpty());
    EXPECT_FALSE(g.SetGrdData(nullptr, 12));
    EXPECT_EQ(g.GetOrigData()[0], Plane(100, 210));

    // Changing the size drops values that no longer fit.
    CGrdData copy = g;
    copy.SetCols(5);
    EXPECT_EQ(copy.GetOrigData(), nullptr);
    EXPECT_TRUE(copy.GetRow(0).empty());
    EXPECT_TRUE(copy.IsNullGrd());
    // ... and the copy was deep.
    ASSERT_NE(g.GetOrigData(), nullptr);
    EXPECT_EQ(g.GetValidDataCount(), 12);
    copy.SetRows(-4);
    EXPECT_EQ(copy.GetRows(), 0);
}

TEST(CGrdData, StatisticsAndTheValidityRule)
{
    CGrdData g;
    g.SetCols(3);
    g.SetRows(2);
    g.SetNodataValue(kNull);
    ASSERT_TRUE(g.SetGrdData(std::vector<double>{1, kNull, 3, 2e15, kNull + 5e-8, 8}));
    EXPECT_EQ(g.GetValidDataCount(), 3);
    EXPECT_EQ(g.GetMinData(), 1);
    EXPECT_EQ(g.GetMaxData(), 8);
    EXPECT_DOUBLE_EQ(g.GetMean(), 4);
    EXPECT_DOUBLE_EQ(g.GetStdDev(), std::sqrt(13.0));  // (9 + 1 + 16) / 2
    EXPECT_FALSE(g.IsNullGrd());

    const struct {
        double value;
        int valid;
    } rule[] = {{0.0, 1}, {kNull, 0}, {kNull + 5e-8, 0}, {kNull + 1e-6, 1}, {1e15, 1}, {-1.5e15, 0},
                {std::nan(""), 0}, {INFINITY, 0}};
    for (const auto& c : rule)
        EXPECT_EQ(g.IsValidateData(c.value), c.valid) << c.value;

    ASSERT_TRUE(g.SetGrdData(std::vector<double>(6, kNull)));
    EXPECT_TRUE(g.IsNullGrd());
    EXPECT_EQ(g.GetMinData(), 0);
    EXPECT_EQ(g.GetMaxData(), 0);
}

TEST(CGrdData, ValuesAtMapPoints)
{
    const CGrdData g = PlaneGrid();
    const struct {
        const char* name;
        double x, y;
        double near, biline, idw;  // kNull: no value there
    } cases[] = {
        {"on a node", 110, 205, Plane(110, 205), Plane(110, 205), Plane(110, 205)},
        {"south-west corner", 100, 200, Plane(100, 200), Plane(100, 200), Plane(100, 200)},
        {"north-east corner", 130, 210, Plane(130, 210), Plane(130, 210), Plane(130, 210)},
        // A cell's centre is as far from its four corners: their mean, which
        // on a plane is the plane's value.
        {"cell centre", 115, 202.5, Plane(120, 205), Plane(115, 202.5), Plane(115, 202.5)},
        {"inside a cell", 103, 209, Plane(100, 210), Plane(103, 209), kNull /* checked below */},
        {"west of the grid", 99, 205, Plane(100, 205), kNull, kNull},
        {"far east of the grid", 136, 205, kNull, kNull, kNull},
        {"south of the grid within half a cell", 110, 198, Plane(110, 200), kNull, kNull},
        {"south of the grid beyond half a cell", 110, 197, kNull, kNull, kNull},
        {"north of the grid", 110, 300, kNull, kNull, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(g.Interpolation_Near(c.x, c.y), c.near);
        EXPECT_DOUBLE_EQ(g.Interpolation_BiLine(c.x, c.y), c.biline);
        if (std::string(c.name) != "inside a cell")
            EXPECT_DOUBLE_EQ(g.Interpolation_IDW(c.x, c.y, 2), c.idw);
    }
    // Inverse distance inside a cell lies between the cell's corner values
    // and nearest to the nearest corner.
    const double idw = g.Interpolation_IDW(103, 209, 2);
    EXPECT_GT(idw, Plane(100, 205));
    EXPECT_LT(idw, Plane(110, 210));
    EXPECT_LT(std::fabs(idw - Plane(100, 210)), std::fabs(idw - Plane(110, 205)));
}

TEST(CGrdData, ValuesNextToNullNodes)
{
    CGrdData g = PlaneGrid();
    g.GetRow(1)[1] = kNull;  // node (110, 205)
    g.UpdateStatistics();
    EXPECT_EQ(g.GetValidDataCount(), 11);
    EXPECT_EQ(g.Interpolation_Near(111, 206), kNull);
    EXPECT_EQ(g.Interpolation_BiLine(105, 204), kNull);  // the null corner weighs in
    EXPECT_DOUBLE_EQ(g.Interpolation_BiLine(120, 204), Plane(120, 204));  // on the next cell edge
    // Inverse distance uses the valid corners only: at the cell's centre
    // they weigh the same.
    EXPECT_DOUBLE_EQ(g.Interpolation_IDW(105, 202.5, 2),
                     (Plane(100, 200) + Plane(110, 200) + Plane(100, 205)) / 3);

    // A cell whose corners are all null gives no value.
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c)
            g.GetRow(r)[c] = kNull;
    g.UpdateStatistics();
    EXPECT_EQ(g.Interpolation_IDW(105, 202, 2), kNull);
}

TEST(CGrdData, EmptyOrDegenerateGridsAnswerWithoutHarm)
{
    CGrdData empty;
    EXPECT_EQ(empty.GetCols(), 0);
    EXPECT_EQ(empty.GetOrigData(), nullptr);
    EXPECT_TRUE(empty.IsNullGrd());
    EXPECT_TRUE(empty.GetRow(0).empty());
    EXPECT_EQ(empty.Interpolation_Near(0, 0), empty.GetNodataValue());
    EXPECT_EQ(empty.Interpolation_BiLine(0, 0), empty.GetNodataValue());
    EXPECT_EQ(empty.Interpolation_IDW(0, 0, 2), empty.GetNodataValue());
    zrtest::ScratchDir dir;
    EXPECT_FALSE(empty.SaveGrdData(dir.File(QStringLiteral("e.grd"))));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("e.grd"))));

    CGrdData flat = PlaneGrid();
    flat.SetXCellSize(0);
    EXPECT_EQ(flat.Interpolation_Near(100, 200), kNull);
    EXPECT_EQ(flat.Interpolation_BiLine(100, 200), kNull);
    EXPECT_EQ(flat.Interpolation_IDW(100, 200, 2), kNull);

    // One row: values along it, nothing off it.
    CGrdData line;
    line.SetCols(3);
    line.SetRows(1);
    line.SetXCellSize(1);
    line.SetYCellSize(1);
    ASSERT_TRUE(line.SetGrdData(std::vector<double>{0, 10, 20}));
    EXPECT_DOUBLE_EQ(line.Interpolation_BiLine(1.5, 0), 15);
    EXPECT_DOUBLE_EQ(line.Interpolation_IDW(1.5, 0, 2), 15);
    EXPECT_EQ(line.Interpolation_BiLine(1.5, 0.5), line.GetNodataValue());
}

TEST(CGrdData, SavedGridReadsBackWhole)
{
    CGrdData g = PlaneGrid();
    g.GetRow(0)[2] = kNull;
    g.UpdateStatistics();
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("saved.grd"));
    ASSERT_TRUE(g.SaveGrdData(path, 1));
    EXPECT_EQ(SniffGridFileType(path), GridFileNative);
    CGrdData back;
    ASSERT_TRUE(back.ReadGrdData(path));
    EXPECT_EQ(back.GetCols(), 4);
    EXPECT_EQ(back.GetRows(), 3);
    EXPECT_EQ(back.GetXllCorner(), 100);
    EXPECT_EQ(back.GetYllCorner(), 200);
    EXPECT_EQ(back.GetXCellSize(), 10);
    EXPECT_EQ(back.GetYCellSize(), 5);
    EXPECT_EQ(back.GetNodataValue(), kNull);
    EXPECT_EQ(back.Values(), g.Values());
    EXPECT_EQ(back.GetValidDataCount(), 11);
    EXPECT_DOUBLE_EQ(back.GetMean(), g.GetMean());
}

// A native grid large enough to be read in several blocks.
QString WriteLargeGrid(const zrtest::ScratchDir& dir)
{
    const QString path = dir.File(QStringLiteral("large.grd"));
    std::vector<double> v(size_t(800) * 1200);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 1000);
    EXPECT_TRUE(WriteNativeGrid(path, {800, 1200, 0, 0, 1, 1, kNull}, v));
    return path;
}

TEST(CGrdData, CancelledLoadLeavesAnEmptyGrid)
{
    zrtest::ScratchDir dir;
    const QString path = WriteLargeGrid(dir);

    CGrdData g = PlaneGrid();
    // The UI's cancel button, pressed while the progress window is updated,
    // reaches the grid through the registered handler.
    CProgressInterface progress;
    progress.SetCancelHandler([&] { g.SetCancel(1); });
    int positions = 0;
    CProgressInterface::Hooks hooks;
    hooks.setPos = [&](int) {
        if (++positions == 2)
            progress.Cancel();
    };
    progress.SetHooks(hooks);
    progress.ShowWindow(true);
    EXPECT_FALSE(g.ReadGrdData(path, progress.MakeCallback()));
    EXPECT_EQ(g.GetCols(), 0);
    EXPECT_EQ(g.GetRows(), 0);
    EXPECT_EQ(g.GetOrigData(), nullptr);
    EXPECT_TRUE(g.IsNullGrd());
    EXPECT_EQ(g.GetValidDataCount(), 0);
    EXPECT_FALSE(g.GetLastError().isEmpty());

    // The next load starts afresh and ends with the last index, which hides
    // the window.
    std::vector<int> seen;
    hooks.setPos = [&](int pos) { seen.push_back(pos); };
    progress.SetHooks(hooks);
    progress.ShowWindow(true);
    ASSERT_TRUE(g.ReadGrdData(path, progress.MakeCallback()));
    EXPECT_EQ(g.GetCols(), 800);
    EXPECT_EQ(g.GetValidDataCount(), 800 * 1200);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1199);
    EXPECT_EQ(progress.Low(), 0);
    EXPECT_EQ(progress.High(), 1199);
    EXPECT_FALSE(progress.IsShown());
}

TEST(CProgressInterface, ForwardsToTheHooksTheUiFills)
{
    CProgressInterface p;
    EXPECT_TRUE(p.Create());
    // Without hooks or handler every call is harmless.
    p.SetTitle(QStringLiteral("Open Data..."));
    p.SetProRange(0, 9);
    p.SetPos(3);
    p.Cancel();
    EXPECT_EQ(p.Pos(), 3);

    QStringList log;
    CProgressInterface::Hooks hooks;
    hooks.setTitle = [&](const QString& t) { log << QStringLiteral("title ") + t; };
    hooks.setRange = [&](int lo, int hi) { log << QStringLiteral("range %1 %2").arg(lo).arg(hi); };
    hooks.setPos = [&](int pos) { log << QStringLiteral("pos %1").arg(pos); };
    hooks.show = [&](bool s) { log << QStringLiteral("show %1").arg(s); };
    p.SetHooks(hooks);
    int cancels = 0;
    p.SetCancelHandler([&] { ++cancels; });
    p.SetTitle(QStringLiteral("Open Data..."));
    p.ShowWindow(true);
    auto cb = p.MakeCallback();
    cb(3, 0);
    cb(3, 1);
    cb(3, 2);
    p.Cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("title Open Data..."), QStringLiteral("show 1"),
                                QStringLiteral("range 0 2"), QStringLiteral("pos 0"), QStringLiteral("pos 1"),
                                QStringLiteral("pos 2"), QStringLiteral("show 0")}));
}

} // namespace
