// (c) Rectifying a 6000 x 4000 three-band picture from 20 control points
// against gdalwarp with the thin-plate spline, exact per pixel (-et 0),
// nearest pixel, to the same size and extent, on the same picture with the
// same points attached by gdal_translate.
#include "bench/map_import_bench.h"
#include "bench/map_view_bench.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <gdal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "map/model/import/GcpRectify.h"
#include "platform/gdal/ZrGdal.h"

namespace importbench {

namespace {

using RectifyClock = std::chrono::steady_clock;

constexpr int kRectifyWidth = 6000;
constexpr int kRectifyHeight = 4000;
constexpr int kRectifyRuns = 3;

// A scanned sheet: smooth shades with a fine pattern, so neither side gains
// from runs of equal bytes.
bool RectifyWritePicture(const QString& path)
{
    zr::gdal::RegisterDrivers();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH ds =
        GDALCreate(driver, QFile::encodeName(path).constData(), kRectifyWidth, kRectifyHeight, 3, GDT_Byte, nullptr);
    if (!ds)
        return false;
    // One row with the three bands interleaved, 18000 bytes, reused for each line.
    std::vector<unsigned char> row(static_cast<std::size_t>(kRectifyWidth) * 3);
    bool ok = true;
    for (int l = 0; l < kRectifyHeight && ok; ++l) {
        for (int p = 0; p < kRectifyWidth; ++p) {
            // At p = 240, l = 32 the bands are 10 + 2 = 12, 1776 & 0xFF = 240 and (208 * 5) & 0xFF
            // = 16. The first changes every 24 pixels, the second at every pixel.
            row[3 * p] = static_cast<unsigned char>((p / 24 + l / 16) & 0xFF);
            row[3 * p + 1] = static_cast<unsigned char>((p * 7 + l * 3) & 0xFF);
            row[3 * p + 2] = static_cast<unsigned char>(((p ^ l) * 5) & 0xFF);
        }
        // The spacings describe the interleaved row: 3 bytes to the next pixel, 1 to the next
        // band. The null band list means bands 1 to 3 in order. A failed write clears ok and ends
        // the loop.
        ok = GDALDatasetRasterIO(ds, GF_Write, 0, l, kRectifyWidth, 1, row.data(), kRectifyWidth, 1, GDT_Byte, 3,
                                 nullptr, 3, 3 * kRectifyWidth, 1)
            == CE_None;
    }
    // Closing writes out what GDAL still holds in its cache, so it must come before the picture is
    // read by anyone else; it also runs after a failed row.
    GDALClose(ds);
    return ok;
}

// 20 points on a 5 x 4 grid over the sheet, with a slight turn, a scale and
// a gentle bend, so the spline is not affine.
zr::mapimport::GcpSet RectifyPoints()
{
    zr::mapimport::GcpSet set;
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 4; ++k) {
            // The modulo terms push the points off a regular grid: i = 2, k = 1 gives p = 200 +
            // 2800 + 74 = 3074 and l = 150 + 1233.33 + 0 = 1383.33. The largest values are 5948
            // and 3919, so each point stays inside the picture.
            const double p = 200.0 + i * (kRectifyWidth - 400.0) / 4.0 + 37.0 * ((i * 3 + k) % 5);
            const double l = 150.0 + k * (kRectifyHeight - 300.0) / 3.0 + 23.0 * ((i + k * 2) % 4);
            zr::mapimport::GcpRecord r;
            r.pixel = p;
            r.line = l;
            // About 2 map units a pixel, with y falling as the line number grows. The 0.06 and
            // 0.04 terms give the turn, and the sine and cosine the bend that an affine fit cannot
            // follow.
            r.x = 500000.0 + 2.0 * p + 0.06 * l + 30.0 * std::sin(l / 900.0);
            r.y = 3000000.0 - 2.0 * l + 0.04 * p + 25.0 * std::cos(p / 1300.0);
            set.others.push_back(r);
        }
    }
    return set;
}

double RectifySecondsSince(RectifyClock::time_point t0)
{
    return std::chrono::duration<double>(RectifyClock::now() - t0).count();
}

} // namespace

