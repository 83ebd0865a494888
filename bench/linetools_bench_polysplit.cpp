// Split by Polygon ("Internal", "Split", "Not Retain") of the benchmark line
// (X = "C1", Y = "C2") by 20 polygons of 5,000 vertices, against shapely's
// vectorized.contains of the same points in the same polygons. The polygons
// are written as a ".ply" file that both sides read; our time covers the
// whole tool run (checkpoint, reading the file, the work, the end of the
// run: the polygon tests, ~55,000 new lines written to the journal, the raw
// line deleted), theirs only the containment tests after loading. The points
// are the harness's random values, so nearly every point inside starts a run
// of its own: the database writes, not the tests, dominate our time (the
// tests alone are printed as well).
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "database/tools/PolygonSet.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

double PolySplitVsShapely(const LineToolsBenchData& data)
{
    const QString plyPath = QDir(data.folder).filePath(QStringLiteral("polysplit.ply"));
    if (!BenchWriteBlockPolygons(plyPath))
        return -1.0;
    constexpr int kRuns = 3;
    double ours = 1e300;
    long long kept = -1;
    int lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QString path = QDir(data.folder).filePath(QStringLiteral("polysplit%1.zdb").arg(run));
        std::unique_ptr<ZrDataBase> db = MakeLineToolsDatabase(data, path);
        if (!db)
            return -1.0;
        const auto t0 = std::chrono::steady_clock::now();
        {
            zrtool::ZrToolRun toolRun(*db);
            PolygonSet polygons;
            if (!polygons.Read(plyPath))
                return -1.0;
            DatabaseProcessor processor(db.get());
            if (processor.SplitByPolygon(0, 1, zrtool::kCurrentLine, 1, 0, 0, polygons) != 1)
                return -1.0;
            toolRun.Commit();
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // The located points kept: those inside a polygon.
        kept = 0;
        lines = db->GetLineCount();
        for (int l = 0; l < lines; ++l) {
            const std::vector<double> x = db->GetLine(l)->GetChannel(0)->GetChannelValues();
            const std::vector<double> y = db->GetLine(l)->GetChannel(1)->GetChannelValues();
            for (size_t p = 0; p < x.size() && p < y.size(); ++p)
                kept += x[p] != ZR_NULL_VALUE && y[p] != ZR_NULL_VALUE;
        }
    }
    // For the record: the containment tests alone, as the peer measures them.
    double testsOnly = 1e300;
    long long inside = 0;
    {
        PolygonSet polygons;
        if (!polygons.Read(plyPath))
            return -1.0;
        for (int run = 0; run < kRuns; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            inside = 0;
            const std::vector<double>& x = data.numeric[0];
            const std::vector<double>& y = data.numeric[1];
            for (size_t p = 0; p < x.size(); ++p)
                inside += x[p] != ZR_NULL_VALUE && y[p] != ZR_NULL_VALUE && polygons.ContainsAny(x[p], y[p]);
            const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
            testsOnly = std::min(testsOnly, d.count());
        }
    }
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "from shapely.geometry import Polygon\n"
        "import shapely.vectorized as sv\n"
        "rings, ring = [], None\n"
        "for line in open('polysplit.ply'):\n"
        "    w = line.split()\n"
        "    if not w: continue\n"
        "    if w[0] == 'poly':\n"
        "        ring = []; rings.append(ring)\n"
        "    else:\n"
        "        ring.append((float(w[0]), float(w[1])))\n"
        "polys = [Polygon(r) for r in rings]\n"
        "x = np.load('c0.npy'); y = np.load('c1.npy')\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    inside = np.zeros(x.shape, dtype=bool)\n"
        "    for p in polys:\n"
        "        inside |= sv.contains(p, x, y)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "open('polysplit_count.txt', 'w').write('%d' % int(inside.sum()))\n"
        "print('seconds=%.6f' % best)\n"));
    QFile count(QDir(data.folder).filePath(QStringLiteral("polysplit_count.txt")));
    const long long theirCount = count.open(QIODevice::ReadOnly) ? count.readAll().trimmed().toLongLong() : -1;
    std::printf("polysplit: ours %.3f s (%d new lines, %lld points inside), shapely %.3f s (%lld points inside); "
                "our containment tests alone %.3f s (%lld inside)\n",
                ours, lines, kept, theirs, theirCount, testsOnly, inside);
    if (theirCount >= 0 && theirCount != kept)
        std::fprintf(stderr, "polysplit: the two sides disagree on the points inside\n");
    return theirs > 0 ? ours / theirs : -1.0;
}
