// Processing benchmark. The program's parts run in a headless main frame
// with a project whose one database holds 500 survey lines of 20,000 samples
// (X and Y at 10 m, the total field of buried dipoles over a regional
// gradient, with noise), shown in a database window with "Mag" in two
// profile panes.
//   (a) "Moving Average Filter" (11 samples, all lines) through the whole
//       command path: the command, its dialog (answered), the worker run with
//       the checkpoint, bulk reads and writes, the refresh. The peer is
//       `gmt filter1d -Fb11` on the same samples as binary doubles, one call
//       over every line: each line's time column continues the last after a
//       gap wider than the filter, so no window crosses two lines.
//   (b) The frame's own cost: the same command with its function replaced by
//       one that returns 0 at once, including the refresh of the 20,000-sample
//       line in the two panes, in ms (median of 9).
// `--small` uses 50 lines, `--dir D` puts the temporary folder under D. The
// last line printed is
//   moving_average_vs_filter1d=M launch_ms=L
// (our seconds over gmt's; "unmeasured" for a part that failed, with the
// reason on stderr).
#include "bench/bench_summary.h"
#include "bench/bench_survey_db.h"
#include "bench/linetools_bench_common.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/ZrCrashHandler.h"
#include "app/parts/ZrProgramParts.h"
#include "app/project/ZrProjectFile.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

namespace {

using ProcBenchClock = std::chrono::steady_clock;

constexpr int kProcBenchPoints = 20000;
constexpr int kProcBenchWindow = 11;
constexpr int kProcBenchCommand = 33173; // "Moving Average Filter"
// Time units between two lines in the peer's input: wider than the filter.
constexpr double kProcBenchLineGap = 1000.0;

double ProcBenchSince(ProcBenchClock::time_point t0)
{
    return std::chrono::duration<double>(ProcBenchClock::now() - t0).count();
}

struct ProcBenchDipole {
    double x, y, depth, moment;
};

// Writes the survey database and, beside it, the peer's input: (time, Mag)
// pairs of every line as little-endian doubles.
bool ProcBenchWriteSurvey(const QString& dbPath, const QString& peerPath, int lines, int& magColumn)
{
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, dbPath, "", columns, QStringLiteral("Mag")))
        return false;
    magColumn = columns.value;
    QFile peer(peerPath);
    if (!peer.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(peerPath));
        return false;
    }
    std::mt19937_64 random(39);
    const double width = 10.0 * kProcBenchPoints, height = 100.0 * lines;
    std::uniform_real_distribution<double> ux(0, width), uy(0, height), depth(30, 400), moment(-2e8, 8e8);
    std::vector<ProcBenchDipole> dipoles(40);
    for (ProcBenchDipole& d : dipoles)
        d = {ux(random), uy(random), depth(random), moment(random)};
    std::normal_distribution<double> noise(0.0, 0.4);
    std::vector<double> x(kProcBenchPoints), y(kProcBenchPoints), mag(kProcBenchPoints);
    std::vector<double> pairs(2 * static_cast<std::size_t>(kProcBenchPoints));
    for (int l = 0; l < lines; ++l) {
        const double ly = 100.0 * l;
        for (int i = 0; i < kProcBenchPoints; ++i) {
            const double px = 10.0 * i;
            // A regional gradient, then vertical dipoles at the pole.
            double t = 50000.0 + 2e-3 * px - 1e-3 * ly;
            for (const ProcBenchDipole& d : dipoles) {
                const double r2 = (px - d.x) * (px - d.x) + (ly - d.y) * (ly - d.y);
                const double z2 = d.depth * d.depth;
                t += d.moment * (2 * z2 - r2) / std::pow(r2 + z2, 2.5);
            }
            x[static_cast<std::size_t>(i)] = px;
            y[static_cast<std::size_t>(i)] = ly;
            mag[static_cast<std::size_t>(i)] = t + noise(random);
            pairs[2 * static_cast<std::size_t>(i)] = l * (kProcBenchPoints + kProcBenchLineGap) + i;
            pairs[2 * static_cast<std::size_t>(i) + 1] = mag[static_cast<std::size_t>(i)];
        }
        const int index = db.AddLine(kProcBenchPoints, QStringLiteral("Line"), QString::number(1000 + 10 * l));
        if (index < 0)
            return false;
        ZrLine* line = db.GetLine(index);
        if (!line->GetChannel(columns.x)->SetChannelData(x.data(), kProcBenchPoints)
            || !line->GetChannel(columns.y)->SetChannelData(y.data(), kProcBenchPoints)
            || !line->GetChannel(columns.value)->SetChannelData(mag.data(), kProcBenchPoints))
            return false;
        const auto bytes = static_cast<qint64>(pairs.size() * sizeof(double));
        if (peer.write(reinterpret_cast<const char*>(pairs.data()), bytes) != bytes)
            return false;
    }
    db.SetIndex(0);
    return BenchSaveSurveyDb(db, dbPath, "");
}

