// One airborne EM line of 20,000 soundings x 40 levels (800,000 values),
// written through the line database:
// (a) the whole section grid build (reading, gridding onto 2,000 x 200
//     nodes by inverse distance, power 2, 64 points, the image and the
//     layout) against gdal_grid's nearest-neighbour inverse distance on the
//     same (position, level, value) points given as CSV with a VRT;
// (b) the builder's collection of stations, levels and value matrix against
//     reading the same X, Y, 40 depth and 40 value columns whole.
// Both sides of (b) start from a freshly opened database. The last line is
// "section_grid_vs_gdal_grid=G collect_vs_read=C".
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/map_view_bench.h"
#include "bench/section_grid_bench_line.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionGridBuild.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace secgridbench;

constexpr int kRuns = 3;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// (b) the plain read: every column the collection needs, whole, each into
// an array of its own that holds it afterwards.
double ReadSeconds(const QString& path, const Columns& c)
{
    ZrDataBase db;
    if (!db.ReadFile(path))
        return -1.0;
    const auto t0 = Clock::now();
    ZrLine* line = db.GetLine(0);
    std::vector<int> all{c.x, c.y};
    all.insert(all.end(), c.depth.begin(), c.depth.end());
    all.insert(all.end(), c.value.begin(), c.value.end());
    std::vector<std::vector<double>> columns(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        columns[k].resize(kSoundings);
        line->GetChannel(all[k])->GetChannelData(columns[k].data(), kSoundings);
    }
    const double s = SecondsSince(t0);
    if (!std::isfinite(columns.back()[kSoundings / 2]))
        std::printf("(unexpected value)\n");
    return s;
}

double CollectSeconds(const QString& path, const Columns& c)
{
    ZrDataBase db;
    if (!db.ReadFile(path))
        return -1.0;
    zr::section::CSectionGrid layer;
    SetLayer(layer, c);
    const zr::section::SectionGridRequest request = zr::section::SectionGridRequest::FromLayer(layer);
    zr::section::SectionGridData data;
    const auto t0 = Clock::now();
    if (zr::section::CollectSectionGrid(&db, request, data) != zr::section::SectionGridStatus::Ok)
        return -1.0;
    const double s = SecondsSince(t0);
    if (data.Positions.size() != std::size_t(kSoundings) || data.Levels.size() != std::size_t(kLevels))
        std::printf("collection: %zu stations, %zu levels (expected %d, %d)\n", data.Positions.size(),
                    data.Levels.size(), kSoundings, kLevels);
    return s;
}

// (a) ours: the whole build on a section page.
double BuildSeconds(const QString& path, const Columns& c, const QString& gridPath)
{
    ZrDataBase db;
    if (!db.ReadFile(path))
        return -1.0;
    zr::model::ZrSecBasemap page;
    auto made = std::make_unique<zr::section::CSectionGrid>();
    SetLayer(*made, c);
    made->SetGridPath(gridPath);
    auto* layer = static_cast<zr::section::CSectionGrid*>(
        page.AddGroup(QStringLiteral("Section Grid_L1"), std::move(made), QStringLiteral("Section_1"), 1, false));
    const auto t0 = Clock::now();
    if (!layer->CreateFromDatabase(&db)) {
        std::fprintf(stderr, "build: %s\n", qPrintable(layer->GetBuildMessage()));
        return -1.0;
    }
    const double s = SecondsSince(t0);
    if (layer->GetImage()->GetRealWidth() != kColumns || layer->GetImage()->GetRealHeight() != kRows)
        std::printf("build: grid of %d x %d nodes (expected %d x %d)\n", layer->GetImage()->GetRealWidth(),
                    layer->GetImage()->GetRealHeight(), kColumns, kRows);
    return s;
}

