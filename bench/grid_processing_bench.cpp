// Grid-processing benchmark:
//   (a) "Continuation" upward by 100 m over 500 lines × 20,000 samples through
//       the command path, over the FFT floor of the same padded lengths;
//   (b) the vertical derivative of a 4000 × 4000 grid, over `gmt grdfft -D`;
//   (c) Euler deconvolution of a 2000 × 2000 grid with 10 × 10 windows, over
//       forming the windows' sums alone;
//   (d) terrain correction of 100 stations on a 501 × 501 DEM, over
//       `gmt grdgravmag3d`.
// `--small` uses a tenth of the sizes, `--dir D` puts the temporary folder
// under D; parts named on the command line ("a" … "d") run alone. The last
// line printed is
//   continuation_vs_fft_floor=C derivative_vs_grdfft=G euler_vs_floor=E terrain_vs_grdgravmag3d=T
// ("unmeasured" for a part that failed or was not run; stderr says why).
#include "bench/bench_summary.h"
#include "bench/grid_processing_bench.h"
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
    std::unique_ptr<QTemporaryDir> dir = BenchStart(argc, argv, "grid_processing_bench", &small);
    if (!dir)
        return 1;
    const QString folder = dir->path();
    const auto wanted = [&](char part) { return BenchPartWanted(argc, argv, part); };
    const double continuation = wanted('a') ? gridbench::ContinuationVsFftFloor(folder, small) : -1.0;
    const double derivative = wanted('b') ? gridbench::DerivativeVsGrdfft(folder, small) : -1.0;
    const double euler = wanted('c') ? gridbench::EulerVsFloor(folder, small) : -1.0;
    const double terrain = wanted('d') ? gridbench::TerrainVsGrdgravmag3d(folder, small) : -1.0;
    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("continuation_vs_fft_floor", continuation, 3, why('a'))
        .Add("derivative_vs_grdfft", derivative, 3, why('b'))
        .Add("euler_vs_floor", euler, 3, why('c'))
        .Add("terrain_vs_grdgravmag3d", terrain, 3, why('d'))
        .Print();
    return 0;
}