// A project with the database in a window whose first two profile panes
// show `column`.
bool ProcBenchWriteProject(const QString& projectPath, const QString& dbPath, int column)
{
    zr::ZrProjectContent content;
    zr::ZrProjectDatabase entry;
    entry.path = dbPath;
    entry.heights = {0, 160, 160, 0, 0, 0};
    for (int row : {1, 2}) {
        zr::ZrProjectChartGroup group;
        group.row = row;
        group.channels = {column};
        group.colors = {0x0000ff};
        entry.groups.push_back(group);
    }
    content.databases.push_back(entry);
    content.selected = dbPath;
    QByteArray bytes;
    QString error;
    if (!zr::ZrProjectFile::Compose(content, QFileInfo(projectPath).absolutePath(), bytes, error)
        || !zr::ZrProjectFile::Save(projectPath, bytes, error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// gmt filter1d over the peer's input; seconds, or -1.
double ProcBenchGmtSeconds(const QString& folder, const QString& input, const QString& output)
{
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(a) gmt is not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(output);
    const auto t0 = ProcBenchClock::now();
    process.start(gmt, {QStringLiteral("filter1d"), input, QStringLiteral("-bi2d"), QStringLiteral("-bo2d"),
                        QStringLiteral("-Fb%1").arg(kProcBenchWindow), QStringLiteral("-E")});
    if (!process.waitForFinished(3600 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "(a) gmt filter1d failed:\n%s\n", process.readAllStandardError().constData());
        return -1.0;
    }
    return ProcBenchSince(t0);
}

// The first line's filtered samples from gmt's output, away from the line's
// ends (where gmt's window is one-sided and ours shrinks symmetrically).
std::vector<double> ProcBenchGmtFirstLine(const QString& output)
{
    QFile f(output);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(qint64(2 * kProcBenchPoints * sizeof(double)));
    if (bytes.size() != qsizetype(2 * kProcBenchPoints * sizeof(double)))
        return {};
    const auto* pairs = reinterpret_cast<const double*>(bytes.constData());
    std::vector<double> values(kProcBenchPoints);
    for (int i = 0; i < kProcBenchPoints; ++i)
        values[static_cast<std::size_t>(i)] = pairs[2 * i + 1];
    return values;
}

// Checks the command's output column against the kernel on a few lines and
// against gmt on the first; false when it is missing or differs.
bool ProcBenchCheckOutput(ZrDataBase& db, const std::vector<double>& gmtFirstLine)
{
    const int in = db.GetChannelIndex(QStringLiteral("Mag"));
    const int out = db.GetChannelIndex(QStringLiteral("Mag_MA11"));
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "(a) the command added no \"Mag_MA11\" column: the processing command or its "
                             "dialog is not built in\n");
        return false;
    }
    for (int l = 0; l < db.GetLineCount(); l += std::max(1, db.GetLineCount() / 5)) {
        const std::vector<double> mag = db.GetLine(l)->GetChannel(in)->GetChannelValues();
        std::vector<double> ours = db.GetLine(l)->GetChannel(out)->GetChannelValues();
        std::vector<double> expected(mag.size());
        zr::proc::MovingAverage(mag, kProcBenchWindow, expected);
        ours.resize(expected.size(), zr::proc::kNullValue);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (std::fabs(ours[i] - expected[i]) > 1e-6) {
                std::fprintf(stderr, "(a) line %d sample %zu: %.9g, the filter gives %.9g\n", l, i, ours[i],
                             expected[i]);
                return false;
            }
            if (l == 0 && !gmtFirstLine.empty() && i >= kProcBenchWindow / 2
                && i + kProcBenchWindow / 2 < expected.size() && std::fabs(gmtFirstLine[i] - ours[i]) > 1e-6) {
                std::fprintf(stderr, "(a) line 0 sample %zu: %.9g, gmt gives %.9g\n", i, ours[i], gmtFirstLine[i]);
                return false;
            }
        }
    }
    return true;
}

