// Apply Polygon File to Mask Data Column ("Inside") over 10^6 located points
// (one line of the benchmark's random values in [-5000, 5000]^2, 1% nulls)
// with 20 polygons of 5,000 vertices (survey-block outlines, as in the
// line-tools benchmark's polygon split), against shapely's
// vectorized.contains of the same points in the same polygons. Our time
// covers the tool run through its work method: checkpoint, reading and
// indexing the polygon file, the masking, the end of the run. Shapely's
// covers only the containment tests after loading.
#include "bench/linetools_bench_common.h"
#include "bench/stats_bench_parts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {

bool WritePolymaskBenchRaw(const QString& path, const std::vector<double>& v)
{
    QFile f(path);
    const qint64 bytes = qint64(v.size() * sizeof(double));
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(v.data()), bytes) == bytes;
}

// A saved database with one selected line: X, Y and the mask column Mag.
std::unique_ptr<ZrDataBase> MakePolymaskBenchDatabase(const QString& path, const std::vector<double>& x,
                                                      const std::vector<double>& y)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->SetCreateDateTime();
    const int cx = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int cm = db->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    const int n = int(x.size());
    const int l = db->AddLine(n, QStringLiteral("Line"), QStringLiteral("1"));
    ZrLine* line = l >= 0 ? db->GetLine(l) : nullptr;
    if (!line)
        return nullptr;
    std::vector<double> mag(x.size());
    for (size_t i = 0; i < mag.size(); ++i)
        mag[i] = 50000.0 + double(i % 1000);
    if (!line->GetChannel(cx)->SetChannelData(x.data(), n) || !line->GetChannel(cy)->SetChannelData(y.data(), n)
        || !line->GetChannel(cm)->SetChannelData(mag.data(), n))
        return nullptr;
    db->SelectLine(l, true);
    db->SetXIndex(cx);
    db->SetYIndex(cy);
    db->SetIndex(0);
    if (!db->SaveFile())
        return nullptr;
    return db;
}

} // namespace

double PolymaskVsShapely()
{
    const QDir folder(StatsBenchFolder());
    const int points = StatsBenchSmall() ? 100000 : 1000000;
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> value(-5000.0, 5000.0);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<double> x(static_cast<size_t>(points)), y(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        x[size_t(i)] = percent(rng) == 0 ? ZR_NULL_VALUE : value(rng);
        y[size_t(i)] = percent(rng) == 0 ? ZR_NULL_VALUE : value(rng);
    }
    const QString plyPath = folder.filePath(QStringLiteral("polymask.ply"));
    if (!BenchWriteBlockPolygons(plyPath) || !WritePolymaskBenchRaw(folder.filePath(QStringLiteral("polymask_x.f8")), x)
        || !WritePolymaskBenchRaw(folder.filePath(QStringLiteral("polymask_y.f8")), y))
        return -1.0;

    constexpr int kRuns = 3;
    double ours = 1e300;
    long long blanked = -1;
    for (int run = 0; run < kRuns; ++run) {
        const QString path = folder.filePath(QStringLiteral("polymask%1.zdb").arg(run));
        std::unique_ptr<ZrDataBase> db = MakePolymaskBenchDatabase(path, x, y);
        if (!db)
            return -1.0;
        const auto t0 = std::chrono::steady_clock::now();
        {
            zrtool::ZrToolRun toolRun(*db);
            DatabaseProcessor processor(db.get());
            if (processor.MaskChannelByPolygon(0, 1, 2, plyPath, 1) != 1)
                return -1.0;
            toolRun.Commit();
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // Blanked: the points with both coordinates inside a polygon.
        const std::vector<double> mag = db->GetLine(0)->GetChannel(2)->GetChannelValues();
        blanked = 0;
        for (size_t i = 0; i < mag.size(); ++i)
            blanked += mag[i] == ZR_NULL_VALUE && x[i] != ZR_NULL_VALUE && y[i] != ZR_NULL_VALUE;
    }
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "from shapely.geometry import Polygon\n"
        "import shapely.vectorized as sv\n"
        "rings, ring = [], None\n"
        "for line in open('polymask.ply'):\n"
        "    w = line.split()\n"
        "    if not w: continue\n"
        "    if w[0] == 'poly':\n"
        "        ring = []; rings.append(ring)\n"
        "    else:\n"
        "        ring.append((float(w[0]), float(w[1])))\n"
        "polys = [Polygon(r) for r in rings]\n"
        "x = np.fromfile('polymask_x.f8', dtype='<f8'); y = np.fromfile('polymask_y.f8', dtype='<f8')\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    inside = np.zeros(x.shape, dtype=bool)\n"
        "    for p in polys:\n"
        "        inside |= sv.contains(p, x, y)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "open('polymask_count.txt', 'w').write('%d' % int(inside.sum()))\n"
        "print('seconds=%.6f' % best)\n"));
    QFile count(folder.filePath(QStringLiteral("polymask_count.txt")));
    const long long theirCount = count.open(QIODevice::ReadOnly) ? count.readAll().trimmed().toLongLong() : -1;
    std::printf("polymask: %d points, ours %.3f s (%lld blanked inside), shapely %.3f s (%lld inside)\n", points,
                ours, blanked, theirs, theirCount);
    // Shapely leaves the boundary out, ours counts it in: with random
    // coordinates no point lies on an edge, so the counts agree.
    if (theirCount >= 0 && theirCount != blanked)
        std::fprintf(stderr, "polymask: the two sides disagree on the points inside\n");
    return theirs > 0 ? ours / theirs : -1.0;
}
