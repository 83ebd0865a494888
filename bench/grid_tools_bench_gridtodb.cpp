// Part (b): grid values of a 2000 x 2000 grid into a new database (steps 1:
// 4 x 10^6 rows in 2,000 lines, five columns), from the grid as the tool
// finds it open (read from a native grid file) to the saved file, over the
// engine's bulk write of the same five columns from prepared arrays.
// Each side runs three times and keeps its best time (the first run of a
// process pays for fresh memory pages).
#include "bench/grid_tools_bench.h"
#include "bench/map_view_bench.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "database/tools/utilities/grid/ZrGridToDatabase.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"

namespace gridtoolsbench {

namespace {

void GridToDbBenchRemove(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral(".xml"));
}

// The five columns of every line, as the tool writes them, prepared before
// the clock starts.
struct GridToDbBenchColumns {
    std::vector<std::vector<double>> x, y, z1, z2, index;
};

GridToDbBenchColumns GridToDbBenchPrepare(const CGrdData& grid)
{
    GridToDbBenchColumns c;
    const int cols = grid.GetCols();
    const int rows = grid.GetRows();
    const double* v = grid.GetOrigData();
    for (int j = 0; j < rows; ++j) {
        const double* row = v + std::size_t(rows - 1 - j) * std::size_t(cols);
        std::vector<double> x(cols), y(cols), z(cols), ix(cols);
        for (int k = 0; k < cols; ++k) {
            x[k] = grid.GetXllCorner() + k * grid.GetXCellSize();
            y[k] = grid.GetYllCorner() + j * grid.GetYCellSize();
            z[k] = row[k];
            ix[k] = k + 1;
        }
        c.x.push_back(std::move(x));
        c.y.push_back(std::move(y));
        c.z1.push_back(z);
        c.z2.push_back(std::move(z));
        c.index.push_back(std::move(ix));
    }
    return c;
}

// The engine's bulk write: one database, five columns, one line per row
// written whole, saved.
bool GridToDbBenchWrite(const GridToDbBenchColumns& c, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    const int ids[5] = {db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 1),
                        db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 1),
                        db->AddChannel(QStringLiteral("Z1_field"), ZR_STYLE_NUMERIC, 1),
                        db->AddChannel(QStringLiteral("Z2_field"), ZR_STYLE_NUMERIC, 1),
                        db->AddChannel(QStringLiteral("Index"), ZR_STYLE_NUMERIC, 1)};
    const std::vector<std::vector<double>>* columns[5] = {&c.x, &c.y, &c.z1, &c.z2, &c.index};
    bool ok = true;
    {
        ZrBulkChange bulk(*db);
        for (std::size_t j = 0; j < c.x.size() && ok; ++j) {
            CreateLineInfo info;
            info.lineStyle = QStringLiteral("Line");
            info.lineNo = QString::number(j + 1);
            ok = db->AddLine(info);
            ZrLine* line = ok ? db->GetLine(db->GetLineCount() - 1) : nullptr;
            for (int k = 0; k < 5 && ok; ++k) {
                const std::vector<double>& v = (*columns[k])[j];
                ok = line && line->GetChannel(ids[k])->SetChannelData(v.data(), int(v.size()));
            }
        }
    }
    db->SetIndex(0);
    return ok && db->SaveFile();
}

} // namespace

double GridToDbVsWrite(const QString& folder)
{
    const int side = mapbench::kSide;
    CGrdData made;
    made.SetCols(side);
    made.SetRows(side);
    made.SetXCellSize(mapbench::kCell);
    made.SetYCellSize(mapbench::kCell);
    made.SetXllCorner(mapbench::kOriginX);
    made.SetYllCorner(mapbench::kOriginY);
    made.SetNodataValue(1.70141e38);
    if (!made.SetGrdData(mapbench::MakeField(side, mapbench::kCell))) {
        std::fprintf(stderr, "(b): the field could not be made\n");
        return -1.0;
    }
    const QString gridPath = folder + QStringLiteral("/todb_field.grd");
    if (!made.SaveGrdData(gridPath)) {
        std::fprintf(stderr, "(b): the grid could not be written: %s\n", qPrintable(made.GetLastError()));
        return -1.0;
    }
    made.Clear();
    // The tool's input: the grid as its window holds it.
    CGrdData grid;
    if (!grid.ReadGrdData(gridPath)) {
        std::fprintf(stderr, "(b): the grid could not be read: %s\n", qPrintable(grid.GetLastError()));
        return -1.0;
    }

    zrtool::ZrGridToDbParams params;
    params.gridName = QStringLiteral("todb_field");
    params.referenceName = QStringLiteral("todb_field");
    const QString toolPath = folder + QStringLiteral("/todb_tool.zdb");
    const QString writePath = folder + QStringLiteral("/todb_write.zdb");
    const GridToDbBenchColumns prepared = GridToDbBenchPrepare(grid);

    double best = 1e300, bestWrite = 1e300;
    for (int run = 0; run < 3; ++run) {
        GridToDbBenchRemove(toolPath);
        QString message;
        const auto t0 = mapbench::Clock::now();
        const auto result = zrtool::GridToNewDatabase(grid, grid, params, QString(), toolPath, message);
        const double tool = mapbench::SecondsSince(t0);
        if (result != zrtool::ZrGridToDbResult::Done) {
            std::fprintf(stderr, "(b): the tool failed: %s\n", qPrintable(message));
            return -1.0;
        }
        GridToDbBenchRemove(writePath);
        const auto t1 = mapbench::Clock::now();
        const bool written = GridToDbBenchWrite(prepared, writePath);
        const double write = mapbench::SecondsSince(t1);
        if (!written) {
            std::fprintf(stderr, "(b): the engine's bulk write failed\n");
            return -1.0;
        }
        std::printf("(b) grid values to a new database: %.3f s, bulk write of the same columns: %.3f s\n", tool,
                    write);
        best = std::min(best, tool);
        bestWrite = std::min(bestWrite, write);
    }
    {
        ZrDataBase check;
        if (!check.ReadFile(toolPath) || check.GetLineCount() != side) {
            std::fprintf(stderr, "(b): the tool's database does not hold %d lines\n", side);
            return -1.0;
        }
    }
    GridToDbBenchRemove(toolPath);
    GridToDbBenchRemove(writePath);
    QFile::remove(gridPath);
    return bestWrite > 0 ? best / bestWrite : -1.0;
}

} // namespace gridtoolsbench
