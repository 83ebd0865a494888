// Geological models:
//  (a) computing a model of 3 series and 6 strata from 1,000 contacts and
//      100 dips (1,300 constraints) on 100 x 100 x 50 cells, interfaces
//      included, over scipy's RBFInterpolator (cubic kernel, degree 1)
//      fitted to 1,300 values and evaluated at the same cell centres;
//  (b) the first paint of a plan with 10^5 feature points and the lithology
//      raster over bare QPainter calls drawing the same from prepared arrays;
//  (c) "Save Model" of a 200 x 200 x 100 lithology block with its legend and
//      interfaces over fwrite + fsync of the same bytes, taking turns.
// Each side best of 3. Usage: geomodel_bench [a|b|c] (all without one).
// The last line reads
// "geomodel_vs_scipy_rbf=G plan_draw_vs_qpainter=P save_model_vs_fsync=S".
#include "bench/geomodel_plan_bench_paint.h"
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/kernel/GeoModelOutputs.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace zr::strata;

// Seconds from the clock's arbitrary origin, so only the difference of two calls means anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Five gently folded interfaces, 1,000 contacts and 100 dips over a 10 km
// square, 2 km deep: 3 series of 2 strata, the oldest stratum without a base.
constexpr double kSize = 10000, kDepth = 2000;
// Height of interface k, 300 m lower for each k. The folds add at most 60 m either way and the
// tilt up to 200 m, so neighbouring interfaces stay at least 180 m apart and never cross. All five
// lie between -1560 and -40 m, inside the box.
double Surface(int k, double x, double y)
{
    return -300.0 - 300.0 * k + 60.0 * std::sin(x / 1700.0 + k) * std::cos(y / 2300.0) + 0.02 * x;
}

