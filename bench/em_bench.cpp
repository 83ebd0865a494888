// MT modelling benchmark. (a) The 1-D MT forward response of 10^4 stations ×
// 40 frequencies × 30 layers through the kernel (stations in parallel, as a
// run over a line does it) against the same recursion vectorised in numpy on
// the same models (timed inside Python after loading; best of 3 on both
// sides). (b) The Occam inversion of 100 soundings of 40 frequencies (ρa and
// φ, 30 layers), in ms per sounding on one thread. `--small` uses a tenth of
// the stations in (a), `--dir D` puts the temporary folder under D, a part
// letter runs only that part. The last line printed is
//   mt1d_vs_numpy=F occam_mt_ms=M
// ("unmeasured" for a part that is missing or failed, with the reason on
// stderr).
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"

#include "libs/processing/Parallel.h"
#include "libs/processing/em/MtModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Must stay above 1, because the frequency grid divides by this count minus one. It is also the
// length of a station's row in the response arrays and of the spans handed to the kernel.
constexpr int kEmBenchFrequencies = 40;
constexpr int kEmBenchLayers = 30;

// Frequencies evenly spaced in logarithm over six decades: i = 0 gives 1e-3 Hz, i = 39 gives 1e-3
// × 1e6 = 1000 Hz, and neighbours differ by a factor of 10^(6/39), about 1.43. Both parts use this
// grid.
std::vector<double> EmBenchFrequencies()
{
    std::vector<double> f(kEmBenchFrequencies);
    for (int i = 0; i < kEmBenchFrequencies; ++i)
        f[static_cast<std::size_t>(i)] = 1e-3 * std::pow(1e6, static_cast<double>(i) / (kEmBenchFrequencies - 1));
    return f;
}

// Dumps the doubles in the machine's byte order with no header. The Python script reads them back
// as '<f8', so the host has to be little-endian, and array shapes must be known on both sides. A
// short write counts as failure.
bool EmBenchWrite(const QString& path, const std::vector<double>& values)
{
    QFile file(path);
    const auto bytes = static_cast<qint64>(values.size() * sizeof(double));
    return file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char*>(values.data()), bytes) == bytes;
}

