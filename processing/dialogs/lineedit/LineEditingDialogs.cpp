// The lineedit functions of the processing registry.
#include "processing/dialogs/lineedit/LineEditingDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/interp/ZrNullFill.h"
#include "database/tools/lines/split/ZrLineSplit.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/tools/utilities/resample/ZrResampleDatabase.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/lineedit/CDlgInteractiveSplit.h"
#include "processing/dialogs/lineedit/CDlgLineEdit.h"
#include "processing/dialogs/lineedit/LineEditWork.h"
#include "processing/launch/ProcessingRegistry.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/frame/SectionBuildTargets.h"

namespace zr::proc {

namespace {

LineEditAnswer& LeAnswer()
{
    static LineEditAnswer answer;
    return answer;
}

// An empty optional means that no replacement is set. SetLineEditProgress fills or resets it and
// LeProgress reads it.
std::optional<zr::ZrToolProgress>& LeProgressSeam()
{
    static std::optional<zr::ZrToolProgress> progress;
    return progress;
}

// The choice is made at each call, so a replacement set between two runs takes effect on the next
// stepper built from it and leaves one already running alone.
zr::ZrToolProgress LeProgress()
{
    return LeProgressSeam() ? *LeProgressSeam() : zr::FrameToolProgress();
}

constexpr double kLeNullValue = ZR_NULL_VALUE;

// The frame's run, or one of the function's own when it is called without
// one: a cancel or failure returns the database to where it was.
class LeRun {
public:
    // With a frame's run in the call, m_own stays empty and Fail and Done only translate to -1 and
    // 0, leaving the commit or rollback to the owner of that run. Without one, a run is opened
    // here on the call's database, so construct this before the first edit.
    explicit LeRun(ProcCall& call)
    {
        if (!call.run)
            m_own.emplace(*call.db, zrtool::BusyKeyOf(call.view));
    }
    // Returns -1 in both cases, so a refusal can be written as one `return run.Fail()` that rolls
    // back and reports together.
    int Fail()
    {
        if (m_own)
            m_own->Cancel();
        return -1;
    }
    int Done()
    {
        if (m_own)
            m_own->Commit();
        return 0;
    }

private:
    // Engaged exactly when the call brought no run of its own; both methods test it before
    // touching a checkpoint.
    std::optional<zrtool::ZrToolRun> m_own;
};

QString LeCaption(const ProcCall& call)
{
    return call.caption.isEmpty() ? QString::fromUtf8(call.function->name) : call.caption;
}

// Warns with OK as the only button, so the user has nothing to decide. The helpers below call it
// and then return a failing value, and the caller still has to end the run through Fail.
void LeTell(const ProcCall& call, const QString& text)
{
    ZrMessageBox::Show(text, LeCaption(call), QMessageBox::Ok, QMessageBox::Warning, call.view);
}

// The column of `name`, or -1 with a message naming it (`what` the role).
int LeNeedColumn(const ProcCall& call, const QString& name, const QString& what)
{
    // An empty name skips the lookup and counts as not found. Both cases give -1, and the message
    // then separates a column not chosen from one that is missing.
    const int c = name.isEmpty() ? -1 : call.db->GetChannelIndex(name);
    if (c < 0)
        LeTell(call, name.isEmpty() ? Lang("Choose the %1.", "请选择%1。").arg(what)
                                    : Lang("The column “%1” (%2) is not in the database.", "数据库中没有列“%1”（%2）。")
                                          .arg(name, what));
    return c;
}

// Zero, negative numbers and NaN fail the comparison, and infinity fails isfinite. The steps, gaps
// and widths checked here are handed on as divisions of a line, so they must be finite and above
// zero.
bool LeNeedPositive(const ProcCall& call, double value, const QString& what)
{
    if (value > 0 && std::isfinite(value))
        return true;
    LeTell(call, Lang("%1 must be a positive number.", "%1必须是正数。").arg(what));
    return false;
}

// A file named alone lies beside the database.
QString LeBesideDatabase(const ZrDataBase& db, const QString& name)
{
    // An empty name stays empty instead of turning into the database's folder, because callers
    // test the result with isEmpty. For a database /data/a.zdb, "b.ply" becomes /data/b.ply, while
    // an absolute path passes unchanged.
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(db.GetDbPath()).absoluteDir().filePath(name);
}

// Decides from the database's projection string whether the coordinates are handled as geographic.
// The answer goes to DistanceAlongLine, so it affects how the step of a distance decimation is
// measured.
bool LeIsGeographic(ZrDataBase& db)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(db.GetProjParam());
    return analysis.GetProjMethod() == 1;
}

// The members of array `label`, or empty with a message naming it.
std::vector<int> LeNeedArray(const ProcCall& call, const QString& label, const QString& what)
{
    // Starts empty and is filled by the lookup, so a label that is not found and a label left
    // blank both end as an empty list. Callers must treat empty as a refusal that has already been
    // told.
    std::vector<int> members;
    if (!label.isEmpty())
        call.db->GetArChannelIndex(label, members);
    if (members.empty())
        LeTell(call, label.isEmpty() ? Lang("Choose the %1.", "请选择%1。").arg(what)
                                     : Lang("The array “%1” (%2) is not in the database.", "数据库中没有数组“%1”（%2）。")
                                           .arg(label, what));
    return members;
}

// Real seconds of a line's samples from the chosen date and time columns.
std::vector<double> LeSeconds(ZrLine& line, int date, int time, double surveyDate)
{
    // The result has one entry per value of the time column. A negative `date` means there is no
    // date column: `dates` is then empty and `surveyDate` has to supply the day, which
    // RunLineEditing checks beforehand.
    const std::vector<double> hours = zrsplit::ReadLineColumn(line, time);
    const std::vector<double> dates = date >= 0 ? zrsplit::ReadLineColumn(line, date) : std::vector<double>();
    // Filled with the null value first, so an entry that SampleSeconds does not write reads as
    // null and not as a real time of zero.
    std::vector<double> seconds(hours.size(), kLeNullValue);
    SampleSeconds(dates, hours, surveyDate, seconds);
    return seconds;
}

// Builds the proposal in layers: columns and arrays found in the database, then defaults of the
// tool, then what was stored last time. The order matters, since each layer overwrites the one
// before it.
LineEditParams LeProposed(ZrDataBase& db, LineEditTool tool, const QString& name)
{
    LineEditParams p;
    auto nameOf = [&db](int c) { return c >= 0 ? db.GetChannelName(c) : QString(); };
    // Tries the names in the order given and returns the first one present, or an empty string.
    // The list order is therefore the preference: a database with both "X" and "Lon" proposes "X".
    auto find = [&db](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (const int c = db.GetChannelIndex(QString::fromLatin1(n)); c >= 0)
                return db.GetChannelName(c);
        return QString();
    };
    // The coordinate column set in the database wins over the guesses by name, which are tried
    // only when no index is set.
    p.x = db.GetXIndex() >= 0 ? nameOf(db.GetXIndex()) : find({"X", "Easting", "Longitude", "Lon"});
    p.y = db.GetYIndex() >= 0 ? nameOf(db.GetYIndex()) : find({"Y", "Northing", "Latitude", "Lat"});
    p.date = find({"Date"});
    p.time = find({"Time"});
    QStringList arrays;
    db.GetChannelArrayLabel(arrays);
    if (!arrays.isEmpty())
        p.valueArray = arrays.first();
    if (arrays.size() > 1)
        p.abscissaArray = arrays.at(1);
    // This tool works on the abscissa first and takes values as an extra, so the proposal is
    // turned round. With arrays A and B, other tools get A as values and B as abscissa; here A is
    // the abscissa and B the values. With A alone, the values stay empty.
    if (tool == LineEditTool::ArrayNeaten) {
        p.abscissaArray = arrays.isEmpty() ? QString() : arrays.first();
        p.valueArray = arrays.size() > 1 ? arrays.at(1) : QString();
    }
    // The general default of 10 is meant for distances; for this tool the same field is a step in
    // seconds, so it starts at 1.
    if (tool == LineEditTool::DecimateTime)
        p.distance = 1;
    // completeBaseName drops only the last suffix: "area.v2.zdb" gives "area.v2" and so
    // "area.v2_Resampled.zdb". The name has no folder, so LeWriteResult places it beside the
    // source.
    const QString base = QFileInfo(db.GetDbPath()).completeBaseName();
    switch (tool) {
    case LineEditTool::SamplingSet:
        p.output = base + QStringLiteral("_Resampled.zdb");
        break;
    case LineEditTool::LineExtract:
        // The lines the user picked in the lines list.
        p.scope = zrtool::kSelectedLines;
        p.output = base + QStringLiteral("_Lines.zdb");
        break;
    case LineEditTool::ArrayRows:
        p.output = base + QStringLiteral("_Rows.zdb");
        break;
    case LineEditTool::ArrayResample:
        p.output = base + QStringLiteral("_ArrayResampled.zdb");
        break;
    default:
        break;
    }
    // What the user chose last time on this database.
    const zrtool::ZrToolSettings s(&db, QStringLiteral("Processing"), name);
    // An absent or empty stored text leaves the proposal standing, so a field the user cleared
    // last time is proposed again from the database.
    auto text = [&s](const char* key, QString& out) {
        const QString v = s.Read(QString::fromLatin1(key));
        if (!v.isEmpty())
            out = v;
    };
    auto number = [&s](const char* key, double& out) {
        bool ok = false;
        const double v = s.Read(QString::fromLatin1(key)).toDouble(&ok);
        if (ok && std::isfinite(v))
            out = v;
    };
    // Checks only that the text is an integer, not that it lies in the range of the setting it
    // fills.
    auto integer = [&s](const char* key, int& out) {
        bool ok = false;
        const int v = s.Read(QString::fromLatin1(key)).toInt(&ok);
        if (ok)
            out = v;
    };
    // These keys must match the ones LeRemember writes. Fields without a key here, such as the
    // azimuths, the survey date, the method and the output name, start from their defaults or the
    // proposal each time. A stored Scope also replaces the selected-lines default of line
    // extraction.
    text("X", p.x);
    text("Y", p.y);
    text("Date", p.date);
    text("Time", p.time);
    text("PolygonFile", p.polygonFile);
    text("LayoutFile", p.layoutFile);
    text("ValueArray", p.valueArray);
    text("AbscissaArray", p.abscissaArray);
    number("Distance", p.distance);
    number("Gap", p.gapMinutes);
    integer("Scope", p.scope);
    integer("Retain", p.retain);
    return p;
}

// Called by RunLineEditing only after a tool has succeeded, so a cancelled or refused attempt does
// not change the next proposal. A key added here needs its counterpart at the end of LeProposed.
void LeRemember(ZrDataBase& db, const QString& name, const LineEditParams& p)
{
    zrtool::ZrToolSettings s(&db, QStringLiteral("Processing"), name);
    s.Write(QStringLiteral("X"), p.x);
    s.Write(QStringLiteral("Y"), p.y);
    s.Write(QStringLiteral("Date"), p.date);
    s.Write(QStringLiteral("Time"), p.time);
    s.Write(QStringLiteral("PolygonFile"), p.polygonFile);
    s.Write(QStringLiteral("LayoutFile"), p.layoutFile);
    s.Write(QStringLiteral("ValueArray"), p.valueArray);
    s.Write(QStringLiteral("AbscissaArray"), p.abscissaArray);
    // Seventeen significant digits let a double survive the trip through text unchanged, so the
    // same step is proposed again exactly.
    s.Write(QStringLiteral("Distance"), QString::number(p.distance, 'g', 17));
    s.Write(QStringLiteral("Gap"), QString::number(p.gapMinutes, 'g', 17));
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Retain"), p.retain);
    s.Save();
}

// `params` goes in as the proposal and comes back as the user's choice. When the dialog is
// cancelled it keeps the proposed values and false is returned.
bool LeAsk(ProcCall& call, LineEditTool tool, LineEditParams& params)
{
    // An installed answer replaces the dialog completely: neither CDlgLineEdit nor
    // RunProcessingDialog is reached, and its return value stands for OK or cancel.
    if (LeAnswer())
        return LeAnswer()(tool, params);
    CDlgLineEdit dialog(call.db, tool, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

// A split result as the function's answer: done, or back to the checkpoint
// (a refusal told with the database's reason).
int LeFinishSplit(ProcCall& call, LeRun& run, int result)
{
    if (result == zrsplit::kSplitDone)
        return run.Done();
    if (result == zrsplit::kSplitRefused) {
        // The reason is copied before Fail, because the rollback works on the same database and
        // could replace its last error. The message comes after the rollback, so no half-made
        // split is pending while the box is open.
        const QString why = call.db->GetLastError();
        run.Fail();
        LeTell(call, why.isEmpty() ? Lang("The database refused a new line.", "数据库拒绝添加新测线。") : why);
        return -1;
    }
    // Any other result, such as a cancel, rolls back without a message.
    return run.Fail();
}

// A new database written by `work` to a temporary file, renamed over the
// target when whole; the result path handed to the frame.
int LeWriteResult(ProcCall& call, LeRun& run, const LineEditParams& params,
                  const std::function<bool(const QString& temp, zrtool::ZrStepper& stepper, QString& error)>& work)
{
    // The name is completed before it is checked, so the file name test sees it with its
    // extension. An empty name is caught separately through params.output, since `target` is no
    // longer a reliable sign of it.
    const QString target = LeBesideDatabase(*call.db, zrtool::WithDatabaseExtension(params.output));
    if (params.output.isEmpty() || !zrtool::IsFitDatabaseFileName(QFileInfo(target).fileName())) {
        LeTell(call, params.output.isEmpty() ? Lang("Name the result database.", "请为结果数据库命名。")
                                             : zrtool::ForbiddenFileNameText());
        return run.Fail();
    }
    zrtool::ZrNewDatabaseFile file(call.frame, target);
    // A target that is the open source itself is refused, because the work still reads from that
    // database while the result is being written.
    if (file.IsOccupiedBy(*call.db)) {
        LeTell(call, zrtool::ZrNewDatabaseFile::OccupiedText());
        return run.Fail();
    }
    file.AgreeToReplace();
    zrtool::ZrStepper stepper(LeProgress());
    stepper.Begin(LeCaption(call), 500);
    QString error;
    // `work` writes only to the temporary path. It returns false on failure or cancel and sets
    // `error` only when there is something to tell, so an empty error ends quietly.
    const bool ok = work(file.TempPath(), stepper, error);
    // Ends the progress on both outcomes, before a message or the commit can put up a window.
    stepper.End();
    if (!ok) {
        // The unfinished temporary file is dropped and the existing target has not been touched up
        // to this point.
        file.Discard();
        if (!error.isEmpty())
            LeTell(call, error);
        return run.Fail();
    }
    if (!file.Commit(LeCaption(call), call.view))
        return run.Fail();
    // Set only after the rename has succeeded, so a failed run hands the frame no path from here.
    call.result[0] = file.Target();
    return run.Done();
}

int LeSinglePointEdit(ProcCall& call, LeRun& run)
{
    ZrDataBase* db = call.db;
    CDlgGridView* view = call.view;
    // Captured by reference in the callback below, so it is declared before the dialog and
    // outlives it. It records whether any line was written, and that alone decides the outcome at
    // the end.
    bool synced = false;
    section::CDlgSectionPointEdit dialog(db, view);
    if (call.frame)
        dialog.SetTargets(MainFrameSectionTargets(*call.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(view));
    // The spreadsheet shows the written line at once while the editor stays
    // open; the sync belongs to this run, so a failure after it returns the
    // database to where it was.
    dialog.SetLinesWritten([&synced, db, view](const std::vector<int>& lines) {
        synced = true;
        const int shown = db->GetIndex();
        // The binary search needs `lines` in ascending order. Only the line on display is
        // refreshed; other written lines need no redraw.
        if (view && std::binary_search(lines.begin(), lines.end(), shown))
            view->RefreshLineView(shown, true);
    });
    // Called after the targets, the busy key and the callback are set and before the dialog runs,
    // so that an editor with nothing to show is refused without opening.
    if (!dialog.OnInitDialog()) {
        LeTell(call, Lang("The database has no line to edit.", "数据库中没有可编辑的测线。"));
        return run.Fail();
    }
    ZrModalDialog::Run(dialog);
    // The way the dialog was closed does not count. If a sync took place, the run is committed; if
    // none did, there is nothing to keep and the function answers -1.
    return synced ? run.Done() : run.Fail();
}

int LeInteractiveSplit(ProcCall& call, LeRun& run)
{
    ZrDataBase& db = *call.db;
    // Works on the line current in the database, not on a scope. It must exist and have two
    // points, as a cut needs a point on either side.
    const int line = db.GetIndex();
    ZrLine* raw = db.GetLine(line);
    if (!raw || raw->GetPointCount() < 2) {
        LeTell(call, Lang("The current line has fewer than two points to cut between.", "当前测线不足两个测点，无法分割。"));
        return run.Fail();
    }
    const zrtool::ZrToolSettings remembered(&db, QStringLiteral("Processing"), QString::fromUtf8(call.function->name));
    CDlgInteractiveSplit dialog(&db, line, db.GetChannelIndex(remembered.Read(QStringLiteral("Profile"))), call.view);
    dialog.setWindowTitle(LeCaption(call));
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return run.Fail();
    // Read while the dialog is still alive, since the chart belongs to it. Accepting without a
    // single cut is handled like a cancel.
    const std::vector<int> cuts = dialog.Chart()->Cuts();
    if (cuts.empty())
        return run.Fail();
    {
        // The profile column is stored once cuts are accepted, before the split runs, so it is
        // remembered even if the split then fails.
        zrtool::ZrToolSettings s(&db, QStringLiteral("Processing"), QString::fromUtf8(call.function->name));
        s.Write(QStringLiteral("Profile"), dialog.ProfileCombo()->currentText());
        s.Save();
    }
    zrtool::ZrStepper stepper(LeProgress());
    stepper.Begin(LeCaption(call), 500);
    // The `true` asks for the raw line to be deleted, so the pieces take its place. The callback
    // adds no names and leaves the naming of the pieces to WriteLinePlans.
    const int r = WriteLinePlans(
        db, {line}, true,
        [&cuts](int, ZrLine& l, zrsplit::ZrSplitPlan& plan, std::vector<zrsplit::ZrLineName>&) {
            plan = CutPieces(l.GetPointCount(), cuts);
            return true;
        },
        &stepper);
    stepper.End();
    return LeFinishSplit(call, run, r);
}

} // namespace

// Exact, case-sensitive match against a fixed table. Several menu functions may lead to one tool,
// as the three interactive splits do. A name not listed gives Unknown, which RunLineEditing
// reports as not available, so a new function needs its row here.
LineEditTool LineEditToolOf(const QString& function)
{
    static const std::pair<const char*, LineEditTool> kTools[] = {
        {"MarineSplitPlyFileDlg", LineEditTool::SplitPolygon},
        {"AeromagSplitPlyFileDlg", LineEditTool::SplitPolygon},
        {"HumanMadeSplitPlyFileDlg", LineEditTool::SplitPolygon},
        {"MarineSplitAzimuthDlg", LineEditTool::SplitAzimuth},
        {"MarineSplitPointDistanceDlg", LineEditTool::SplitPointSpacing},
        {"MarineSplitDateTimeDlg", LineEditTool::SplitDateTime},
        {"MarineSplitInteractiveDlg", LineEditTool::SplitInteractive},
        {"AeromagSplitInteractiveDlg", LineEditTool::SplitInteractive},
        {"HumanMadeSplitInteractiveDlg", LineEditTool::SplitInteractive},
        {"AeromagSplitPresetDlg", LineEditTool::SplitPreset},
        {"MarineDecimateDistanceDlg", LineEditTool::DecimateDistance},
        {"MarineDecimateTimeDlg", LineEditTool::DecimateTime},
        {"AeromagSamplingSetDlg", LineEditTool::SamplingSet},
        {"EMDataTrimArrayNeatenDlg", LineEditTool::ArrayNeaten},
        {"EMDataTrimLineExtractDlg", LineEditTool::LineExtract},
        {"EMDataTrimArray2ChannelDlg", LineEditTool::ArrayRows},
        {"EMDataTrimArrayResampleDlg", LineEditTool::ArrayResample},
        {"EMDataTrimSinglePointEditDlg", LineEditTool::PointEdit},
    };
    for (const auto& [name, tool] : kTools)
        if (function == QLatin1String(name))
            return tool;
    return LineEditTool::Unknown;
}

// Passing an empty function brings the real dialog back.
void SetLineEditAnswer(LineEditAnswer answer) { LeAnswer() = std::move(answer); }

void SetLineEditProgress(zr::ZrToolProgress progress)
{
    // One usable callback is enough to install the replacement. A progress with all three empty
    // clears it, and later runs use the frame's display again.
    if (progress.begin || progress.step || progress.end)
        LeProgressSeam() = std::move(progress);
    else
        LeProgressSeam().reset();
}

// Takes a call from its function name to a finished run: find the tool, ask for parameters, check
// columns and numbers, work, then commit or roll back. It returns 0 when done and -1 after a
// failure or cancel. From the moment `run` exists, each way out must pass through its Fail or
// Done, directly or by a helper.
int RunLineEditing(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    const QString name = QString::fromUtf8(call.function->name);
    const LineEditTool tool = LineEditToolOf(name);
    // Decided before LeRun is built, so an unknown function opens no run that would have to be
    // closed.
    if (tool == LineEditTool::Unknown)
        return NotAvailable(call);
    LeRun run(call);
    // These two tools bring their own dialogs and skip the shared parameters and checks below.
    if (tool == LineEditTool::PointEdit)
        return LeSinglePointEdit(call, run);
    if (tool == LineEditTool::SplitInteractive)
        return LeInteractiveSplit(call, run);

    LineEditParams p = LeProposed(db, tool, name);
    if (!LeAsk(call, tool, p))
        return run.Fail();

    // Columns and numbers the tool needs, each refusal naming what is wrong.
    int x = -1, y = -1, date = -1, time = -1;
    // Resampling belongs to either group depending on byTime. For a tool that uses neither, the
    // indexes stay at -1 and are not read.
    const bool usesXY = tool == LineEditTool::SplitPolygon || tool == LineEditTool::SplitAzimuth ||
                        tool == LineEditTool::SplitPointSpacing || tool == LineEditTool::SplitPreset ||
                        tool == LineEditTool::DecimateDistance || (tool == LineEditTool::SamplingSet && !p.byTime);
    const bool usesTime = tool == LineEditTool::SplitDateTime || tool == LineEditTool::DecimateTime ||
                          (tool == LineEditTool::SamplingSet && p.byTime);
    if (usesXY) {
        // The || stops at the first missing column, so the user gets one message at a time.
        if ((x = LeNeedColumn(call, p.x, Lang("X column", "X 列"))) < 0 ||
            (y = LeNeedColumn(call, p.y, Lang("Y column", "Y 列"))) < 0)
            return run.Fail();
    }
    if (usesTime) {
        if ((time = LeNeedColumn(call, p.time, Lang("time column", "时间列"))) < 0)
            return run.Fail();
        // An empty date name is allowed and leaves `date` at -1; a name that is given but not
        // found is refused.
        if (!p.date.isEmpty() && (date = LeNeedColumn(call, p.date, Lang("date column", "日期列"))) < 0)
            return run.Fail();
        double key = 0;
        // Without a date column the typed date must be positive and convertible. Only the success
        // of the conversion counts here; `key` is discarded, and the date itself is used later in
        // LeSeconds.
        if (date < 0 && !(p.surveyDate > 0 && ProcessTools::GetDateTimeKey(p.surveyDate, 0.0, key))) {
            LeTell(call, Lang("Without a date column, type the survey date (yyyymmdd).", "没有日期列时请输入测量日期（年月日）。"));
            return run.Fail();
        }
    }
    // Resolved after the dialog, because the scope is one of its answers.
    const std::vector<int> lines = zrtool::LinesOfScope(db, p.scope);
    const bool deleteRaw = p.retain == 1;
    // Only built here. Each case calls Begin after its last check, so a refusal leaves no progress
    // display open. The tools that write a new database leave this one unused and get another from
    // LeWriteResult.
    zrtool::ZrStepper stepper(LeProgress());
    DatabaseProcessor processor(&db, &stepper);
    int result = zrsplit::kSplitInvalid;

    switch (tool) {
    case LineEditTool::SplitPolygon: {
        const QString path = LeBesideDatabase(db, p.polygonFile);
        PolygonSet polygons;
        // The tests run from cheap to costly, and `polygons` is filled by the last one, so it may
        // be used only once all three have passed.
        if (path.isEmpty() || !QFileInfo(path).isFile() || !polygons.Read(path)) {
            LeTell(call, Lang("The polygon file “%1” cannot be read.", "无法读取多边形文件“%1”。").arg(path));
            return run.Fail();
        }
        stepper.Begin(LeCaption(call), 500);
        result = processor.SplitByPolygon(x, y, p.scope, p.retain, p.pieces, p.location, polygons);
        break;
    }
    case LineEditTool::SplitAzimuth:
        if (p.azimuths.empty()) {
            LeTell(call, Lang("Set at least one azimuth of the lines.", "请至少设置一个测线方位角。"));
            return run.Fail();
        }
        // The factor is checked before the split starts, so zero or a negative number does not
        // reach the processor.
        if (p.decimate < 1) {
            LeTell(call, Lang("The decimating factor must be a whole number of at least 1.", "抽稀因子必须是不小于 1 的整数。"));
            return run.Fail();
        }
        stepper.Begin(LeCaption(call), 500);
        result = processor.SplitByAzimuth(x, y, p.scope, p.retain, p.deviate, p.decimate, p.azimuths);
        break;
    case LineEditTool::SplitPointSpacing:
        if (!LeNeedPositive(call, p.distance, Lang("The point spacing", "点距")))
            return run.Fail();
        stepper.Begin(LeCaption(call), 500);
        result = processor.SplitPointDistance(x, y, p.scope, p.distance, p.retain);
        break;
    case LineEditTool::SplitDateTime: {
        if (!LeNeedPositive(call, p.gapMinutes, Lang("The time gap", "时间间隔")))
            return run.Fail();
        // The gap is entered in minutes while LeSeconds gives seconds, so 10 minutes are compared
        // as 600.
        const double gap = p.gapMinutes * 60.0;
        stepper.Begin(LeCaption(call), 500);
        result = WriteLinePlans(
            db, lines, deleteRaw,
            [&](int, ZrLine& l, zrsplit::ZrSplitPlan& plan, std::vector<zrsplit::ZrLineName>&) {
                plan = TimeGapPieces(LeSeconds(l, date, time, p.surveyDate), gap);
                return true;
            },
            &stepper);
        break;
    }
    case LineEditTool::SplitPreset: {
        // The shared distance field serves here as the half-width of the corridor around a planned
        // line.
        if (!LeNeedPositive(call, p.distance, Lang("The corridor half-width", "走廊半宽")))
            return run.Fail();
        const QString path = LeBesideDatabase(db, p.layoutFile);
        zrtool::ZrSecondDatabase layout;
        if (path.isEmpty() || !layout.Open(call.frame, path)) {
            LeTell(call, Lang("The layout database “%1” cannot be read.", "无法读取布设数据库“%1”。").arg(path));
            return run.Fail();
        }
        ZrDataBase& plan = *layout.Get();
        // The layout's own coordinate columns are preferred; otherwise columns named as in the
        // source are looked up. `plan` refers into `layout`, which must stay open while the lines
        // are read.
        const int px = plan.GetXIndex() >= 0 ? plan.GetXIndex() : plan.GetChannelIndex(p.x);
        const int py = plan.GetYIndex() >= 0 ? plan.GetYIndex() : plan.GetChannelIndex(p.y);
        std::vector<LayoutLine> planned;
        // If either column is missing, nothing is collected and the HasSegments test below turns
        // that into a message. Lines that cannot be fetched are passed over.
        if (px >= 0 && py >= 0)
            for (int l = 0; l < plan.GetLineCount(); ++l)
                if (ZrLine* line = plan.GetLine(l)) {
                    const LineIndex record = plan.GetLineIndex(l);
                    planned.push_back({record.lineStyle, record.lineNo, zrsplit::ReadLineColumn(*line, px),
                                       zrsplit::ReadLineColumn(*line, py)});
                }
        // The planned lines are moved into the index, so from here on they are reached through
        // index.Lines() and no longer through `planned`.
        const PlannedLineIndex index(std::move(planned), p.distance);
        if (index.TooWide()) {
            LeTell(call, Lang("The planned lines of the layout database “%1” lie too far apart to be compared: "
                              "check their coordinates.",
                              "布设数据库“%1”中的设计测线相距过远，无法比较：请检查其坐标。")
                             .arg(path));
            return run.Fail();
        }
        if (!index.HasSegments()) {
            LeTell(call, Lang("The layout database “%1” holds no planned line with two located points.",
                              "布设数据库“%1”中没有含两个以上定位点的设计测线。")
                             .arg(path));
            return run.Fail();
        }
        stepper.Begin(LeCaption(call), 500);
        result = WriteLinePlans(
            db, lines, deleteRaw,
            [&](int, ZrLine& l, zrsplit::ZrSplitPlan& out, std::vector<zrsplit::ZrLineName>& names) {
                std::vector<int> owners;
                out = CorridorPieces(zrsplit::ReadLineColumn(l, x), zrsplit::ReadLineColumn(l, y), index, owners);
                for (int o : owners) {
                    const LayoutLine& pl = index.Lines()[static_cast<std::size_t>(o)];
                    names.push_back({pl.type, pl.number});
                }
                return true;
            },
            &stepper);
        break;
    }
    case LineEditTool::DecimateDistance:
    case LineEditTool::DecimateTime: {
        if (!LeNeedPositive(call, p.distance, Lang("The step", "步长")))
            return run.Fail();
        // Only the distance key depends on the kind of coordinates, so the projection is not
        // examined for a time step.
        const bool geographic = tool == LineEditTool::DecimateDistance && LeIsGeographic(db);
        stepper.Begin(LeCaption(call), 500);
        // Decimation passes `true` for deleting the raw lines whatever Retain says, so the thinned
        // line replaces the original.
        result = WriteLinePlans(
            db, lines, true,
            [&](int, ZrLine& l, zrsplit::ZrSplitPlan& plan, std::vector<zrsplit::ZrLineName>&) {
                // The key is seconds for one tool and distance along the line for the other. The
                // step must be in the same unit, which is why a single plan function serves both.
                const std::vector<double> key =
                    tool == LineEditTool::DecimateTime
                        ? LeSeconds(l, date, time, p.surveyDate)
                        : DistanceAlongLine(zrsplit::ReadLineColumn(l, x), zrsplit::ReadLineColumn(l, y), geographic);
                plan = DecimationPlan(key, p.distance);
                return true;
            },
            &stepper);
        break;
    }
    case LineEditTool::ArrayNeaten: {
        // The abscissa array is required because the order comes from it; the value array is
        // optional and `values` stays empty without one.
        const std::vector<int> abscissa = LeNeedArray(call, p.abscissaArray, Lang("abscissa array", "横坐标数组"));
        if (abscissa.empty())
            return run.Fail();
        std::vector<int> values;
        if (!p.valueArray.isEmpty()) {
            values = LeNeedArray(call, p.valueArray, Lang("value array", "数值数组"));
            if (values.empty())
                return run.Fail();
            // Elements are paired by position, so 20 abscissas with 19 values would leave one
            // without a partner.
            if (values.size() != abscissa.size()) {
                LeTell(call, Lang("The arrays “%1” and “%2” have different element counts.", "数组“%1”和“%2”的元素个数不同。")
                                 .arg(p.abscissaArray, p.valueArray));
                return run.Fail();
            }
        }
        // The array columns are rewritten in place, so protected ones are refused before any
        // record changes.
        if (zrtool::RefuseProtectedColumns(db, abscissa, call.view) || zrtool::RefuseProtectedColumns(db, values, call.view))
            return run.Fail();
        stepper.Begin(LeCaption(call), 500);
        // Returns a plain success flag instead of a split result, so this case ends its progress
        // and run itself and does not go on to LeFinishSplit.
        const bool ok = ReorderArrayRecords(db, lines, abscissa, values, &stepper);
        stepper.End();
        if (!ok)
            return run.Fail();
        LeRemember(db, name, p);
        return run.Done();
    }
    case LineEditTool::SamplingSet: {
        if (!LeNeedPositive(call, p.distance, Lang("The interval", "间隔")))
            return run.Fail();
        zrresdb::ResamplePlan plan;
        plan.mode = p.byTime ? zrresdb::ResampleMode::Time : zrresdb::ResampleMode::Distance;
        // The two key columns change meaning with the mode: date and time when resampling by time,
        // X and Y when by distance.
        plan.first = p.byTime ? date : x;
        plan.second = p.byTime ? time : y;
        // The shared check above accepts a typed survey date in place of a column, but the plan
        // carries only column indexes, so that is not enough here.
        if (p.byTime && date < 0) {
            LeTell(call, Lang("Resampling by time needs a date column.", "按时间重采样需要日期列。"));
            return run.Fail();
        }
        plan.interval = p.distance;
        plan.method = std::clamp(p.method, 0, 3);
        // Collects the numeric columns to resample, leaving out the two key columns. A column
        // whose head cannot be read is skipped.
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ChannelHead head;
            if (c != plan.first && c != plan.second && db.GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC)
                plan.values.push_back(c);
        }
        const int r = LeWriteResult(call, run, p, [&](const QString& temp, zrtool::ZrStepper& s, QString& error) {
            return zrresdb::WriteResampledDatabase(db, plan, temp, &s, error) == 1;
        });
        // LeWriteResult has already committed or rolled back, so its answer is returned directly;
        // going on to LeFinishSplit would close the run a second time.
        if (r != -1)
            LeRemember(db, name, p);
        return r;
    }
    case LineEditTool::LineExtract: {
        if (lines.empty()) {
            LeTell(call, Lang("No line is in the chosen scope.", "所选范围内没有测线。"));
            return run.Fail();
        }
        // Lists every column in database order, so the extract keeps them all: three columns give
        // 0, 1, 2.
        std::vector<int> channels(static_cast<std::size_t>(db.GetChannelCount()));
        for (int c = 0; c < db.GetChannelCount(); ++c)
            channels[static_cast<std::size_t>(c)] = c;
        const int r = LeWriteResult(call, run, p, [&](const QString& temp, zrtool::ZrStepper&, QString& error) {
            if (db.SaveSubFile(temp, lines, channels, -1, 0))
                return true;
            // Copied at once, so that LeWriteResult can tell the database's own reason after the
            // temporary file is discarded.
            error = db.GetLastError();
            return false;
        });
        if (r != -1)
            LeRemember(db, name, p);
        return r;
    }
    case LineEditTool::ArrayRows: {
        ArrayRowsInput input;
        input.lines = lines;
        input.values = LeNeedArray(call, p.valueArray, Lang("value array", "数值数组"));
        if (input.values.empty())
            return run.Fail();
        // The abscissa is optional, but once named it must exist and match the value array in
        // length.
        if (!p.abscissaArray.isEmpty()) {
            input.abscissa = LeNeedArray(call, p.abscissaArray, Lang("abscissa array", "横坐标数组"));
            if (input.abscissa.empty())
                return run.Fail();
            if (input.abscissa.size() != input.values.size()) {
                LeTell(call, Lang("The arrays “%1” and “%2” have different element counts.", "数组“%1”和“%2”的元素个数不同。")
                                 .arg(p.abscissaArray, p.valueArray));
                return run.Fail();
            }
        }
        // An empty station name leaves input.station at its initial value; a name that is given
        // must exist.
        if (!p.station.isEmpty() && (input.station = LeNeedColumn(call, p.station, Lang("station column", "测点列"))) < 0)
            return run.Fail();
        const int r = LeWriteResult(call, run, p, [&](const QString& temp, zrtool::ZrStepper& s, QString& error) {
            return ArrayToRows(db, input, temp, &s, error);
        });
        if (r != -1)
            LeRemember(db, name, p);
        return r;
    }
    case LineEditTool::ArrayResample: {
        // The members found here only prove that the array exists. The fill below looks them up
        // again in the copy.
        std::vector<int> members = LeNeedArray(call, p.valueArray, Lang("value array", "数值数组"));
        if (members.empty())
            return run.Fail();
        // Uses the lines selected in the database and not the scope from the parameters, so the
        // `lines` list above plays no part.
        std::vector<int> selected = zrtool::SelectedLines(db);
        if (selected.empty()) {
            LeTell(call, Lang("Select the lines to resample.", "请选择要重采样的测线。"));
            return run.Fail();
        }
        const QString label = p.valueArray;
        // Clamped before the cast, so a number outside 0 to 3 cannot become an enum value without
        // a meaning.
        const auto method = static_cast<ZrFillMethod>(std::clamp(p.method, 0, 3));
        std::vector<int> channels(static_cast<std::size_t>(db.GetChannelCount()));
        for (int c = 0; c < db.GetChannelCount(); ++c)
            channels[static_cast<std::size_t>(c)] = c;
        const int r = LeWriteResult(call, run, p, [&](const QString& temp, zrtool::ZrStepper& s, QString& error) {
            // The selected lines are first saved unchanged to the temporary file and filled there,
            // so the source array is not altered.
            if (!db.SaveSubFile(temp, selected, channels, -1, 0)) {
                error = db.GetLastError();
                return false;
            }
            // The copy's array, filled across its elements, every line of it.
            auto copy = std::make_unique<ZrDataBase>();
            if (!copy->ReadFile(temp)) {
                error = copy->GetLastError();
                return false;
            }
            // The copy holds just the lines picked in the source, so selecting all of them covers
            // exactly that choice.
            copy->SelectedAll(true);
            std::vector<int> inCopy;
            // Column indexes are looked up by label in the copy, since those found in the source
            // belong to another database.
            copy->GetArChannelIndex(label, inCopy);
            DatabaseProcessor work(copy.get(), &s);
            // Fails without setting `error`, so a cancelled fill ends without a message.
            if (work.InterpolateArray(inCopy, false, method, 1) != 1)
                return false;
            // The fill changes only the opened copy, so it must be saved back to the temporary
            // file. `copy` is destroyed when the callback returns, which is before LeWriteResult
            // renames that file.
            if (!copy->SaveFile()) {
                error = copy->GetLastError();
                return false;
            }
            return true;
        });
        if (r != -1)
            LeRemember(db, name, p);
        return r;
    }
    default:
        return run.Fail();
    }
    // Reached only by the split and decimation cases that left the switch by break, each of which
    // has called Begin. The progress ends first so that a refusal message does not appear over it.
    stepper.End();
    const int answer = LeFinishSplit(call, run, result);
    if (answer != -1)
        LeRemember(db, name, p);
    return answer;
}

// Registers RunLineEditing as the kernel for line editing. Until this has been called, the
// registry does not get the function from here.
void InstallLineEditingDialogs()
{
    ProcessingRegistry::SetKernel(Kernel::LineEditing, RunLineEditing);
}

} // namespace zr::proc
