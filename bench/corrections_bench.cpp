// Corrections benchmark:
//   (a) the IGRF total field at 10^6 points (100-120 E, 20-40 N, 0-3 km,
//       dates 2020-2024) through the kernel, over `gmt mgd77magref`;
//   (b) the diurnal correction of a 10^7-sample survey against a base station
//       of 864,000 samples (10 days at 1 s) through the command path, over
//       `gmt sample1d -Fl` interpolating the base at the same times;
//   (c) normal gravity, free-air and Bouguer corrections of 10^6 stations
//       through the kernel, over the same formulas in a plain loop.
// `--small` uses a tenth of the sizes, `--dir D` puts the temporary folder
// under D; parts named on the command line ("a", "b", "c") run alone. The
// last line printed is
//   igrf_vs_mgd77magref=I diurnal_vs_sample1d=D reductions_vs_loop=R
// ("unmeasured" for a part that failed or was not run; stderr says why).
#include "bench/bench_summary.h"
#include "bench/corrections_bench.h"
#include "bench/linetools_bench_common.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    std::unique_ptr<QTemporaryDir> dir = BenchStart(argc, argv, "corrections_bench", &small);
    if (!dir)
        return 1;
    const QString folder = dir->path();
    const auto wanted = [&](char part) { return BenchPartWanted(argc, argv, part); };
    const double igrf = wanted('a') ? corrbench::IgrfVsMgd77magref(folder, small) : -1.0;
    const double diurnal = wanted('b') ? corrbench::DiurnalVsSample1d(folder, small) : -1.0;
    const double reductions = wanted('c') ? corrbench::ReductionsVsLoop(folder, small) : -1.0;
    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("igrf_vs_mgd77magref", igrf, 3, why('a'))
        .Add("diurnal_vs_sample1d", diurnal, 3, why('b'))
        .Add("reductions_vs_loop", reductions, 3, why('c'))
        .Print();
    return 0;
}
