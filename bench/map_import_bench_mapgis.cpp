// (b) The MapGIS text reader over a line file of 10^4 lines of 100 vertices
// (10^6 vertices), against reading the same file's lines and parsing two
// numbers a line with std::from_chars (the floor).
#include "bench/map_import_bench.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/model/import/MapGisText.h"

namespace importbench {

namespace {

using MapgisClock = std::chrono::steady_clock;

constexpr int kMapgisCurves = 10000;
constexpr int kMapgisVertices = 100;

double MapgisSecondsSince(MapgisClock::time_point t0)
{
    return std::chrono::duration<double>(MapgisClock::now() - t0).count();
}

bool MapgisWriteLineFile(const QString& path)
{
    QByteArray text;
    // Forty bytes a line is ample: a vertex such as "500000.000,3500000.000" with its line end
    // takes 24, so the text grows without being reallocated.
    text.reserve(40 * kMapgisCurves * (kMapgisVertices + 3));
    // The header's count is one above the 10000 records written below, while MapgisVsParse accepts
    // exactly 10000 curves from the reader.
    text += "WMAP9021\r\n" + QByteArray::number(kMapgisCurves + 1) + "\r\n";
    char buf[96];
    for (int c = 0; c < kMapgisCurves; ++c) {
        text += "0,0," + QByteArray::number(1 + c % 200) + ",0.5\r\n" + QByteArray::number(kMapgisVertices) + "\r\n";
        // Starts lie on a 100 x 100 grid: c = 205 gives column 5 and row 2, so x0 = 500187.5 and
        // y0 = 3500082.5.
        const double x0 = 500000.0 + 37.5 * (c % 100);
        const double y0 = 3500000.0 + 41.25 * (c / 100);
        for (int v = 0; v < kMapgisVertices; ++v) {
            const int n = std::snprintf(buf, sizeof buf, "%.3f,%.3f\r\n", x0 + 0.731 * v + 0.1 * std::sin(v * 0.3),
                                        y0 + 0.517 * v);
            text.append(buf, n);
        }
        text += "0\r\n";
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The floor: the file's lines, two numbers a line.
double MapgisParseFloor(const QString& path, double& checksum)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray bytes = f.readAll();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    double sum = 0.0;
    while (p < end) {
        // A last line without a newline ends at the end of the buffer, so memchr returning null is
        // not an error.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        double x = 0.0;
        double y = 0.0;
        // When no number can be read, from_chars leaves x at 0, so the "WMAP9021" line adds
        // nothing; a lone count such as "100" adds 100, as no comma follows it.
        const auto rx = std::from_chars(p, stop, x);
        if (rx.ptr < stop && *rx.ptr == ',')
            std::from_chars(rx.ptr + 1, stop, y);
        sum += x + y;
        p = nl ? nl + 1 : end;
    }
    // Handing the sum to the caller, which tests it, keeps the compiler from dropping the parsing
    // as unused work.
    checksum = sum;
    return 0.0;
}

} // namespace

double MapgisVsParse(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("mapgis_lines.wal"));
    if (!MapgisWriteLineFile(path)) {
        std::fprintf(stderr, "(b) cannot write %s\n", qPrintable(path));
        return -1.0;
    }
    zr::model::ZrBasemap map;
    map.SetScale(100.0, 100.0);
    // Built once ahead of the runs, so its construction is not in the reader's time.
    zr::mapimport::MapGisColours colours(QDir(folder).filePath(QStringLiteral("no_palette.ini")));

    double ours = 1e300;
    double floor = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = MapgisClock::now();
        std::unique_ptr<zr::model::CBaseGroup> layer = zr::mapimport::ReadWmapTextFile(map, path, &colours);
        // The clock is read while the layer is still alive, so destroying it is not counted. The
        // fastest of three runs stands for each side.
        ours = std::min(ours, MapgisSecondsSince(t0));
        if (!layer || layer->GetCurveCount() != kMapgisCurves) {
            std::fprintf(stderr, "(b) the reader made %d curves, not %d\n", layer ? layer->GetCurveCount() : -1,
                         kMapgisCurves);
            return -1.0;
        }
        // The layer is released and WaitForClearing called before t1 is taken, to keep the cost of
        // freeing 10^6 vertices out of the floor's time.
        layer.reset();
        zr::model::CBaseGroup::WaitForClearing();

        double checksum = 0.0;
        const auto t1 = MapgisClock::now();
        if (MapgisParseFloor(path, checksum) < 0) {
            std::fprintf(stderr, "(b) cannot read %s\n", qPrintable(path));
            return -1.0;
        }
        floor = std::min(floor, MapgisSecondsSince(t1));
        if (!std::isfinite(checksum))
            std::fprintf(stderr, "(b) checksum %g\n", checksum);
    }
    std::printf("(b) MapGIS line file of %d vertices: reader %.3f s, line parse %.3f s\n",
                kMapgisCurves * kMapgisVertices, ours, floor);
    // Reached only on success; a failed run returns earlier and leaves the input file in the
    // folder.
    QFile::remove(path);
    return floor > 0 ? ours / floor : -1.0;
}

} // namespace importbench
