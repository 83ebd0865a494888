// (b) of the corrections benchmark: the diurnal correction of a survey
// against a base station of one reading a second over ten days (across the
// end of February), through the command path in a headless main frame, over
// `gmt sample1d -Fl` interpolating the base at the survey's times (binary
// doubles in and out).
#include "bench/corrections_bench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/parts/ZrProgramParts.h"
#include "app/project/ZrProjectFile.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "processing/dialogs/reference/DiurnalJob.h"

namespace corrbench {

namespace {

using DbClock = std::chrono::steady_clock;

// Times one menu command on a generated survey and checks what it wrote against a separate
// interpolation. A single formula feeds the base database, the survey database and gmt's binary
// input, so all three describe one signal. gmt runs first and its values stay in memory; then the
// program opens a project that holds both databases, a preset answer supplies the command's
// parameters, and the corrected column is compared sample by sample. The time ratio is returned
// only when that comparison passes, otherwise the result is -1.
constexpr int kDbCommand = 33177; // Magnetic Correction > "Diurnal Correction"
constexpr double kDbBaseSpan = 864000.0; // ten days
constexpr double kDbDatum = 50000.0;

double DbSince(DbClock::time_point t0)
{
    return std::chrono::duration<double>(DbClock::now() - t0).count();
}

// The base's variation at `s` seconds from the start: a daily curve and a
// faster wobble.
double DbBaseValue(double s)
{
    // The result stays within 33 of kDbDatum, between 49967 and 50033, so subtracting the base
    // moves a reading by no more than that.
    return kDbDatum + 30.0 * std::sin(2 * M_PI * s / 86400.0) + 3.0 * std::sin(2 * M_PI * s / 1700.0);
}

// Date and decimal hours of `s` seconds after the first day's midnight.
bool DbDateTime(long long firstDay, double s, double& date, double& hours)
{
    // For s = 90000 the day is 1 and the hours are (90000 - 86400) / 3600 = 1.0. Adding the day to
    // a day key, not to the date number, carries the date over the month's end.
    const auto day = static_cast<long long>(std::floor(s / 86400.0));
    hours = (s - 86400.0 * double(day)) / 3600.0;
    return ProcessTools::SetDateDayKey(firstDay + day, date);
}

// Fills one database with three columns in a fixed order: date, hours, value. The names only label
// them, since the data goes in by channel number. The survey is split into many lines, the base is
// a single one.
bool DbWriteColumns(ZrDataBase& db, const QString& path, const QStringList& names, long long firstDay,
                    std::size_t lines, std::size_t perLine, double t0, double dt, bool base, const char* what)
{
    db.SetDbPath(path);
    db.SetCreateDateTime();
    // Saving while the database is still empty reports an unusable path before the samples are
    // computed.
    if (!db.SaveFile()) {
        std::fprintf(stderr, "(b) cannot create %s\n", qPrintable(path));
        return false;
    }
    for (const QString& n : names)
        db.AddChannel(n, ZR_STYLE_NUMERIC);
    std::vector<double> date(perLine), hours(perLine), value(perLine);
    for (std::size_t l = 0; l < lines; ++l) {
        for (std::size_t i = 0; i < perLine; ++i) {
            const double s = t0 + dt * double(l * perLine + i);
            if (!DbDateTime(firstDay, s, date[i], hours[i]))
                return false;
            // The survey reads a field that moves with the base plus an anomaly.
            value[i] = base ? DbBaseValue(s) : DbBaseValue(s) + 100.0 * std::sin(double(i) * 1e-3);
        }
        const int index = db.AddLine(int(perLine), QStringLiteral("Line"), QString::number(1000 + 10 * l));
        // A negative index from AddLine becomes a null line, so one test below covers both a
        // failed add and a failed fill.
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line || !line->GetChannel(0)->SetChannelData(date.data(), int(perLine)) ||
            !line->GetChannel(1)->SetChannelData(hours.data(), int(perLine)) ||
            !line->GetChannel(2)->SetChannelData(value.data(), int(perLine))) {
            std::fprintf(stderr, "(b) cannot fill %s\n", what);
            return false;
        }
    }
    db.SetIndex(0);
    if (!db.SaveFile()) {
        std::fprintf(stderr, "(b) cannot save %s\n", what);
        return false;
    }
    return true;
}

bool DbWriteProject(const QString& projectPath, const QString& surveyPath, const QString& basePath)
{
    zr::ZrProjectContent content;
    // Both databases must be listed, because the command's answer later takes the base from its
    // open window.
    for (const QString& p : {basePath, surveyPath}) {
        zr::ZrProjectDatabase entry;
        entry.path = p;
        content.databases.push_back(entry);
    }
    content.selected = surveyPath;
    QByteArray bytes;
    QString error;
    if (!zr::ZrProjectFile::Compose(content, QFileInfo(projectPath).absolutePath(), bytes, error) ||
        !zr::ZrProjectFile::Save(projectPath, bytes, error)) {
        std::fprintf(stderr, "(b) cannot write the project: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

CChildFrame* DbWindowOf(CMainFrame& frame, const QString& path)
{
    // Comparing as QFileInfo matches the file and not the spelling of its path. Windows without a
    // database are passed over, and null means that the file is not open.
    for (CChildFrame* w : CChildFrame::DatabaseFrames(frame))
        if (w->GetDataBase() && QFileInfo(w->GetDataBase()->GetDbPath()) == QFileInfo(path))
            return w;
    return nullptr;
}

} // namespace

double DiurnalVsSample1d(const QString& folder, bool small)
{
    const std::size_t samples = small ? 1000000 : 10000000;
    const std::size_t lines = 500;
    // samples has to be a multiple of lines, or the division would lose the remainder: 10000000 /
    // 500 = 20000 samples a line, 2000 in the small run.
    const std::size_t perLine = samples / lines;
    const std::size_t baseCount = small ? 86400 : 864000;
    // One second at full size, 10 seconds in the small run, since the span stays ten days. The
    // survey step below is chosen so that its last sample falls on the last base reading, 863999 s
    // at full size, and no time lies outside the base.
    const double baseDt = kDbBaseSpan / double(baseCount);
    // The survey's samples evenly over the base's span.
    const double dt = (double(baseCount - 1) * baseDt) / double(samples - 1);
    long long firstDay = 0;
    double feb25 = 0;
    // A day key goes up by one per day, so day 4 after 25 February 2023 comes out as 1 March.
    if (!ProcessTools::SetYYMMDD(2023, 2, 25, feb25) || !ProcessTools::GetDateDayKey(feb25, firstDay))
        return -1.0;
    const QDir dir(folder);
    const QString surveyPath = dir.filePath(QStringLiteral("diurnal_survey.zdb"));
    const QString basePath = dir.filePath(QStringLiteral("diurnal_base.zdb"));
    const QString projectPath = dir.filePath(QStringLiteral("diurnal.zr"));
    const QString peerIn = dir.filePath(QStringLiteral("base.bin"));
    const QString peerOut = dir.filePath(QStringLiteral("base_at_survey.bin"));

    // This clock serves the progress message only. The inner block destroys both database objects
    // before the program opens the same files.
    const auto tw = DbClock::now();
    {
        ZrDataBase base, survey;
        if (!DbWriteColumns(base, basePath, {"Date", "Time", "Field"}, firstDay, 1, baseCount, 0.0, baseDt, true,
                            "the base") ||
            !DbWriteColumns(survey, surveyPath, {"Date", "Time", "Mag"}, firstDay, lines, perLine, 0.0, dt, false,
                            "the survey") ||
            !DbWriteProject(projectPath, surveyPath, basePath))
            return -1.0;
    }
    {
        QFile peer(peerIn);
        if (!peer.open(QIODevice::WriteOnly))
            return -1.0;
        // Time and value alternate, which is the record of two doubles that -bi2d reads.
        std::vector<double> pairs(2 * baseCount);
        for (std::size_t i = 0; i < baseCount; ++i) {
            pairs[2 * i] = baseDt * double(i);
            pairs[2 * i + 1] = DbBaseValue(pairs[2 * i]);
        }
        const auto bytes = qint64(pairs.size() * sizeof(double));
        if (peer.write(reinterpret_cast<const char*>(pairs.data()), bytes) != bytes)
            return -1.0;
    }
    std::printf("(b) survey %zu samples, base %zu readings written in %.1f s\n", samples, baseCount, DbSince(tw));

    // The peer: the base interpolated at the survey's times.
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(b) gmt is not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(peerOut);
    // gmt's time includes starting the process, reading its input and writing its output.
    const auto tg = DbClock::now();
    // The +n makes the third number of -T a count of points instead of a step, so gmt returns
    // exactly one value per survey sample, with both ends included.
    process.start(gmt, {QStringLiteral("sample1d"), peerIn, QStringLiteral("-bi2d"), QStringLiteral("-bo2d"),
                        QStringLiteral("-Fl"),
                        QStringLiteral("-T0/%1/%2+n").arg(QString::number(dt * double(samples - 1), 'f', 9),
                                                          QString::number(samples))});
    if (!process.waitForFinished(3600 * 1000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "(b) gmt sample1d failed:\n%s\n", process.readAllStandardError().constData());
        return -1.0;
    }
    const double gmtSeconds = DbSince(tg);
    std::printf("(b) gmt sample1d -Fl: %.3f s\n", gmtSeconds);
    // Keeps the second number of each pair, the interpolated base. If the output cannot be opened
    // the vector stays empty, and the size check below ends the part.
    std::vector<double> peerValues;
    {
        QFile f(peerOut);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            const auto* pairs = reinterpret_cast<const double*>(bytes.constData());
            const std::size_t n = std::size_t(bytes.size()) / (2 * sizeof(double));
            peerValues.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                peerValues[i] = pairs[2 * i + 1];
        }
    }
    QFile::remove(peerIn);
    QFile::remove(peerOut);
    if (peerValues.size() != samples) {
        std::fprintf(stderr, "(b) gmt gave %zu values for %zu times\n", peerValues.size(), samples);
        return -1.0;
    }

    double ratio = -1.0;
    CZoralApp zoral;
    zr::InstallProgramParts();
    if (!zoral.InitInstance({projectPath}, true)) {
        std::fprintf(stderr, "(b) the program did not start\n");
        return -1.0;
    }
    CMainFrame& frame = *zoral.MainFrame();
    QApplication::processEvents();
    CChildFrame* window = DbWindowOf(frame, surveyPath);
    if (!window || !DbWindowOf(frame, basePath)) {
        std::fprintf(stderr, "(b) the survey and the base did not open in windows\n");
        return -1.0;
    }
    ZrDataBase& db = *window->GetDataBase();
    // Supplies the command's parameters. The column names must match those written above. With the
    // datum at 50000, a survey reading of 50130 over a base of 50030 should become 50100.
    zr::proc::SetDiurnalAnswer([&](zr::proc::DiurnalParams& p) {
        p.bases = {DbWindowOf(frame, basePath)->GetDataBase()->GetDbPath()};
        p.baseDate = QStringLiteral("Date");
        p.baseTime = QStringLiteral("Time");
        p.baseField = QStringLiteral("Field");
        p.date = QStringLiteral("Date");
        p.time = QStringLiteral("Time");
        p.field = QStringLiteral("Mag");
        p.typedDatum = true;
        p.datum = kDbDatum;
        p.tolerance = 10;
        p.scope = 2;
        return true;
    });
    // The command goes to the main frame and not to a window, so the survey's window is made
    // active first.
    frame.ActivateChildFrame(window);
    QApplication::processEvents();
    // Events are processed before the clock stops, so work the command leaves in the event queue
    // is counted too.
    const auto to = DbClock::now();
    frame.OnCommand(kDbCommand);
    QApplication::processEvents();
    const double ours = DbSince(to);
    // The answer captures local variables by reference, so it must be removed before this function
    // returns.
    zr::proc::SetDiurnalAnswer({});
    std::printf("(b) Diurnal Correction through the command: %.3f s\n", ours);

    // Our corrected field against the survey minus gmt's base at every sample.
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    const int out = db.GetChannelIndex(QStringLiteral("Mag_DC"));
    if (mag < 0 || out < 0 || db.GetLineCount() != int(lines)) {
        std::fprintf(stderr, "(b) the command wrote no Mag_DC column\n");
        return -1.0;
    }
    double worst = 0;
    std::size_t nulls = 0;
    for (std::size_t l = 0; l < lines; ++l) {
        // The uncorrected readings are still in Mag, because the command writes to a column of its
        // own, Mag_DC.
        const std::vector<double> t = db.GetLine(int(l))->GetChannel(mag)->GetChannelValues();
        const std::vector<double> c = db.GetLine(int(l))->GetChannel(out)->GetChannelValues();
        for (std::size_t i = 0; i < perLine && i < t.size() && i < c.size(); ++i) {
            if (zr::proc::IsNullValue(c[i])) {
                ++nulls;
                continue;
            }
            // The same arithmetic as the command's, with gmt's base in place of ours. l * perLine
            // + i is the running sample number used when the survey was written.
            const double expected = t[i] - (peerValues[l * perLine + i] - kDbDatum);
            worst = std::max(worst, std::fabs(c[i] - expected));
        }
    }
    std::printf("(b) largest difference from gmt: %.3g nT, %zu nulls\n", worst, nulls);
    // Nulls are left out of the difference, so they get a limit of their own: one in a thousand,
    // or 10000 at full size.
    if (worst > 1e-6 || nulls > samples / 1000) {
        std::fprintf(stderr, "(b) the corrected field differs from gmt's interpolation\n");
        return -1.0;
    }
    ratio = ours / gmtSeconds;
    std::fflush(stdout);
    return ratio;
}

} // namespace corrbench
