// Levelling benchmark:
//   (a) crossovers of 100 north-south lines and 10 east-west ties of 4,000
//       points each (tracks jittered by 5 m), over `gmt x2sys_cross`;
//   (b) system levelling (one constant per track) of 2,000 lines and 200
//       ties from about 4 x 10^5 crossings, over `gmt x2sys_solve -Cz -Ec`;
//   (c) the fourth-difference noise report over 10^7 samples, over the same
//       arithmetic in a plain loop.
// `--small` uses a tenth of the sizes, `--dir D` puts the temporary folder
// under D; parts named on the command line ("a", "b", "c") run alone. The
// last line printed is
//   crossovers_vs_x2sys=X levelling_vs_x2sys_solve=S noise_vs_loop=N
// ("unmeasured" for a part that failed or was not run; stderr says why).
#include "bench/bench_summary.h"
#include "bench/levelling_bench.h"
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
    std::unique_ptr<QTemporaryDir> dir = BenchStart(argc, argv, "levelling_bench", &small);
    if (!dir)
        return 1;
    const QString folder = dir->path();
    const auto wanted = [&](char part) { return BenchPartWanted(argc, argv, part); };
    const double crossovers = wanted('a') ? levelbench::CrossoversVsX2sysCross(folder, small) : -1.0;
    const double levelling = wanted('b') ? levelbench::LevellingVsX2sysSolve(folder, small) : -1.0;
    const double noise = wanted('c') ? levelbench::NoiseVsLoop(folder, small) : -1.0;
    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("crossovers_vs_x2sys", crossovers, 3, why('a'))
        .Add("levelling_vs_x2sys_solve", levelling, 3, why('b'))
        .Add("noise_vs_loop", noise, 3, why('c'))
        .Print();
    return 0;
}
