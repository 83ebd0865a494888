// Extract Data Column by Coordinate Column with a search range, over the
// active and reference surveys, against scipy's cKDTree (tree build and
// query within the range, timed inside Python after loading).
#include <QString>

#include <chrono>
#include <cstdio>

#include "bench/dbutil_bench_parts.h"
#include "database/tools/utilities/xy/ZrXyExtract.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {
// Lines are 100 m apart and the reference lies 50 m off: most points find a
// reference point within 60 m, some not.
constexpr double kXyBenchRange = 60.0;
} // namespace

double XyVsScipy()
{
    DbUtilBenchSurvey survey;
    if (!MakeDbUtilBenchSurvey(QStringLiteral("xy"), survey))
        return -1.0;
    survey.active->SetXIndex(0);
    survey.active->SetYIndex(1);
    survey.active->SetCheckpoint();
    zrtool::ZrXyExtractParams params;
    params.xColumn = 0;
    params.yColumn = 1;
    params.valueColumn = 5; // Mag
    params.range = kXyBenchRange;
    const auto start = std::chrono::steady_clock::now();
    const int out = zrtool::ExtractByCoordinates(*survey.active, *survey.reference, params);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out < 0)
        return -1.0;
    long long found = 0;
    for (int l = 0; l < survey.active->GetLineCount(); ++l)
        for (double v : survey.active->GetLine(l)->GetChannel(out)->GetChannelValues())
            found += v != ZR_NULL_VALUE;

    const QString script = QStringLiteral(
        "import numpy as np, time\n"
        "from scipy.spatial import cKDTree\n"
        "ax=np.load('xy_a_x.npy'); ay=np.load('xy_a_y.npy')\n"
        "rx=np.load('xy_r_x.npy'); ry=np.load('xy_r_y.npy'); rm=np.load('xy_r_mag.npy')\n"
        "t=time.perf_counter()\n"
        "tree=cKDTree(np.column_stack((rx,ry)))\n"
        "d,i=tree.query(np.column_stack((ax,ay)),distance_upper_bound=%1)\n"
        "ok=i<len(rm)\n"
        "out=np.full(len(ax),4294967295.0); out[ok]=rm[i[ok]]\n"
        "s=time.perf_counter()-t\n"
        "print('found=%d'%int(ok.sum()))\n"
        "print('seconds=%.6f'%s)\n")
                               .arg(kXyBenchRange);
    const double peer = RunPythonSeconds(script);
    std::printf("xy: ours %.3f s (%lld of %zu points found), cKDTree %.3f s\n", ours, found,
                survey.activeValues.x.size(), peer);
    survey.active->ResumeDB();
    return peer > 0 ? ours / peer : -1.0;
}