// Builds the kernel's input and, if xyzv is given, the matching data for scipy as a flat run of x,
// y, z, value. The value is a scalar that equals k on interface k and grows downwards, which turns
// the layering into something an RBF can fit. The save benchmark passes null, as it has no peer of
// that kind.
GeoKernelInput BenchModel(int nx, int ny, int nz, int contacts, int dips, std::vector<double>* xyzv)
{
    GeoKernelInput in;
    in.box = {0, kSize, 0, kSize, -kDepth, 0};
    in.settings.nx = nx, in.settings.ny = ny, in.settings.nz = nz;
    // A fixed seed makes repeated runs solve the same model.
    std::mt19937_64 rng(5601);
    std::uniform_real_distribution<double> u(100, kSize - 100);
    const int interfaces = 5;
    for (int s = 0; s < 3; ++s) {
        KernelSeries series;
        series.name = QStringLiteral("S%1").arg(s + 1);
        // Only the middle series has onlap set.
        series.onlap = s == 1;
        for (int t = 0; t < 2; ++t) {
            KernelStratum st;
            st.name = QStringLiteral("L%1").arg(2 * s + t + 1);
            // Multiplying by 1 to 6 gives each stratum its own colour, and the largest, 0xC12180,
            // still fits in 24 bits.
            st.colour = 0x203040u * std::uint32_t(2 * s + t + 1);
            series.strata.push_back(st);
        }
        in.series.push_back(series);
    }
    for (int k = 0; k < interfaces; ++k) {
        // Two strata per series, so k = 3 goes to series 1, stratum 1. With k ending at 4, the
        // last stratum of series 2 receives no points and has no base.
        KernelStratum& st = in.series[std::size_t(k / 2)].strata[std::size_t(k % 2)];
        // Integer division: 1000 contacts give 200 per interface, 250 give 50. A count that is not
        // a multiple of 5 would lose the remainder.
        for (int p = 0; p < contacts / interfaces; ++p) {
            const double x = u(rng), y = u(rng), z = Surface(k, x, y);
            st.interfacePoints.push_back({x, y, z});
            if (xyzv)
                xyzv->insert(xyzv->end(), {x, y, z, double(k)});
        }
    }
    for (int d = 0; d < dips; ++d) {
        const int k = d % interfaces;
        const double x = u(rng), y = u(rng), z = Surface(k, x, y);
        const double e = 1e-3;
        // Slope by central differences over 1 mm each way, so the dips agree with the surface the
        // contacts were taken from.
        const double gx = (Surface(k, x + e, y) - Surface(k, x - e, y)) / (2 * e);
        const double gy = (Surface(k, x, y + e) - Surface(k, x, y - e)) / (2 * e);
        // Downhill is (-gx, -gy), and atan2 with east first gives the azimuth clockwise from
        // north. Adding 360 before fmod brings negative angles into 0..360. With gx = 0.02 and gy
        // = 0 the surface rises eastwards, so the direction is 270 and the dip about 1.15 degrees.
        const double dipDir = std::fmod(std::atan2(-gx, -gy) * 180 / M_PI + 360, 360);
        const double dip = std::atan(std::hypot(gx, gy)) * 180 / M_PI;
        in.series[std::size_t(k / 2)].strata[std::size_t(k % 2)].orientations.push_back({x, y, z, dipDir, dip, 0});
        // Interfaces are 300 m apart for one unit of value, hence off / 300. For k = 2, the point
        // 20 m above gets about 1.933 and the one 20 m below about 2.067.
        if (xyzv) // the peer gets a value above and below each dip instead
            for (const double off : {-20.0, 20.0})
                if (xyzv->size() / 4 < std::size_t(contacts + 3 * dips))
                    xyzv->insert(xyzv->end(), {x, y, z + off, double(k) - off / 300.0});
    }
    // 1000 contacts and 2 × 100 dip values make 1200, so 100 more are added here. They lie 150 m
    // below interface 2, halfway to the next, hence the value 2.5.
    if (xyzv) // pad to 1,300 values with points between the interfaces
        while (xyzv->size() / 4 < std::size_t(contacts + 3 * dips)) {
            const double x = u(rng), y = u(rng);
            xyzv->insert(xyzv->end(), {x, y, Surface(2, x, y) - 150.0, 2.5});
        }
    in.topography = [](double x, double y) { return -100.0 + 50.0 * std::sin(x / 3000.0) * std::cos(y / 2000.0); };
    return in;
}

