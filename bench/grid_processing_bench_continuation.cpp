// (a) "Continuation" upward by 100 m over 500 lines × 20,000 samples (X and Y
// at 10 m, line sources over a regional gradient with noise) through the
// command path: the family's function with the dialog answered, the line
// job on a worker with its checkpoint, bulk reads and writes. The floor is
// FFTW's forward and inverse transforms of the same padded lengths over the
// same lines, plans and buffers made beforehand.
#include "bench/bench_survey_db.h"
#include "bench/grid_processing_bench.h"

#include <QDir>
#include <QString>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/processing/Fft.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/filters/WavenumberFilters.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "processing/dialogs/wavenumber/WavenumberFilterJob.h"
#include "processing/launch/ProcessingRegistry.h"

namespace gridbench {

namespace {

using ContClock = std::chrono::steady_clock;

// At 10 m spacing, 20,000 samples make a line of 200 km, and the source positions in
// ContWriteSurvey are drawn over that same length.
constexpr int kContSamples = 20000;
constexpr double kContSpacing = 10.0;
constexpr double kContHeight = 100.0;

double ContSince(ContClock::time_point t0)
{
    return std::chrono::duration<double>(ContClock::now() - t0).count();
}

// Fills db with the synthetic survey and saves it at path. The caller goes on working with this
// same open db, so both the floor's values and the timed run come from what is written here. False
// means a column, line or save failed, and the benchmark then has no input.
bool ContWriteSurvey(ZrDataBase& db, const QString& path, int lines)
{
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "(a) ", columns, QStringLiteral("Mag")))
        return false;
    // The fixed seed makes every run of the same build draw the same sources and noise, so timings
    // are taken on identical data.
    std::mt19937_64 random(59);
    std::uniform_real_distribution<double> where(0, kContSpacing * kContSamples), depth(40, 400),
        strength(-3e4, 8e4);
    std::normal_distribution<double> noise(0.0, 0.3);
    struct Source {
        double u, z, s;
    };
    // One set of buffers serves all lines: each pass overwrites every sample before the columns
    // are written.
    std::vector<double> x(kContSamples), y(kContSamples), mag(kContSamples);
    for (int l = 0; l < lines; ++l) {
        std::vector<Source> sources(12);
        for (Source& s : sources)
            s = {where(random), depth(random), strength(random)};
        const double ly = 100.0 * l;
        for (int i = 0; i < kContSamples; ++i) {
            const double u = kContSpacing * i;
            // A regional level with a slight slope along the line and across the lines; the
            // sources add to it. Directly above a source the term below reduces to s / z, so a
            // strength of 8e4 peaks at 2000 for a depth of 40 and at 200 for a depth of 400.
            double t = 50000.0 + 1e-3 * u - 2e-3 * ly;
            for (const Source& s : sources)
                t += s.s * s.z / ((u - s.u) * (u - s.u) + s.z * s.z);
            x[std::size_t(i)] = u;
            y[std::size_t(i)] = ly;
            mag[std::size_t(i)] = t + noise(random);
        }
        // Names step by ten from 1000, so 500 lines run from 1000 to 5990 without duplicates.
        const int index = db.AddLine(kContSamples, QStringLiteral("Line"), QString::number(1000 + 10 * l));
        if (index < 0)
            return false;
        ZrLine* line = db.GetLine(index);
        if (!line->GetChannel(columns.x)->SetChannelData(x.data(), kContSamples) ||
            !line->GetChannel(columns.y)->SetChannelData(y.data(), kContSamples) ||
            !line->GetChannel(columns.value)->SetChannelData(mag.data(), kContSamples))
            return false;
    }
    db.SetIndex(0);
    return BenchSaveSurveyDb(db, path, "(a) ");
}

} // namespace