// The steady clock cannot jump when the system time is adjusted, so a difference is always a true
// duration.
double EmBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Part (a): our time over numpy's.
double ForwardVsNumpy(const QDir& folder, bool small)
{
    const int stations = small ? 1000 : 10000;
    const std::vector<double> f = EmBenchFrequencies();
    // The fixed seed gives the same models on each run, so timings from different runs stay
    // comparable.
    std::mt19937_64 random(60);
    // Resistivity is drawn uniformly in its logarithm, from 1 to about 3162 Ωm. The jitter varies
    // a thickness by up to 30 % either way.
    std::uniform_real_distribution<double> logRho(0.0, 3.5), jitter(0.7, 1.3);
    std::vector<double> rho(static_cast<std::size_t>(stations) * kEmBenchLayers);
    // The deepest layer is a half-space without a thickness, so a station has 29 values here
    // against 30 in rho. The two arrays therefore need different strides.
    std::vector<double> thick(static_cast<std::size_t>(stations) * (kEmBenchLayers - 1));
    for (int s = 0; s < stations; ++s) {
        for (int j = 0; j < kEmBenchLayers; ++j)
            rho[static_cast<std::size_t>(s) * kEmBenchLayers + j] = std::pow(10.0, logRho(random));
        // Layers grow by 1.3 per step before the jitter: 10 m for j = 0, about 15.5 km for j = 28.
        for (int j = 0; j + 1 < kEmBenchLayers; ++j)
            thick[static_cast<std::size_t>(s) * (kEmBenchLayers - 1) + j] = 10.0 * std::pow(1.3, j) * jitter(random);
    }
    // The script opens these files by bare name, so Python has to run with this folder as its
    // working directory.
    if (!EmBenchWrite(folder.filePath(QStringLiteral("em_rho.f8")), rho)
        || !EmBenchWrite(folder.filePath(QStringLiteral("em_thick.f8")), thick)
        || !EmBenchWrite(folder.filePath(QStringLiteral("em_freq.f8")), f)) {
        std::fprintf(stderr, "em_bench: cannot write the models\n");
        return -1.0;
    }

    // One row of 40 values per station. A parallel iteration writes to its own row alone, so the
    // threads need no lock.
    std::vector<double> rhoa(static_cast<std::size_t>(stations) * kEmBenchFrequencies);
    std::vector<double> phase(rhoa.size());
    double ours = 1e300, oneThread = 0.0;
    // Three timed runs on every hardware thread, then one on one thread (printed only).
    for (int repeat = 0; repeat < 4; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        // Copying a station's layers into its model happens inside the timed region and so counts
        // towards our time.
        zr::proc::ParallelFor(stations, repeat < 3 ? 0 : 1, {}, [&](std::int64_t s) {
            zr::proc::em::LayeredModel model;
            // Start offsets in the flat arrays: for station 2, r0 = 60, t0 = 58 and o = 80.
            const auto r0 = static_cast<std::size_t>(s) * kEmBenchLayers;
            const auto t0 = static_cast<std::size_t>(s) * (kEmBenchLayers - 1);
            model.resistivity.assign(rho.begin() + static_cast<std::ptrdiff_t>(r0),
                                     rho.begin() + static_cast<std::ptrdiff_t>(r0 + kEmBenchLayers));
            model.thickness.assign(thick.begin() + static_cast<std::ptrdiff_t>(t0),
                                   thick.begin() + static_cast<std::ptrdiff_t>(t0 + kEmBenchLayers - 1));
            const auto o = static_cast<std::size_t>(s) * kEmBenchFrequencies;
            zr::proc::em::MtForward1D(model, f, std::span<double>(rhoa.data() + o, kEmBenchFrequencies),
                                      std::span<double>(phase.data() + o, kEmBenchFrequencies));
        });
        // The one-thread run must stay out of the minimum, since the ratio is meant for the
        // parallel runs.
        if (repeat < 3)
            ours = std::min(ours, EmBenchSeconds(start));
        else
            oneThread = EmBenchSeconds(start);
    }
    // Each repeat overwrites rhoa, so the file holds the values of the last, one-thread run. The
    // script needs it for its comparison and must therefore start after this write.
    if (!EmBenchWrite(folder.filePath(QStringLiteral("em_rhoa_ours.f8")), rhoa)) {
        std::fprintf(stderr, "em_bench: cannot write our responses\n");
        return -1.0;
    }

    // The script starts from the half-space impedance and works upwards to layer 0, handling all
    // stations and frequencies of a layer as one array. It leaves the largest relative difference
    // in em_numpy.txt and prints its best time. QString::arg replaces only % followed by a digit,
    // so Python's own '%.3e' and '%.6f' survive.
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "n = %1; L = %2\n"
        "rho = np.fromfile('em_rho.f8', dtype='<f8').reshape(-1, L)\n"
        "h = np.fromfile('em_thick.f8', dtype='<f8').reshape(-1, L - 1)\n"
        "f = np.fromfile('em_freq.f8', dtype='<f8')\n"
        "mu0 = 4e-7 * np.pi\n"
        "w = 2 * np.pi * f[None, :]\n"
        "def forward():\n"
        "    Z = np.sqrt(1j * w * mu0 * rho[:, L - 1:L])\n"
        "    for j in range(L - 2, -1, -1):\n"
        "        r = rho[:, j:j + 1]\n"
        "        zeta = np.sqrt(1j * w * mu0 * r)\n"
        "        e = np.exp(-2 * np.sqrt(1j * w * mu0 / r) * h[:, j:j + 1])\n"
        "        Z = zeta * (Z * (1 + e) + zeta * (1 - e)) / (zeta * (1 + e) + Z * (1 - e))\n"
        "    return np.abs(Z) ** 2 / (w * mu0), np.degrees(np.angle(Z))\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    rhoa, phase = forward()\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "ours = np.fromfile('em_rhoa_ours.f8', dtype='<f8').reshape(-1, f.size)\n"
        "open('em_numpy.txt', 'w').write('%.3e' % np.max(np.abs(ours / rhoa - 1)))\n"
        "print('seconds=%.6f' % best)\n")
                                               .arg(stations)
                                               .arg(kEmBenchLayers));
    // A missing file puts "?" in the report and does not affect the ratio.
    QFile peer(folder.filePath(QStringLiteral("em_numpy.txt")));
    const QByteArray difference = peer.open(QIODevice::ReadOnly) ? peer.readAll() : QByteArray("?");
    std::printf("forward: %d stations x %d frequencies x %d layers, ours %.3f s on %d threads (%.3f s on one), "
                "numpy %.3f s, largest relative difference of rhoa %s\n",
                stations, kEmBenchFrequencies, kEmBenchLayers, ours, zr::proc::WorkerCount(0, stations), oneThread,
                theirs, difference.constData());
    std::fflush(stdout);
    // Below 1 means the kernel was faster. A negative value stands for "no result", the same mark
    // main uses for a part that was not asked for.
    return theirs > 0 ? ours / theirs : -1.0;
}