// Times our solve, cells and interfaces together against scipy's fit and evaluation together, so
// both sides carry their full cost. The plan raster timing in between is printed but does not
// enter the ratio.
double ModelVsScipyRbf()
{
    std::vector<double> xyzv;
    const GeoKernelInput in = BenchModel(100, 100, 50, 1000, 100, &xyzv);
    double ours = 1e30;
    std::size_t faces = 0;
    for (int rep = 0; rep < 3; ++rep) {
        GeoModelResult r;
        QString error;
        const double t0 = Now();
        double firstStep = 0, cellsDone = 0;
        // Splits the run into phases from the progress calls: the first call marks the end of the
        // solve, step nz the end of the cells. The tests against 0 keep the first time seen, so
        // later calls cannot move it.
        const GeoProgress progress = [&](std::int64_t step, std::int64_t) {
            if (firstStep == 0)
                firstStep = Now();
            if (step == in.settings.nz && cellsDone == 0)
                cellsDone = Now();
            return true;
        };
        if (!ComputeGeoModel(in, r, &error, progress)) {
            std::fprintf(stderr, "(a) compute failed: %s\n", qPrintable(error));
            return -1;
        }
        const double t1 = Now();
        std::printf("(a) run %d: solve %.3f s, cells %.3f s, interfaces %.3f s\n", rep + 1, firstStep - t0,
                    cellsDone - firstStep, t1 - cellsDone);
        ours = std::min(ours, t1 - t0);
        // Reset per run, so the printed count is that of one model and not the sum of three. Three
        // vertices make a triangle.
        faces = 0;
        for (const auto& f : r.interfaces)
            faces += f.vertices.size() / 3;
    }
    {
        // A plan's lithology raster at screen resolution: 1000 x 600 pixels.
        GeoModelResult r;
        // The earlier results went out of scope with their loop, so the model is computed once
        // more, outside the timing below.
        ComputeGeoModel(in, r);
        std::vector<Point3d> pixels;
        pixels.reserve(600000);
        // Pixel centres on a horizontal plane at -900 m, row by row. In x they run from 5 m to
        // 9995 m in steps of 10 m.
        for (int j = 0; j < 600; ++j)
            for (int i = 0; i < 1000; ++i)
                pixels.push_back({(i + 0.5) * kSize / 1000, (j + 0.5) * kSize / 600, -900});
        std::vector<std::uint8_t> codes(pixels.size());
        double best = 1e30;
        for (int rep = 0; rep < 3; ++rep) {
            const double t0 = Now();
            r.ClassifyPoints(pixels.data(), pixels.size(), codes.data());
            best = std::min(best, Now() - t0);
        }
        std::printf("(a) plan raster of 1000 x 600 pixels classified in %.3f s\n", best);
    }
    QTemporaryDir dir;
    const std::size_t n = xyzv.size() / 4;
    // Splits the quadruples into one file per column: rbf_0 to rbf_2 hold the coordinates, rbf_3
    // the values. The script loads them under these same names.
    for (int c = 0; c < 4; ++c) {
        std::vector<double> col(n);
        for (std::size_t i = 0; i < n; ++i)
            col[i] = xyzv[4 * i + std::size_t(c)];
        const QString name = QStringLiteral("rbf_%1.npy").arg(c);
        if (!BenchWriteNpy(dir.filePath(name), "<f8", int64_t(n), reinterpret_cast<const char*>(col.data()),
                           int64_t(n * sizeof(double))))
            return -1;
    }
    // Each QString::arg fills all places with its number, so %2 serves both x and y and %3 appears
    // three times, while Python's '%d' and '%.6f' stay untouched. Cell centres are half a cell
    // inside the box: the lowest is at -2000 + 20 = -1980 m. The 100 x 100 x 50 grid must match
    // the BenchModel call above.
    const QString script =
        QStringLiteral("import numpy as np, time\n"
                       "from scipy.interpolate import RBFInterpolator\n"
                       "d=r'%1/'\n"
                       "c=[np.load(d+'rbf_%d.npy'%i) for i in range(4)]\n"
                       "p=np.column_stack(c[:3]); v=c[3]\n"
                       "nx,ny,nz=100,100,50\n"
                       "cx=(np.arange(nx)+0.5)*%2/nx; cy=(np.arange(ny)+0.5)*%2/ny; cz=-%3+(np.arange(nz)+0.5)*%3/nz\n"
                       "Z,Y,X=np.meshgrid(cz,cy,cx,indexing='ij')\n"
                       "q=np.column_stack((X.ravel(),Y.ravel(),Z.ravel()))\n"
                       "best=1e30\n"
                       "for rep in range(3):\n"
                       "    t0=time.perf_counter()\n"
                       "    f=RBFInterpolator(p,v,kernel='cubic',degree=1)\n"
                       "    out=f(q)\n"
                       "    best=min(best,time.perf_counter()-t0)\n"
                       "print('seconds=%.6f'%best)\n")
            .arg(QDir(dir.path()).absolutePath())
            .arg(kSize)
            .arg(kDepth);
    const double theirs = RunPythonSeconds(script, {QStringLiteral("scipy")});
    std::printf("(a) model of %zu constraints on 500,000 cells (%zu interface triangles): ours %.3f s, scipy RBF %.3f s\n",
                n, faces, ours, theirs);
    return theirs > 0 ? ours / theirs : -1;
}

// (b) The plan view's first paint (bench/geomodel_plan_bench_paint.h).
double PlanDrawVsQPainter() { return geomodel_plan_bench::PlanDrawVsBareQPainter(); }

