// Editing a geological model's section with 10^5 feature points:
//  (a) selecting by a 1,000-vertex polygon through FindMultiPoint, best of
//      3, over shapely's vectorized.contains of the same points and polygon
//      (timed in Python after loading);
//  (b) one click hit test (FindSinglePoint) averaged over 10^4 clicks.
// The layer's hit index is built before timing, as a view builds it at its
// first paint or click; its build time is printed too.
// The last line reads "polygon_select_vs_shapely=P click_pick_us=C".
#include "bench/linetools_bench_parts.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace zr::strata;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kLength = 10000, kDepth = 2000;

class BenchModel : public ZrGeoModelBase {
public:
    BenchModel()
    {
        Set3DBox({0, kLength, 0, kLength, -kDepth, 0});
        SetStratigraphy({{QStringLiteral("S")}},
                        {{kStrataKindStratum, QStringLiteral("A"), QStringLiteral("S"), false, 0xFF},
                         {kStrataKindStratum, QStringLiteral("B"), QStringLiteral("S"), false, 0xFF00}});
    }
};

// Writes the doubles as bare host-order bytes with no header. The script reads them as '<f8', so
// the two agree on a little-endian machine. False means a failed open or a short write; the file
// closes on return, before Python starts.
bool WriteRaw(const QString& path, const std::vector<double>& v)
{
    QFile f(path);
    const qint64 bytes = qint64(v.size() * sizeof(double));
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(v.data()), bytes) == bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so the variable must be
    // set before that line. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchModel model;
    // A section running east along y = 5000: chainage is x.
    C2DGMLayer* sec = model.AddSection(QStringLiteral("Bench"), {{0, kLength / 2}, {kLength, kLength / 2}});
    sec->FitToClient(QRect(0, 0, 1600, 1000));

    // 10^5 feature points: 1,000 lines of 100 points, two strata.
    std::mt19937_64 rng(5701);
    // The fixed seed repeats the same data on each run with the same standard library. The clicks
    // further down draw from the same generator, so changing the number of points changes them
    // too.
    std::uniform_real_distribution<double> ux(0, kLength), uz(-kDepth, 0);
    std::vector<double> xs, zs;
    for (int l = 0; l < 1000; ++l) {
        // Even lines go to A and odd ones to B, 50,000 points each. The reference is fetched anew
        // on each pass because the next emplace_back on the same vector may move its elements.
        auto& line = sec->strataData[l % 2 ? QStringLiteral("B") : QStringLiteral("A")].featureLines.emplace_back();
        for (int i = 0; i < 100; ++i) {
            const Point3d p{ux(rng), kLength / 2, uz(rng)};
            line.push_back(p);
            xs.push_back(p.x);
            zs.push_back(p.z);
        }
    }
    // The lines were pushed straight into strataData, so the layer is told once, after the last of
    // them and before the first search.
    sec->DataChanged();

    // A 1,000-vertex star around the middle of the section.
    std::vector<Point3d> polygon;
    std::vector<double> px, pz;
    for (int i = 0; i < 1000; ++i) {
        const double a = i * 2 * 3.14159265358979323846 / 1000;
        // The radius swings between 0.25 and 0.95 of the half extents, seven times round, so the
        // star stays inside the section and, having one radius per angle, does not cross itself.
        // At i = 0 the angle is 0 and r is 0.6, which gives x = 5000 + 0.6 * 5000 = 8000 and z =
        // -1000.
        const double r = 0.6 + 0.35 * std::sin(7 * a);
        const double x = kLength / 2 + r * kLength / 2 * std::cos(a);
        const double z = -kDepth / 2 + r * kDepth / 2 * std::sin(a);
        polygon.push_back({x, kLength / 2, z});
        px.push_back(x);
        pz.push_back(z);
    }

    std::vector<SingleFeature> features;
    std::vector<SingleOccurrence> occurrences;
    double t = Now();
    sec->FindSinglePoint(QPoint(-100, -100), features, occurrences); // builds the index
    const double build = Now() - t;
    double ours = 1e300;
    for (int run = 0; run < 3; ++run) {
        t = Now();
        sec->FindMultiPoint(polygon, features, occurrences);
        ours = std::min(ours, Now() - t);
    }
    // Taken before the clicks reuse the vector. The same vector went through three runs, so the
    // count is right only if each call replaces its contents.
    const long long ourCount = (long long)features.size();

    QTemporaryDir dir;
    // -1 marks a side that was not measured; it passes through to the ratio and skips the
    // comparison of counts.
    double theirs = -1;
    long long theirCount = -1;
    if (dir.isValid() && WriteRaw(dir.filePath(QStringLiteral("x.f8")), xs)
        && WriteRaw(dir.filePath(QStringLiteral("z.f8")), zs) && WriteRaw(dir.filePath(QStringLiteral("px.f8")), px)
        && WriteRaw(dir.filePath(QStringLiteral("pz.f8")), pz)) {
        const QString d = dir.path() + QLatin1Char('/');
        // QString::arg replaces numbered markers such as %1, so the '%d' and '%.6f' meant for
        // Python survive it. Building the polygon stays outside the timed part.
        theirs = RunPythonSeconds(QStringLiteral("import numpy as np, time\n"
                                                 "from shapely.geometry import Polygon\n"
                                                 "import shapely.vectorized as sv\n"
                                                 "d = '%1'\n"
                                                 "x = np.fromfile(d + 'x.f8', dtype='<f8')\n"
                                                 "z = np.fromfile(d + 'z.f8', dtype='<f8')\n"
                                                 "poly = Polygon(list(zip(np.fromfile(d + 'px.f8', dtype='<f8'),"
                                                 " np.fromfile(d + 'pz.f8', dtype='<f8'))))\n"
                                                 "best = 1e300\n"
                                                 "for _ in range(3):\n"
                                                 "    t = time.perf_counter()\n"
                                                 "    inside = sv.contains(poly, x, z)\n"
                                                 "    best = min(best, time.perf_counter() - t)\n"
                                                 "open(d + 'count.txt', 'w').write('%d' % int(inside.sum()))\n"
                                                 "print('seconds=%.6f' % best)\n")
                                      .arg(d),
                                  {QStringLiteral("shapely")});
        QFile count(dir.filePath(QStringLiteral("count.txt")));
        if (count.open(QIODevice::ReadOnly))
            theirCount = count.readAll().trimmed().toLongLong();
    }
    std::printf("polygon select: %zu points, index build %.3f ms, ours %.3f ms (%lld inside), shapely %.3f ms "
                "(%lld inside)\n",
                xs.size(), build * 1e3, ours * 1e3, ourCount, theirs * 1e3, theirCount);
    // Random points lie on no edge, where the two rules differ.
    if (theirCount >= 0 && theirCount != ourCount)
        std::fprintf(stderr, "polygon select: the two sides disagree on the points inside\n");

    // Clicks anywhere over the section's extent.
    const QRect extent = sec->GetClientExtent();
    // Both ends of the distribution are inclusive and QRect::right() is the last column inside the
    // rectangle, so edge pixels are clicked too. The extent must not be empty, as the low bound
    // may not exceed the high one.
    std::uniform_int_distribution<int> cx(extent.left(), extent.right()), cy(extent.top(), extent.bottom());
    std::vector<QPoint> clicks(10000);
    for (QPoint& c : clicks)
        c = QPoint(cx(rng), cy(rng));
    int hits = 0;
    t = Now();
    for (const QPoint& c : clicks)
        hits += sec->FindSinglePoint(c, features, occurrences) ? 1 : 0;
    // Total seconds over clicks, in microseconds: 0.05 s for 10,000 clicks is 5 us.
    const double clickUs = (Now() - t) / double(clicks.size()) * 1e6;
    std::printf("click pick: %zu clicks, %d hits, %.3f us each\n", clicks.size(), hits, clickUs);

    const double ratio = theirs > 0 ? ours / theirs : -1;
    std::printf("polygon_select_vs_shapely=%.3f click_pick_us=%.3f\n", ratio, clickUs);
    // The exit code is 0 even when shapely was not timed or the counts disagree, so a caller has
    // to read the output.
    return 0;
}
