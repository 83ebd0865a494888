// Part (d): 100 lines drawn across a 2000 x 2000 grid, 10^4 samples each
// (10^6 rows), sampled off the grid into a new database and saved, over the
// engine's bulk write of the same three columns from prepared arrays.
// Each side runs three times and keeps its best time (the first run of a
// process pays for fresh memory pages).
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/tools/GridExtraction.h"

namespace gldbench {

namespace {

constexpr int kExtractBenchLines = 100;
constexpr int kExtractBenchSamples = 10000;

void ExtractBenchRemove(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral(".xml"));
}

// The engine's bulk write: one database, the three columns, one line per
// drawn line written whole, saved.
bool ExtractBenchWrite(const std::vector<std::vector<double>>& x, const std::vector<std::vector<double>>& y,
                       const std::vector<std::vector<double>>& z, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    const int cx = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 0);
    const int cy = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 0);
    const int cz = db->AddChannel(QStringLiteral("field.grd"), ZR_STYLE_NUMERIC, 0);
    bool ok = true;
    {
        ZrBulkChange bulk(*db);
        for (std::size_t i = 0; i < x.size() && ok; ++i) {
            const int n = int(x[i].size());
            const int index = db->AddLine(n, QStringLiteral("Defined"), QString::number(i + 1));
            ZrLine* line = index >= 0 ? db->GetLine(index) : nullptr;
            ok = line && line->GetChannel(cx)->SetChannelData(x[i].data(), n)
                && line->GetChannel(cy)->SetChannelData(y[i].data(), n)
                && line->GetChannel(cz)->SetChannelData(z[i].data(), n);
        }
    }
    db->SetIndex(0);
    ok = ok && db->SaveFile();
    db.reset();
    return ok;
}

} // namespace

double ExtractVsWrite(const QString& folder)
{
    namespace gx = zr::gridextract;
    const int side = mapbench::kSide;
    CGrdData grid;
    grid.SetCols(side);
    grid.SetRows(side);
    grid.SetXCellSize(mapbench::kCell);
    grid.SetYCellSize(mapbench::kCell);
    grid.SetXllCorner(mapbench::kOriginX);
    grid.SetYllCorner(mapbench::kOriginY);
    grid.SetNodataValue(1.70141e38);
    if (!grid.SetGrdData(mapbench::MakeField(side, mapbench::kCell))) {
        std::fprintf(stderr, "(d): the field could not be made\n");
        return -1.0;
    }
    // Lines fanning across the grid, each 10^4 spacings long (plus a little,
    // so the count is exactly 10^4).
    const double extent = (side - 1) * mapbench::kCell;
    const double spacing = extent / (kExtractBenchSamples + 1) * 0.9;
    std::vector<gx::ExtractionPoint> lines;
    for (int i = 0; i < kExtractBenchLines; ++i) {
        gx::ExtractionPoint l;
        l.lineName = QString::number(i + 1);
        l.spacing = spacing;
        const double t = double(i) / (kExtractBenchLines - 1);
        l.startX = mapbench::kOriginX + 0.05 * extent;
        l.startY = mapbench::kOriginY + (0.05 + 0.9 * t) * extent;
        l.endX = mapbench::kOriginX + 0.95 * extent;
        l.endY = mapbench::kOriginY + (0.95 - 0.9 * t) * extent;
        const double length = gx::ExtractionLength(l);
        // Stretched to 10^4 spacings and a half from the start.
        const double f = (kExtractBenchSamples + 0.5) * spacing / length;
        l.endX = l.startX + (l.endX - l.startX) * f;
        l.endY = l.startY + (l.endY - l.startY) * f;
        if (gx::ExtractionSampleCount(l) != kExtractBenchSamples) {
            std::fprintf(stderr, "(d): line %d gives %lld samples\n", i + 1, gx::ExtractionSampleCount(l));
            return -1.0;
        }
        lines.push_back(l);
    }
    // The floor's input: the same columns, sampled before its clock starts.
    std::vector<std::vector<double>> x(lines.size()), y(lines.size()), z(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        x[i].resize(kExtractBenchSamples);
        y[i].resize(kExtractBenchSamples);
        z[i].resize(kExtractBenchSamples);
        gx::SampleExtractionLine(grid, lines[i], 0, kExtractBenchSamples, x[i].data(), y[i].data(), z[i].data());
    }

    gx::ExtractionWrite how;
    how.gridColumn = QStringLiteral("field.grd");
    const QString toolPath = folder + QStringLiteral("/extract_tool.zdb");
    const QString writePath = folder + QStringLiteral("/extract_write.zdb");
    double best = 1e300, bestWrite = 1e300;
    for (int run = 0; run < 3; ++run) {
        ExtractBenchRemove(toolPath);
        QString message;
        const auto t0 = mapbench::Clock::now();
        const gx::ExtractionResult r = gx::WriteExtractionDatabase(toolPath, grid, lines, how, message);
        const double tool = mapbench::SecondsSince(t0);
        if (r != gx::ExtractionResult::Done) {
            std::fprintf(stderr, "(d): the extraction failed: %s\n", qPrintable(message));
            return -1.0;
        }
        ExtractBenchRemove(writePath);
        const auto t1 = mapbench::Clock::now();
        const bool written = ExtractBenchWrite(x, y, z, writePath);
        const double write = mapbench::SecondsSince(t1);
        if (!written) {
            std::fprintf(stderr, "(d): the bulk write failed\n");
            return -1.0;
        }
        best = std::min(best, tool);
        bestWrite = std::min(bestWrite, write);
    }
    ExtractBenchRemove(toolPath);
    ExtractBenchRemove(writePath);
    std::fprintf(stderr, "(d): extraction %.3f s, bulk write %.3f s\n", best, bestWrite);
    return bestWrite > 0.0 ? best / bestWrite : -1.0;
}

} // namespace gldbench