double RectifyVsGdalwarp(const QString& folder)
{
    // Both tools are looked up before anything is written, so a machine without them skips this
    // part at once.
    const QString gdalwarp = QStandardPaths::findExecutable(QStringLiteral("gdalwarp"));
    const QString translate = QStandardPaths::findExecutable(QStringLiteral("gdal_translate"));
    if (gdalwarp.isEmpty() || translate.isEmpty()) {
        std::fprintf(stderr, "(c) gdalwarp or gdal_translate is not installed (Debian package gdal-bin)\n");
        return -1.0;
    }
    const QDir dir(folder);
    const QString picture = dir.filePath(QStringLiteral("rectify_sheet.tif"));
    const QString withPoints = dir.filePath(QStringLiteral("rectify_sheet_gcps.vrt"));
    const QString ours = dir.filePath(QStringLiteral("rectify_ours.tif"));
    const QString peer = dir.filePath(QStringLiteral("rectify_peer.tif"));
    if (!RectifyWritePicture(picture)) {
        std::fprintf(stderr, "(c) cannot write the picture %s\n", qPrintable(picture));
        return -1.0;
    }
    const zr::mapimport::GcpSet set = RectifyPoints();

    // The same points on the same picture for the peer (a VRT: nothing copied).
    QStringList attach{QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("VRT")};
    // Seventeen significant digits bring a double back unchanged from text, so gdalwarp works from
    // exactly the coordinates our code gets in memory.
    for (const zr::mapimport::GcpRecord& r : set.others) {
        attach << QStringLiteral("-gcp") << QString::number(r.pixel, 'g', 17) << QString::number(r.line, 'g', 17)
               << QString::number(r.x, 'g', 17) << QString::number(r.y, 'g', 17);
    }
    attach << picture << withPoints;
    // Attaching the points is preparation and is left out of the peer's time; a negative result
    // means the tool failed.
    if (mapbench::RunPeer(translate, attach) < 0.0)
        return -1.0;

    double best = 1e300;
    // RectifyImageByGcps gets these by reference, and the extent they hold after the last run
    // becomes gdalwarp's -te below.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int run = 0; run < kRectifyRuns; ++run) {
        // Each run starts without the previous output, and the removal stays outside the timing.
        QFile::remove(ours);
        const auto t0 = RectifyClock::now();
        const QString written = zr::mapimport::RectifyImageByGcps(set, picture, xmin, xmax, ymin, ymax, ours);
        const double s = RectifySecondsSince(t0);
        if (written.isEmpty()) {
            std::fprintf(stderr, "(c) the rectification failed\n");
            return -1.0;
        }
        best = std::min(best, s);
    }
    GDALDatasetH out = GDALOpen(QFile::encodeName(ours).constData(), GA_ReadOnly);
    if (!out) {
        std::fprintf(stderr, "(c) cannot open our output\n");
        return -1.0;
    }
    // The size is read back from our own output and passed as -ts, so both sides fill the same
    // number of pixels. This is why our runs must come before the peer's.
    const int columns = GDALGetRasterXSize(out);
    const int rows = GDALGetRasterYSize(out);
    GDALClose(out);

    // -te takes xmin ymin xmax ymax, not the xmin, xmax, ymin, ymax order of the call above. With
    // -et 0 gdalwarp computes the spline for each pixel instead of interpolating between
    // approximated positions.
    const QStringList warp{QStringLiteral("-q"),
                           QStringLiteral("-overwrite"),
                           QStringLiteral("-tps"),
                           QStringLiteral("-et"),
                           QStringLiteral("0"),
                           QStringLiteral("-r"),
                           QStringLiteral("near"),
                           QStringLiteral("-ts"),
                           QString::number(columns),
                           QString::number(rows),
                           QStringLiteral("-te"),
                           QString::number(xmin, 'g', 17),
                           QString::number(ymin, 'g', 17),
                           QString::number(xmax, 'g', 17),
                           QString::number(ymax, 'g', 17),
                           withPoints,
                           peer};
    double peerBest = 1e300;
    for (int run = 0; run < kRectifyRuns; ++run) {
        const double s = mapbench::RunPeer(gdalwarp, warp);
        if (s < 0.0)
            return -1.0;
        peerBest = std::min(peerBest, s);
    }
    std::printf("(c) rectify %d x %d -> %d x %d, 20 points: ours %.3f s, gdalwarp %.3f s\n", kRectifyWidth,
                kRectifyHeight, columns, rows, best, peerBest);
    // Best run against best run: 1.2 s against 2.4 s gives 0.5, and a value below 1 means our code
    // was the faster.
    return best / peerBest;
}

} // namespace importbench
