// Grid benchmark. Reads a 4000 x 4000 Surfer 7 binary grid with our reader
// and with GDAL (into memory, in this process), and joins the contour and
// inverse-distance comparisons of the other parts. Each ratio is our time
// over the peer's, best of several runs on a warm file cache. The last line
// is the summary the tooling reads.
#include "bench/bench_summary.h"
#include "bench/grid_bench_parts.h"
#include "libs/raster/GridFile.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr int kRuns = 5;

// Appends the value's bytes in host order, without padding. Callers name the type, since its size
// is what fixes the field's width in the file.
template <typename T> void Put(QByteArray& b, T v)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof v);
    b.append(raw, sizeof raw);
}

bool WriteSurfer7(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray h;
    h.append("DSRB", 4);
    Put<int32_t>(h, 4);
    Put<int32_t>(h, 2);
    h.append("GRID", 4);
    // Each section is a tag, a byte count and that many bytes. Here the count is 72: two 4-byte
    // integers and eight doubles, 8 + 64.
    Put<int32_t>(h, 72);
    Put<int32_t>(h, kSide);  // rows
    Put<int32_t>(h, kSide);  // columns
    for (double v : {500000.0, 3200000.0, 25.0, 25.0, -500.0, 1500.0, 0.0, 1.70141e38})
        Put<double>(h, v);
    h.append("DATA", 4);
    // The product is 128,000,000 bytes. It is worked out in 64 bits because a side of 20,000 would
    // give 3,200,000,000, more than the 32-bit field holds; the cap then applies.
    Put<int32_t>(h, int32_t(std::min<int64_t>(int64_t(kSide) * kSide * 8, INT32_MAX)));
    if (f.write(h) != h.size())
        return false;
    std::vector<double> row(kSide);
    for (int r = 0; r < kSide; ++r) {
        // About one node in 1013 is blank, starting with row 0 at columns 0 and 1013. The blank
        // must equal the last double of the header, or readers take it for a height.
        for (int c = 0; c < kSide; ++c)
            row[size_t(c)] = ((r * 7 + c * 13) % 1013 == 0) ? 1.70141e38 : std::sin(r * 0.01) * 900.0 + c * 0.125;
        const qint64 bytes = qint64(row.size() * sizeof(double));
        if (f.write(reinterpret_cast<const char*>(row.data()), bytes) != bytes)
            return false;
    }
    return true;
}

// Runs the job kRuns times and returns the fastest, as disturbances only add time. The first run
// to return false ends it with -1, which callers must test for before dividing.
template <typename F> double BestSeconds(F&& run)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!run())
            return -1.0;
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// GDAL reading a square grid into a fresh buffer each run, as ours does
// (loading a grid includes getting the memory for it).
double GdalFreshReadSeconds(const QString& path, int side, std::vector<double>& theirs)
{
    return BestSeconds([&] {
        GDALDatasetH d = GDALOpen(path.toUtf8().constData(), GA_ReadOnly);
        if (!d)
            return false;
        // Made inside the timed job, so getting and zeroing the memory counts, as it does for the
        // grid that ReadVsGdal resets on each run.
        theirs = std::vector<double>(size_t(side) * side);
        const CPLErr e = GDALRasterIO(GDALGetRasterBand(d, 1), GF_Read, 0, 0, side, side, theirs.data(), side,
                                      side, GDT_Float64, 0, 0);
        GDALClose(d);
        return e == CE_None;
    });
}

double ReadVsGdal(const QString& path)
{
    zr::GridRaster ours;
    const double oursSeconds = BestSeconds([&] {
        ours = zr::GridRaster();
        return zr::ReadGridFile(path, ours).Ok();
    });
    std::vector<double> theirs;
    const double gdalSeconds = GdalFreshReadSeconds(path, kSide, theirs);
    // For information: GDAL into a buffer it has filled before.
    const double gdalWarmSeconds = BestSeconds([&] {
        // Reads into the vector sized by the fresh read just before, so it must run after it. A
        // failure here shows in the printed line but does not void the ratio.
        GDALDatasetH d = GDALOpen(path.toUtf8().constData(), GA_ReadOnly);
        if (!d)
            return false;
        const CPLErr e = GDALRasterIO(GDALGetRasterBand(d, 1), GF_Read, 0, 0, kSide, kSide, theirs.data(), kSide,
                                      kSide, GDT_Float64, 0, 0);
        GDALClose(d);
        return e == CE_None;
    });
    if (oursSeconds <= 0 || gdalSeconds <= 0)
        return -1.0;
    // Both must have read the same grid.
    size_t differ = 0;
    // Doubles are copied unrounded, so values must match exactly. Two blanks pass even if the
    // readers mark them with different large numbers; real heights here stay within 1,400, far
    // below 1e15. One differing node makes the result -1.
    for (size_t i = 0; i < theirs.size(); ++i) {
        const double a = ours.values[i];
        const double b = theirs[i];
        if (a != b && !(std::fabs(a) > 1e15 && std::fabs(b) > 1e15))
            ++differ;
    }
    std::printf("surfer7 %dx%d: ours %.3f s, gdal %.3f s (into a reused buffer %.3f s), differing nodes %zu\n",
                kSide, kSide, oursSeconds, gdalSeconds, gdalWarmSeconds, differ);
    return differ ? -1.0 : oursSeconds / gdalSeconds;
}

// For information: the text kind, 2000 x 2000 Surfer text grid.
void TextReadVsGdal(const QString& path)
{
    constexpr int side = 2000;
    {
        // The inner block closes the file, and so flushes it, before either reader opens it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        // 2000 nodes from 0 to 19990 lie 10 apart, since there are 1999 gaps.
        QByteArray text = "DSAA\n2000 2000\n0 19990\n0 19990\n-900 900\n";
        char number[32];
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                const int n = std::snprintf(number, sizeof number, c + 1 < side ? "%.10g " : "%.10g\n",
                                            std::sin(r * 0.01) * 900.0 + c * 0.001);
                text.append(number, n);
            }
        }
        if (f.write(text) != text.size())
            return;
    }
    zr::GridRaster ours;
    const double oursSeconds = BestSeconds([&] {
        ours = zr::GridRaster();
        return zr::ReadGridFile(path, ours).Ok();
    });
    std::vector<double> theirs;
    const double gdalSeconds = GdalFreshReadSeconds(path, side, theirs);
    std::printf("surfer text %dx%d: ours %.3f s, gdal %.3f s, ratio %.3f\n", side, side, oursSeconds, gdalSeconds,
                gdalSeconds > 0 ? oursSeconds / gdalSeconds : -1.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GDALAllRegister();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench7.grd"));
    // Stays -1 if the grid cannot be written; the other comparisons still run and the summary
    // still carries all three names.
    double r = -1.0;
    if (dir.isValid() && WriteSurfer7(path))
        r = ReadVsGdal(path);
    else
        std::printf("could not write the benchmark grid\n");
    if (dir.isValid())
        TextReadVsGdal(dir.filePath(QStringLiteral("bench_text.grd")));
    const double c = ContourVsGdal();
    const double i = IdwVsGdalGrid();
    BenchSummary().Add("read_vs_gdal", r, 3).Add("contour_vs_gdal", c, 3).Add("idw_vs_gdal_grid", i, 3).Print();
    return 0;
}