// Part (b): milliseconds per sounding on one thread.
double OccamMilliseconds()
{
    constexpr int kSoundings = 100;
    const std::vector<double> f = EmBenchFrequencies();
    std::mt19937_64 random(1987);
    std::uniform_real_distribution<double> logRho(0.5, 3.0), logDepth(2.0, 3.5);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<std::vector<double>> rhoa(kSoundings), phase(kSoundings);
    for (int s = 0; s < kSoundings; ++s) {
        // The first boundary lies between 100 m and about 3.2 km. The second layer is three times
        // as thick, so its base is at 4 × top, at most about 12.6 km and well within the 30 km the
        // inversion covers.
        const double top = std::pow(10.0, logDepth(random));
        // Braced initialisers are evaluated from left to right, so the three draws keep a fixed
        // order and the models are repeatable.
        const zr::proc::em::LayeredModel truth{
            {std::pow(10.0, logRho(random)), std::pow(10.0, logRho(random)), std::pow(10.0, logRho(random))},
            {top, 3.0 * top}};
        rhoa[static_cast<std::size_t>(s)].resize(f.size());
        phase[static_cast<std::size_t>(s)].resize(f.size());
        zr::proc::em::MtForward1D(truth, f, rhoa[static_cast<std::size_t>(s)], phase[static_cast<std::size_t>(s)]);
        // 1 % noise on ρa, about 0.3° on the phase.
        for (std::size_t i = 0; i < f.size(); ++i) {
            // The noise on ρa is relative, that on the phase is absolute in degrees: 28.6 × 0.01 =
            // 0.286°. As 28.6° is about half a radian, the phase error in radians is half the
            // relative error of ρa.
            rhoa[static_cast<std::size_t>(s)][i] *= 1.0 + noise(random);
            phase[static_cast<std::size_t>(s)][i] += 28.6 * noise(random);
        }
    }
    zr::proc::em::OccamOptions options;
    options.layers = kEmBenchLayers;
    options.firstDepth = 10;
    options.lastDepth = 30000;
    // Twice the 1 % standard deviation of the noise added to ρa above.
    options.errorPercent = 2.0;
    int converged = 0, iterations = 0;
    double misfit = 0;
    // The clock starts after all the data are made, so neither the forward responses nor the noise
    // count.
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kSoundings; ++s) {
        zr::proc::em::OccamResult result;
        if (!zr::proc::em::OccamInvert1D(f, rhoa[static_cast<std::size_t>(s)], phase[static_cast<std::size_t>(s)],
                                         {}, {}, options, result)) {
            std::fprintf(stderr, "em_bench: sounding %d was refused\n", s);
            return -1.0;
        }
        converged += result.converged ? 1 : 0;
        iterations += result.iterations;
        misfit += result.misfit;
    }
    // Averages over the whole loop: 0.5 s for 100 soundings would give 5 ms.
    const double ms = EmBenchSeconds(start) * 1000.0 / kSoundings;
    std::printf("occam: %d soundings, %.2f ms each on one thread, %d reached the target misfit, "
                "%.1f iterations and RMS %.3f on average\n",
                kSoundings, ms, converged, static_cast<double>(iterations) / kSoundings, misfit / kSoundings);
    std::fflush(stdout);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, because Qt chooses its platform plugin when that object is
    // built.
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    // QTemporaryDir deletes its folder when destroyed, so temp must live until part (a) has
    // finished with its files.
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "em_bench", &small);
    if (!temp)
        return 1;
    const QDir folder(temp->path());
    const double forward = BenchPartWanted(argc, argv, 'a') ? ForwardVsNumpy(folder, small) : -1.0;
    const double occam = BenchPartWanted(argc, argv, 'b') ? OccamMilliseconds() : -1.0;
    // A part that failed shows in the summary, not in the exit code, which stays 0.
    BenchSummary().Add("mt1d_vs_numpy", forward, 3).Add("occam_mt_ms", occam, 2).Print();
    return 0;
}