// Writes the bytes with fwrite and fsync; seconds, or -1.
double FsyncWrite(const QString& path, const QByteArray& bytes)
{
    // Started before fopen and read after fclose, so creating and closing the file count as part
    // of the write.
    const double t0 = Now();
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return -1;
    // The order matters: fflush hands the stdio buffer to the kernel, and fsync can only force out
    // what the kernel already has. Any step that fails makes the result -1.
    const bool ok = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f) == std::size_t(bytes.size()) &&
                    std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    std::fclose(f);
    return ok ? Now() - t0 : -1;
}

// Saves the computed model once, reads the three files back, and then times further saves against
// FsyncWrite on those very bytes. Both sides thus write equal amounts in the same temporary
// folder.
double SaveModelVsFsync()
{
    // A lighter model: the save is measured, not the compute.
    const GeoKernelInput in = BenchModel(200, 200, 100, 250, 25, nullptr);
    GeoModelResult r;
    QString error;
    if (!ComputeGeoModel(in, r, &error)) {
        std::fprintf(stderr, "(c) compute failed: %s\n", qPrintable(error));
        return -1;
    }
    QTemporaryDir dir;
    const QString block = dir.filePath(QStringLiteral("m.zrGmod")), lith = dir.filePath(QStringLiteral("m.lith")),
                  face = dir.filePath(QStringLiteral("m.zrface"));
    // Writes to the same three paths on each call, so later calls replace existing files. The
    // failure value is written -1.0 because all returns of the lambda must deduce to double.
    const auto save = [&]() {
        const double t0 = Now();
        if (!WriteLithologyBlock(r, block))
            return -1.0;
        const double t1 = Now();
        if (!WriteLithologyLegend(r, lith))
            return -1.0;
        const double t2 = Now();
        if (!WriteModelInterfaces(r, face))
            return -1.0;
        const double t3 = Now();
        std::printf("(c) block %.1f ms, legend %.1f ms, interfaces %.1f ms\n", (t1 - t0) * 1e3, (t2 - t1) * 1e3,
                    (t3 - t2) * 1e3);
        return t3 - t0;
    };
    // This first save is left out of the minimum. It supplies the files whose contents the plain
    // writes copy.
    if (save() < 0)
        return -1;
    QByteArray bytes[3];
    const QString paths[3] = {block, lith, face};
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        QFile f(paths[i]);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        bytes[i] = f.readAll();
        total += bytes[i].size();
    }
    double ours = 1e30, theirs = 1e30;
    // Alternating the two sides within a round exposes both to similar disk conditions. A failure
    // on either side ends the part, so the minima come from complete rounds.
    for (int rep = 0; rep < 3; ++rep) {
        const double s = save();
        double plain = 0;
        for (int i = 0; i < 3; ++i) {
            const double t = FsyncWrite(dir.filePath(QStringLiteral("plain%1").arg(i)), bytes[i]);
            if (t < 0 || s < 0)
                return -1;
            plain += t;
        }
        ours = std::min(ours, s);
        theirs = std::min(theirs, plain);
    }
    std::printf("(c) save model: %.1f MB in 3 files, ours %.1f ms, fwrite+fsync %.1f ms\n", double(total) / 1e6,
                ours * 1e3, theirs * 1e3);
    // Above 1 means our save took longer than the plain writes.
    return ours / theirs;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Only the first argument counts and it must match exactly. Anything other than a, b or c runs
    // no part and prints -1.000 three times.
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool all = mode.empty();
    const double g = (all || mode == "a") ? ModelVsScipyRbf() : -1;
    const double p = (all || mode == "b") ? PlanDrawVsQPainter() : -1;
    const double s = (all || mode == "c") ? SaveModelVsFsync() : -1;
    // A skipped part and a failed one both print as -1.000. Failures of the computation also leave
    // a message on stderr, while the exit code is 0 either way.
    std::printf("geomodel_vs_scipy_rbf=%.3f plan_draw_vs_qpainter=%.3f save_model_vs_fsync=%.3f\n", g, p, s);
    return 0;
}