// Writes the survey, times the bare transforms, then times the command on the same database and
// checks its output column before giving the ratio. A failed step returns -1, so a fast but wrong
// result is never reported as a ratio.
double ContinuationVsFftFloor(const QString& folder, bool small)
{
    // The small run cuts the number of lines only; the samples per line, and with them the padded
    // length, stay the same.
    const int lines = small ? 50 : 500;
    const QString path = QDir(folder).filePath(QStringLiteral("continuation.zdb"));
    ZrDataBase db;
    const auto tw = ContClock::now();
    if (!ContWriteSurvey(db, path, lines))
        return -1.0;
    std::printf("(a) %d lines x %d samples written in %.1f s\n", lines, kContSamples, ContSince(tw));

    // The floor: the same padded length's transforms over every line.
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    const std::size_t padded = zr::proc::fft::PaddedLength(kContSamples);
    double floorSeconds = 0;
    {
        // The columns are copied out before the clock starts, so the floor holds no database
        // reads.
        std::vector<std::vector<double>> values(static_cast<std::size_t>(lines));
        for (int l = 0; l < lines; ++l)
            values[std::size_t(l)] = db.GetLine(l)->GetChannel(mag)->GetChannelValues();
        zr::proc::fft::RealFft1D transform(padded);
        double keep = 0;
        const auto tf = ContClock::now();
        for (const std::vector<double>& v : values) {
            // The whole buffer is refilled for each line, samples first and zeros up to the padded
            // length, because the transforms of the previous line have overwritten it. This
            // filling counts in the floor's time.
            auto data = transform.Data();
            std::copy(v.begin(), v.end(), data.begin());
            std::fill(data.begin() + std::ptrdiff_t(v.size()), data.end(), 0.0);
            transform.Forward();
            transform.Inverse();
            // Using a value from each inverse transform, and printing a flag derived from the sum,
            // keeps the loop's results in use.
            keep += transform.Data()[0];
        }
        floorSeconds = ContSince(tf);
        std::printf("(a) FFT floor (%zu-point forward and inverse per line): %.3f s (%g)\n", padded, floorSeconds,
                    keep > 0 ? 1.0 : 0.0);
        // The kernel alone on the lines in memory, for the record.
        std::vector<double> distance(kContSamples), out(kContSamples);
        for (std::size_t i = 0; i < distance.size(); ++i)
            distance[i] = kContSpacing * double(i);
        zr::proc::WavenumberFilterParams params;
        params.kind = zr::proc::WavenumberFilterKind::Continuation;
        params.height = kContHeight;
        // This time is only printed; the returned ratio does not use it.
        const auto tk = ContClock::now();
        for (const std::vector<double>& v : values)
            zr::proc::FilterProfileWavenumber(distance, v, params, {}, out);
        const double kernelSeconds = ContSince(tk);
        std::printf("(a) the kernel alone on the lines in memory: %.3f s (%.2f x the floor)\n", kernelSeconds,
                    floorSeconds > 0 ? kernelSeconds / floorSeconds : -1.0);
    }

    // Ours: the family's function as the launch frame calls it.
    zr::proc::InstallProcessingDialogs();
    zr::proc::ProcCall call;
    call.function = zr::proc::ProcessingRegistry::FindFunction("ContinuationDlg");
    call.db = &db;
    call.caption = QStringLiteral("Continuation");
    if (!call.function) {
        std::fprintf(stderr, "(a) no ContinuationDlg row\n");
        return -1.0;
    }
    // Answers the dialog in place of a user, so it must be set before the function runs.
    zr::proc::SetWavenumberFilterAnswer([](zr::proc::WavenumberFilterDialogParams& p) {
        p.input = QStringLiteral("Mag");
        p.filter.height = kContHeight;
        p.scope = 2; // all lines
        return true;
    });
    // A single run is timed, with the command's database reads and writes inside the clock.
    const auto to = ContClock::now();
    const int result = zr::proc::RunWavenumberFunction(call);
    const double ours = ContSince(to);
    // Cleared before the result is checked, so the early returns below cannot leave the answer
    // installed.
    zr::proc::SetWavenumberFilterAnswer({});
    std::printf("(a) Continuation by %g m through the command path: %.3f s\n", kContHeight, ours);
    // The output column is looked up by a literal name, which has to be kept in step with the
    // input column and height given in the answer.
    const int out = db.GetChannelIndex(QStringLiteral("Mag_UC100"));
    if (result != 0 || out < 0) {
        std::fprintf(stderr, "(a) the continuation did not run (result %d)\n", result);
        return -1.0;
    }
    // The written column against the kernel on the first and last lines.
    for (int l : {0, lines - 1}) {
        const std::vector<double> in = db.GetLine(l)->GetChannel(mag)->GetChannelValues();
        const std::vector<double> got = db.GetLine(l)->GetChannel(out)->GetChannelValues();
        std::vector<double> distance(in.size()), expected(in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            distance[i] = kContSpacing * double(i);
        zr::proc::WavenumberFilterParams params;
        params.kind = zr::proc::WavenumberFilterKind::Continuation;
        params.height = kContHeight;
        // The size test comes before the loop below, which indexes both columns by the input's
        // length.
        if (!zr::proc::FilterProfileWavenumber(distance, in, params, {}, expected) || got.size() != in.size()) {
            std::fprintf(stderr, "(a) line %d: no comparison\n", l);
            return -1.0;
        }
        for (std::size_t i = 0; i < in.size(); ++i)
            if (std::abs(got[i] - expected[i]) > 1e-6) {
                std::fprintf(stderr, "(a) line %d sample %zu: %.9g, the kernel gives %.9g\n", l, i, got[i],
                             expected[i]);
                return -1.0;
            }
    }
    // With 3 s for the command and 1.5 s for the floor this gives 2.
    return floorSeconds > 0 ? ours / floorSeconds : -1.0;
}

} // namespace gridbench