CChildFrame* ProcBenchWindow(CMainFrame& frame)
{
    const std::vector<CChildFrame*> windows = CChildFrame::DatabaseFrames(frame);
    return windows.empty() ? nullptr : windows.front();
}

} // namespace

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "processing_bench", &small);
    if (!temp)
        return 1;
    const int lines = small ? 50 : 500;
    const QString folder = temp->path();
    const QString dbPath = QDir(folder).filePath(QStringLiteral("survey.zdb"));
    const QString peerIn = QDir(folder).filePath(QStringLiteral("mag.bin"));
    const QString peerOut = QDir(folder).filePath(QStringLiteral("mag_b11.bin"));
    const QString projectPath = QDir(folder).filePath(QStringLiteral("survey.zr"));

    const auto tw = ProcBenchClock::now();
    int magColumn = -1;
    if (!ProcBenchWriteSurvey(dbPath, peerIn, lines, magColumn) || !ProcBenchWriteProject(projectPath, dbPath, magColumn))
        return 1;
    std::printf("%d lines x %d samples written in %.1f s\n", lines, kProcBenchPoints, ProcBenchSince(tw));
    std::fflush(stdout);

    // The peer first, so its file cache state matches ours (both just written).
    const double gmtSeconds = ProcBenchGmtSeconds(folder, peerIn, peerOut);
    if (gmtSeconds > 0)
        std::printf("(a) gmt filter1d -Fb%d: %.3f s\n", kProcBenchWindow, gmtSeconds);
    const std::vector<double> gmtFirstLine = gmtSeconds > 0 ? ProcBenchGmtFirstLine(peerOut) : std::vector<double>{};
    QFile::remove(peerIn);
    QFile::remove(peerOut);

    double ratio = -1.0, launchMs = -1.0;
    {
        CZoralApp zoral;
        zr::InstallProgramParts();
        if (!zoral.InitInstance({projectPath}, true)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        CMainFrame& frame = *zoral.MainFrame();
        QApplication::processEvents();
        CChildFrame* window = ProcBenchWindow(frame);
        if (!window || !window->GetDataBase()) {
            std::fprintf(stderr, "the survey database did not open in a window\n");
            return 1;
        }
        ZrDataBase& db = *window->GetDataBase();

        // (a)
        zr::proc::SetProfileFilterAnswer([](zr::proc::ProfileFilterParams& p) {
            p.input = QStringLiteral("Mag");
            p.window = kProcBenchWindow;
            p.windowInMetres = false;
            p.scope = 2; // all lines
            return true;
        });
        const auto ta = ProcBenchClock::now();
        frame.OnCommand(kProcBenchCommand);
        QApplication::processEvents();
        const double oursSeconds = ProcBenchSince(ta);
        zr::proc::SetProfileFilterAnswer({});
        std::printf("(a) Moving Average Filter through the command: %.3f s\n", oursSeconds);
        {
            // The kernel alone over the same lines, for the record.
            const int in = db.GetChannelIndex(QStringLiteral("Mag"));
            std::vector<double> out;
            const auto tk = ProcBenchClock::now();
            for (int l = 0; l < db.GetLineCount(); ++l) {
                const std::vector<double> mag = db.GetLine(l)->GetChannel(in)->GetChannelValues();
                out.resize(mag.size());
                zr::proc::MovingAverage(mag, kProcBenchWindow, out);
            }
            std::printf("(a) the kernel alone (bulk read and filter, no write): %.3f s\n", ProcBenchSince(tk));
        }
        if (ProcBenchCheckOutput(db, gmtFirstLine) && gmtSeconds > 0)
            ratio = oursSeconds / gmtSeconds;
        std::fflush(stdout);

        // (b)
        zr::proc::ProcessingRegistry::SetOverride(QStringLiteral("MovingAverageDlg"),
                                                  [](zr::proc::ProcCall&) { return 0; });
        std::vector<double> times;
        bool allRan = true;
        for (int run = 0; run < 9; ++run) {
            frame.ActivateChildFrame(window);
            QApplication::processEvents();
            const auto tb = ProcBenchClock::now();
            const bool ran = frame.OnCommand(kProcBenchCommand);
            QApplication::processEvents();
            times.push_back(1000.0 * ProcBenchSince(tb));
            allRan = allRan && ran;
        }
        zr::proc::ProcessingRegistry::ClearOverrides();
        std::sort(times.begin(), times.end());
        launchMs = times[times.size() / 2];
        if (!allRan) {
            std::fprintf(stderr, "(b) the frame did not run command %d\n", kProcBenchCommand);
            launchMs = -1.0;
        }
        if (launchMs >= 0)
            std::printf("(b) a Single command returning at once, with its refresh: %.2f ms (median of %zu)\n",
                        launchMs, times.size());
        std::fflush(stdout);

        frame.CloseProjectDocuments();
        zoral.ExitInstance();
    }
    zr::ZrCrashHandler::Uninstall();
    BenchSummary()
        .Add("moving_average_vs_filter1d", ratio, 3)
        .Add("launch_ms", launchMs, 2)
        .Print();
    return 0;
}