// (a) theirs: the same points as CSV with a VRT, nodes at the same places.
// The peer's arguments; empty when the input could not be written.
QStringList PreparePeer(const QString& folder, const QString& path, const Columns& c)
{
    ZrDataBase db;
    if (!db.ReadFile(path))
        return {};
    zr::section::CSectionGrid layer;
    SetLayer(layer, c);
    zr::section::SectionGridData data;
    if (zr::section::CollectSectionGrid(&db, zr::section::SectionGridRequest::FromLayer(layer), data) !=
        zr::section::SectionGridStatus::Ok)
        return {};
    QByteArray text("x,y,z\n");
    text.reserve(kSoundings * kLevels * 32);
    char row[96];
    for (std::size_t i = 0; i < data.Positions.size(); ++i)
        for (std::size_t k = 0; k < data.Levels.size(); ++k) {
            const int n = std::snprintf(row, sizeof row, "%.6f,%.6f,%.6f\n", data.Positions[i], data.Levels[k],
                                        data.Values[i][k]);
            text.append(row, n);
        }
    const QString csv = folder + QStringLiteral("/points.csv");
    const QString vrt = folder + QStringLiteral("/points.vrt");
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    f.close();
    QFile v(vrt);
    if (!v.open(QIODevice::WriteOnly))
        return {};
    v.write(QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource>"
                           "<SrcLayer>points</SrcLayer><GeometryType>wkbPoint</GeometryType><GeometryField "
                           "encoding=\"PointFromColumns\" x=\"x\" y=\"y\"/></OGRVRTLayer></OGRVRTDataSource>\n")
                .arg(csv)
                .toUtf8());
    v.close();
    const double x0 = data.Positions.front(), x1 = data.Positions.back();
    const double y0 = data.Levels.front(), y1 = data.Levels.back();
    const double dx = layer.XCellSize / 2.0, dy = layer.YCellSize / 2.0;
    return {
        QStringLiteral("-q"), QStringLiteral("--config"), QStringLiteral("GDAL_NUM_THREADS"), QStringLiteral("ALL_CPUS"),
        QStringLiteral("-l"), QStringLiteral("pts"), QStringLiteral("-zfield"), QStringLiteral("z"),
        QStringLiteral("-a"),
        QStringLiteral("invdistnn:power=%1:radius=%2:max_points=%3").arg(kPower, 0, 'f', 1).arg(kRadius).arg(kMaxPoints),
        QStringLiteral("-txe"), QString::number(x0 - dx, 'g', 17), QString::number(x1 + dx, 'g', 17),
        QStringLiteral("-tye"), QString::number(y0 - dy, 'g', 17), QString::number(y1 + dy, 'g', 17),
        QStringLiteral("-outsize"), QString::number(kColumns), QString::number(kRows),
        QStringLiteral("-ot"), QStringLiteral("Float64"), QStringLiteral("-of"), QStringLiteral("GTiff"),
        vrt, folder + QStringLiteral("/theirs.tif")};
}

double Best(const std::function<double()>& run)
{
    double best = -1.0;
    for (int i = 0; i < kRuns; ++i) {
        const double s = run();
        if (s < 0.0)
            return -1.0;
        best = best < 0.0 ? s : std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // The axes and legend measure their text.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("em.zdb"));
    Columns c;
    if (!WriteDatabase(path, c)) {
        std::fprintf(stderr, "the line database could not be written\n");
        return 1;
    }

    // (b) first: it needs no peer.
    const double read = Best([&] { return ReadSeconds(path, c); });
    const double collect = Best([&] { return CollectSeconds(path, c); });
    const double C = read > 0.0 && collect >= 0.0 ? collect / read : -1.0;
    std::printf("collection: ours %.4f s, reading the columns %.4f s\n", collect, read);

    const double ours = Best([&] { return BuildSeconds(path, c, dir.filePath(QStringLiteral("Section Grid_L1.grd"))); });
    const QStringList peer = PreparePeer(dir.path(), path, c);
    const double theirs =
        peer.isEmpty() ? -1.0 : Best([&] { return mapbench::RunPeer(QStringLiteral("gdal_grid"), peer, dir.path()); });
    const double G = ours >= 0.0 && theirs > 0.0 ? ours / theirs : -1.0;
    std::printf("section grid: ours %.3f s (whole build), gdal_grid %.3f s\n", ours, theirs);
    std::printf("section_grid_vs_gdal_grid=%.3f collect_vs_read=%.3f\n", G, C);
    return 0;
}
