// The levelling functions of the processing registry: crossover errors,
// statistical, system and point levelling, and the accuracy of repeated
// lines.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/profile/CDlgChartView.h"
#include "database/tools/DeleteColumns.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/ProcessingReportViewer.h"
#include "processing/dialogs/levelling/CDlgLevelling.h"
#include "processing/dialogs/levelling/LevellingJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Stops the worker's run: the database goes back to the checkpoint.
struct LdStop : std::runtime_error {
    // The text is fixed and meant for no user; the message to show travels in LevelRun::m_failure.
    LdStop() : std::runtime_error("levelling stopped") {}
};

// Fills `params` from the seam if one is set, else from the dialog. False means cancelled; with
// the dialog, `params` then keeps the proposal.
bool LdAsk(ProcCall& call, LevelTool tool, LevelParams& params, const LevelAnswer& seam)
{
    if (seam)
        return seam(params);
    CDlgLevelling dialog(call.db, tool, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

// A sink takes the place of the viewer, so a report goes to exactly one of the two.
void LdShowReport(const QcReport& report, const LevelReportSink& sink, const QString& name, QWidget* parent)
{
    if (sink)
        sink(report);
    else
        ShowProcessingReport(report, name, parent);
}

// The result database's file beside the survey (a bare name), checked.
bool LdTarget(ZrDataBase& db, const QString& typed, QString& target, QString& error)
{
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        error = Lang("Please enter the file of the result database.", "请输入结果数据库的文件名。");
        return false;
    }
    // The extension goes on before the check, so the name tested is the one the file will have.
    target = zrtool::WithDatabaseExtension(name);
    if (!zrtool::IsFitDatabaseFileName(QFileInfo(target).fileName())) {
        error = zrtool::ForbiddenFileNameText();
        return false;
    }
    // A relative name is placed in the survey's folder and not in the process's working directory;
    // an absolute path is kept as typed.
    if (QFileInfo(target).isRelative())
        target = QFileInfo(db.GetDbPath()).absoluteDir().filePath(target);
    return true;
}

// The feedback of a kernel on the worker: progress into the database's
// progress, the progress dialog's Cancel into the kernel's flag.
struct LdFeedback {
    // The kernel holds a pointer to this flag and the callback captures `this`, so the object must
    // stay where it is and outlive the kernel call. The atomic member already prevents copying.
    std::atomic<bool> cancel{false};
    ProcessingFeedback feedback;
    LdFeedback(ZrDataBase& db, double from, double to)
    {
        feedback.cancel = &cancel;
        feedback.progress = [this, &db, from, to](double f) {
            // Maps the kernel's own 0 to 1 into its share of the whole run: with 0.1 to 0.6, a
            // kernel halfway through shows 0.35.
            db.SetProgress(from + (to - from) * std::clamp(f, 0.0, 1.0));
            // The user's Cancel is looked at only when the kernel reports progress, and the flag
            // is never reset within one feedback.
            if (db.ProgressCancel())
                cancel.store(true);
        };
    }
};

// One run of one tool, from the proposal to the report. The members carry the state between the
// stages: Check() settles the datum, Work() leaves the message or the report behind, and
// RunWithResult() picks them up once the worker has returned. An object is meant for a single
// Run().
class LevelRun {
public:
    // Dereferences the call's database, so RunLevelling() has to reject a null one before it
    // constructs this.
    LevelRun(ProcCall& call, LevelTool tool) : m_call(call), m_db(*call.db), m_tool(tool)
    {
        m_caption = call.caption.isEmpty() ? LevelToolTitle(tool) : call.caption;
    }

    // Returns 0 when the tool finished and -1 when it was cancelled, refused or failed. Repeated
    // lines go their own way because they write neither a column nor a database.
    int Run(const LevelAnswer& answer, const LevelReportSink& sink)
    {
        m_params = ProposedLevelParams(m_db, *m_call.function);
        if (!LdAsk(m_call, m_tool, m_params, answer))
            return -1;
        m_sink = sink;
        switch (m_tool) {
        case LevelTool::Repeat:
            return RunRepeat();
        case LevelTool::Crossovers:
        case LevelTool::Median:
        case LevelTool::System:
        case LevelTool::Point:
            return RunWithResult();
        case LevelTool::Unknown:
            break;
        }
        return -1;
    }

private:
    // Shows the warning and returns -1, so that a caller can leave with `return Refuse(...)`.
    int Refuse(const QString& text)
    {
        ZrMessageBox::Show(text, m_caption, QMessageBox::Ok, QMessageBox::Warning, m_call.view);
        return -1;
    }

    // Crossovers alone leave the survey unchanged. Repeated lines never get as far as asking this.
    bool ChangesColumn() const { return m_tool != LevelTool::Crossovers; }

    // The checks that speak to the user before anything is written.
    bool Check()
    {
        // Needs m_lines filled from the scope first. On success m_datum is set for system
        // levelling; on false the user has already been told or has answered No himself, so the
        // caller adds no message.
        QString error;
        const auto no = [&](const QString& text) {
            Refuse(text);
            return false;
        };
        // The probe is thrown away; the call only serves to have the column names tested against
        // the database.
        LevelInput probe;
        // The columns are checked on no line: reading is the worker's.
        if (!ReadLevelInput(m_db, m_params, {}, NeedsTime(), probe, &error))
            return no(error);
        if (m_lines.empty())
            return no(Lang("There is no line to work on: check the lines chosen.", "没有可处理的测线：请检查所选测线。"));
        if (m_tool == LevelTool::System && m_params.datum.trimmed().isEmpty())
            return no(Lang("Please choose the datum line.", "请选择基准线。"));
        if (m_tool == LevelTool::System) {
            const QStringList names = LevelLineNames(m_db);
            // The position in the list of names is used as the line's index in the database, the
            // same index m_lines holds. The datum must be found among those lines, since a scope
            // can leave it out.
            const int datum = int(names.indexOf(m_params.datum.trimmed()));
            if (datum < 0 || std::find(m_lines.begin(), m_lines.end(), datum) == m_lines.end())
                return no(Lang("The datum line %1 is not among the lines levelled.", "基准线 %1 不在调平的测线中。")
                              .arg(m_params.datum.trimmed()));
            m_datum = datum;
            // A tie held as the datum leaves a tilt of the whole survey free
            // when the lines take trends: the ties would absorb it. A line
            // held with its trend pins it.
            if (m_params.trend != int(LevelTrend::None) && IsTieLine(m_db, datum))
                return no(Lang("With a trend, the datum must be a survey line, not the tie line %1: its trend is "
                               "held with its level.",
                               "使用趋势时，基准线必须是测线而不是切割线 %1：其趋势与其水平一同保持。")
                              .arg(m_params.datum.trimmed()));
        }
        if (m_tool == LevelTool::Median && !(m_params.iterations >= 1 && m_params.iterations <= 100))
            return no(Lang("The passes must be 1 to 100.", "迭代次数必须为 1 到 100。"));
        if (m_tool == LevelTool::Point) {
            if (!m_params.typedControl) {
                // The control column is looked up here because ReadLevelInput() is not what reads
                // it: WorkPoint() fetches it line by line.
                const int c = m_db.GetChannelIndex(m_params.control.trimmed());
                ChannelHead head;
                if (c < 0 || !m_db.GetChannelHead(c, head) || head.dataStyle != ZR_STYLE_NUMERIC)
                    return no(m_params.control.trimmed().isEmpty()
                                  ? Lang("Please choose the column of control values.", "请选择控制值列。")
                                  : Lang("The control column \"%1\" is not a numeric column of this database.",
                                         "控制值列“%1”不是此数据库的数值列。")
                                        .arg(m_params.control.trimmed()));
            } else if (!std::isfinite(m_params.controlValue) || !std::isfinite(m_params.controlDistance)) {
                return no(Lang("The control value and its distance must be numbers.", "控制值及其距离必须是数字。"));
            }
        }
        if (ChangesColumn()) {
            const QString out = m_params.output.trimmed();
            if (out.isEmpty())
                return no(Lang("Please enter the name of the output column.", "请输入输出列的名称。"));
            // A name not yet in the database needs no more checks; the column is added later by
            // `prepare`.
            const int existing = m_db.GetChannelIndex(out);
            if (existing >= 0) {
                ChannelHead head;
                // An existing column can be overwritten only if it is numeric and carries no array
                // label.
                if (!m_db.GetChannelHead(existing, head) || head.dataStyle != ZR_STYLE_NUMERIC ||
                    !head.arrayLabel.isEmpty())
                    return no(Lang("The output column \"%1\" is not a numeric column.", "输出列“%1”不是数值列。")
                                  .arg(out));
                if (zrtool::RefuseProtectedColumns(m_db, {existing}, m_call.view))
                    return false;
                // Overwriting an input is allowed but has to be confirmed, because the raw
                // readings are replaced. Empty names are skipped, as they stand for no column.
                const QStringList inputs = {m_params.x, m_params.y, m_params.value, m_params.time, m_params.date,
                                            m_params.control};
                for (const QString& in : inputs)
                    if (!in.trimmed().isEmpty() && m_db.GetChannelIndex(in.trimmed()) == existing &&
                        !ZrMessageBox::AskYesNo(Lang("The output column \"%1\" is one of the inputs: write over it?",
                                                     "输出列“%1”是输入列之一：是否覆盖？")
                                                    .arg(out),
                                                m_caption, m_call.view))
                        return false;
            }
        }
        return true;
    }

    // Only a trend in time needs the time column; other runs go ahead without one.
    bool NeedsTime() const { return m_tool == LevelTool::System && m_params.trend == int(LevelTrend::Time); }

    // Runs the tools that write a result database. All questions come before any change; then the
    // worker writes the column and a temporary file. The file is committed first and the column's
    // own checkpoint second, so that a failure at the file can still take the column out.
    // Parameters are remembered and the report is shown only after both.
    int RunWithResult()
    {
        m_lines = zrtool::LinesOfScope(m_db, m_params.scope);
        if (!Check())
            return -1;
        QString target, error;
        if (!LdTarget(m_db, m_params.result, target, error))
            return Refuse(error);
        // The worker writes to this object's temporary path; the target is left to Commit() after
        // a complete run, so a failed run does not cost the user an existing file.
        zrtool::ZrNewDatabaseFile file(m_call.frame, target);
        // Asked before the question about replacing, since a Yes to that would be of no use for an
        // occupied file.
        if (file.IsOccupiedBy(m_db))
            return Refuse(zrtool::ZrNewDatabaseFile::OccupiedText());
        if (!file.ConfirmReplace(Lang("The database \"%1\" exists. Replace it?", "数据库“%1”已存在，是否替换？")
                                     .arg(QFileInfo(file.Target()).fileName()),
                                 m_caption, m_call.view))
            return -1;

        // The column goes in inside the call's checkpoint; without a frame
        // run this function keeps one of its own, so a failure after the
        // worker (the result file not committed) still takes it out.
        std::unique_ptr<zrtool::ZrToolRun> own;
        // The caller's run is used if there is one, and then it is the caller who commits or
        // cancels it. `own` is made only when a column changes and nobody else keeps a checkpoint.
        zrtool::ZrToolRun* run = m_call.run;
        if (!run && ChangesColumn()) {
            own = std::make_unique<zrtool::ZrToolRun>(m_db, zrtool::BusyKeyOf(m_call.view));
            run = own.get();
        }
        const QString temp = file.TempPath();
        QString failure;
        bool complete = false;
        int output = -1;
        // Captures by reference: `output` is still -1 here and receives its column in `prepare`,
        // before Work() uses it.
        const auto work = [&](ZrDataBase& db) {
            try {
                Work(db, temp, output);
                complete = true;
            } catch (const LdStop&) {
                // The message is copied for the user and the exception passed on, so that
                // RunOnWorker() also sees a failed run.
                failure = m_failure;
                throw;
            }
        };
        zrtool::ZrWorkerOptions options;
        options.parent = m_call.view;
        options.onPoll = LevellingPoll();
        options.run = run;
        // The key is handed over only when there is no run; a run of our own was already created
        // with it.
        options.busyKey = run ? nullptr : zrtool::BusyKeyOf(m_call.view);
        options.changesDatabase = ChangesColumn();
        // Finds or adds the output column before the work starts. A false return with `failure`
        // set ends in the same warning as an error from the worker.
        if (ChangesColumn())
            options.prepare = [&](ZrDataBase& db) {
                output = zrtool::OutputColumn(db, m_params.output);
                if (output < 0) {
                    failure = Lang("The column \"%1\" could not be added.", "无法添加列“%1”。").arg(m_params.output);
                    return false;
                }
                ChannelHead head;
                // The levelled values are the same quantity as the raw ones, so they take over the
                // unit and the decimals.
                if (db.GetChannelHead(db.GetChannelIndex(m_params.value.trimmed()), head)) {
                    db.SetChannelUnit(output, head.unit);
                    db.SetChannelDecimals(output, head.decimals);
                }
                return true;
            };
        const zrtool::ZrWorkerResult outcome = zrtool::RunOnWorker(m_db, work, options);
        // Drops the temporary file and, if the checkpoint is ours, the column. A run that belongs
        // to the caller is not touched.
        const auto undo = [&] {
            file.Discard();
            if (own)
                own->Cancel();
        };
        // Both must hold: the worker reports completion, and Work() came to its end without
        // throwing.
        if (outcome != zrtool::ZrWorkerResult::Completed || !complete) {
            undo();
            // An empty message means the run was cancelled; the user knows that and gets no
            // warning.
            if (!failure.isEmpty())
                return Refuse(failure);
            return -1;
        }
        // Past this point the result file is in place, so nothing that can fail may be added
        // between here and the commit of the column.
        if (!file.Commit(m_caption, m_call.view)) {
            undo();
            return -1;
        }
        if (own)
            own->Commit();
        if (ChangesColumn())
            DrawBeside(output);
        m_call.result[0] = file.Target();
        // Only parameters that led to a finished run become the next proposal.
        RememberLevelParams(m_db, *m_call.function, m_params);
        // Crossovers set no report: their result is the table itself.
        if (m_haveReport)
            LdShowReport(m_report, m_sink, ReportName(), m_call.view);
        return 0;
    }

    // The levelled column drawn beside the raw one in every profile pane
    // of the window that shows the raw one.
    void DrawBeside(int output)
    {
        // Nothing to draw when the raw column was overwritten, as input and output are then one
        // curve.
        const int input = m_db.GetChannelIndex(m_params.value.trimmed());
        if (output < 0 || input < 0 || output == input)
            return;
        for (CDlgChartView* pane : zrtool::ProfilePanesOf(m_call.view)) {
            if (!pane)
                continue;
            const auto& groups = pane->Groups();
            // A pane gets the new curve only if it shows the raw column and does not show the
            // output yet, so that repeating a run adds no second curve.
            const bool shown = std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.Holds(input); });
            const bool already = std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.Holds(output); });
            if (shown && !already)
                pane->AddChannelCurve(output);
        }
    }

    // Only the last suffix of the survey's name is dropped: "north.a.db" gives
    // "north.a_Levelling.csv". A database without a path gives "Survey_Levelling.csv".
    QString ReportName() const
    {
        const QString base = QFileInfo(m_db.GetDbPath()).completeBaseName();
        return (base.isEmpty() ? QStringLiteral("Survey") : base) + QStringLiteral("_") +
               (m_tool == LevelTool::Repeat ? QStringLiteral("Repeats") : QStringLiteral("Levelling")) +
               QStringLiteral(".csv");
    }

    // Ends the work from any depth. As it does not return, the code after a failed check can rely
    // on the check having passed.
    [[noreturn]] void Stop(const QString& text)
    {
        m_failure = text;
        throw LdStop();
    }

    // On the worker thread: reads the lines, computes, writes the levelled
    // column and the result database. Throws LdStop with the message set.
    void Work(ZrDataBase& db, const QString& temp, int output)
    {
        // The stages share one progress scale: reading up to 0.1, crossovers up to 0.6, the system
        // solution up to 0.8, and the writing of the column the rest. A plain return means the
        // user cancelled, while errors leave through Stop().
        QString error;
        LevelInput input;
        if (!ReadLevelInput(db, m_params, m_lines, NeedsTime(), input, &error))
            Stop(error);
        if (!zrtool::WorkerStep(db, 1, 10))
            return;
        // Point levelling uses control values instead of crossings, so it branches off before the
        // crossovers are searched.
        if (m_tool == LevelTool::Point) {
            WorkPoint(db, input, temp, output);
            return;
        }
        std::vector<Crossover> crossovers;
        {
            LdFeedback fb(db, 0.1, 0.6);
            if (!LevelCrossovers(input, crossovers, &error, &fb.feedback)) {
                // A kernel also returns false when cancelled. The flag tells the two apart;
                // without this test the user would see an error for his own Cancel.
                if (fb.cancel.load())
                    return;
                Stop(error);
            }
        }
        if (!zrtool::WorkerStep(db, 6, 10))
            return;
        // The trend in the parameters counts for system levelling only; the other tools correct by
        // a constant.
        const LevelTrend trend = m_tool == LevelTool::System ? LevelTrend(m_params.trend) : LevelTrend::None;
        std::vector<TrackCorrection> corrections;
        if (m_tool == LevelTool::Median) {
            if (!MedianLevelling(input.Infos(), crossovers, m_params.iterations, corrections, &error))
                Stop(error);
        } else if (m_tool == LevelTool::System) {
            // The datum passes its level on through its crossings. With none, nothing ties the
            // other lines to it, so the run stops here with a clear message. The datum may be a
            // line or a tie, hence both ends are compared.
            int datumCrossings = 0;
            for (const Crossover& x : crossovers)
                if (x.line == m_datum || x.tie == m_datum)
                    ++datumCrossings;
            if (datumCrossings == 0)
                Stop(Lang("The datum line %1 has no crossings: choose a line that crosses the others.",
                          "基准线 %1 没有交叉点：请选择与其他测线相交的测线。")
                         .arg(m_params.datum.trimmed()));
            SystemLevellingOptions options;
            options.trend = trend;
            // The same database index that the crossings carry as `line` and `tie`.
            options.datumId = m_datum;
            LdFeedback fb(db, 0.6, 0.8);
            if (!SystemLevelling(input.Infos(), crossovers, options, corrections, &error, &fb.feedback)) {
                if (fb.cancel.load())
                    return;
                Stop(error);
            }
        }
        // The column is written before the report is built; for crossovers there is neither.
        if (m_tool != LevelTool::Crossovers) {
            if (!WriteLevelled(db, input, corrections, trend, output))
                return;
            m_report = LevellingReport(LevelToolTitle(m_tool), input, crossovers, corrections, trend,
                                       m_tool == LevelTool::System ? m_params.datum.trimmed() : QString());
            m_haveReport = true;
        }
        // A null pointer for the corrections marks the plain crossover table.
        if (!WriteCrossoverDatabase(temp, db, input, crossovers, m_tool == LevelTool::Crossovers ? nullptr : &corrections,
                                    trend, &error))
            Stop(Lang("The result database could not be written: %1", "无法写入结果数据库：%1").arg(error));
        zrtool::WorkerStep(db, 10, 10);
    }

    // The levelled column: every line of the run, its correction added (a
    // line without crossings unchanged).
    bool WriteLevelled(ZrDataBase& db, const LevelInput& input, const std::vector<TrackCorrection>& corrections,
                       LevelTrend trend, int output)
    {
        // Spans the whole loop, so the writing of all lines counts as one bulk change.
        ZrBulkChange bulk(db);
        std::size_t k = 0;
        for (const LevelInput::Line& l : input.lines) {
            // Fills the last fifth of the progress: with 4 lines the steps are 32/40, 34/40, 36/40
            // and 38/40, which is 0.8 to 0.95. The final step is left to Work().
            if (!zrtool::WorkerStep(db, 8 * input.lines.size() + 2 * k++, 10 * input.lines.size()))
                return false;
            // Corrections are matched by line index and not by position, since a line without
            // crossings may have none.
            const auto c = std::find_if(corrections.begin(), corrections.end(),
                                        [&](const TrackCorrection& t) { return t.id == l.index; });
            TrackCorrection none;
            const TrackCorrection& use = c != corrections.end() ? *c : none;
            // The abscissa is computed only for a slope. It must be the quantity the slope was
            // fitted against: time for a trend in time, else distance along the line.
            std::vector<double> s;
            if (use.slope != 0)
                s = trend == LevelTrend::Time ? l.time : DistanceAlongLine(l.x, l.y, input.geographic);
            // As long as the readings and null from the start, so a sample that gets no value does
            // not show up as zero.
            std::vector<double> out(l.value.size(), kNullValue);
            if (!ApplyCorrection(l.value, s, use, out))
                Stop(Lang("Line %1 could not be corrected.", "测线 %1 无法改正。").arg(l.name));
            WriteColumn(db, l.index, output, out);
        }
        return true;
    }

    // Replaces the column's samples on one line; an absent line or channel, or an empty vector, is
    // passed over.
    static void WriteColumn(ZrDataBase& db, int line, int column, const std::vector<double>& values)
    {
        ZrLine* l = db.GetLine(line);
        ZrChannel* c = l ? l->GetChannel(column) : nullptr;
        if (c && !values.empty())
            c->SetChannelData(values.data(), int(values.size()));
    }

    // Point levelling: each line brought to its control values; the control
    // table as the result database.
    void WorkPoint(ZrDataBase& db, const LevelInput& input, const QString& temp, int output)
    {
        // -1 stands for the typed value and is tested as such below.
        const int controlColumn = m_params.typedControl ? -1 : db.GetChannelIndex(m_params.control.trimmed());
        // One control point of the result table; `before` is what the line read there before
        // levelling.
        struct Row {
            int line;
            double x, y, distance, control, before;
        };
        std::vector<Row> rows;
        QcReport report;
        report.title = LevelToolTitle(LevelTool::Point);
        report.columns = {QStringLiteral("Line"), QStringLiteral("Controls"), QStringLiteral("Levelled")};
        int levelled = 0;
        ZrBulkChange bulk(db);
        std::size_t k = 0;
        for (const LevelInput::Line& l : input.lines) {
            if (!zrtool::WorkerStep(db, 1 + 8 * k++, 10 * input.lines.size()))
                return;
            // Controls and readings meet on this axis: distance from the line's start, by the
            // method that suits geographic or projected positions.
            const std::vector<double> d = DistanceAlongLine(l.x, l.y, input.geographic);
            std::vector<ControlPoint> controls;
            if (controlColumn >= 0) {
                ZrLine* line = db.GetLine(l.index);
                std::vector<double> cv;
                if (ZrChannel* c = line ? line->GetChannel(controlColumn) : nullptr)
                    cv = c->GetChannelValues();
                // Brings the control values to the length of the readings: a short column is
                // padded with nulls, which the loop skips, and a long one is cut.
                cv.resize(l.value.size(), kNullValue);
                // Only samples with both a control value and a distance count; a control without a
                // place on the line cannot be used.
                for (std::size_t i = 0; i < cv.size(); ++i)
                    if (!IsNullValue(cv[i]) && !IsNullValue(d[i]))
                        controls.push_back({d[i], cv[i]});
            } else {
                // The typed value gives each line one control at the same distance from its own
                // start.
                controls.push_back({m_params.controlDistance, m_params.controlValue});
            }
            // Starts as a copy of the readings, so a line without controls is written unchanged
            // and reported as "no".
            std::vector<double> out(l.value.begin(), l.value.end());
            QString error;
            bool done = false;
            if (!controls.empty()) {
                if (!PointLevelling(d, l.value, controls, out, &error))
                    Stop(Lang("Line %1: %2", "测线 %1：%2").arg(l.name, error));
                done = true;
                ++levelled;
                // Where each control stands and what the line read there,
                // by binary search over the samples with a distance (the
                // distance grows along them; nulls would break the order).
                std::vector<std::size_t> placed, read;
                // Two index lists: `placed` has every sample with a distance and gives the
                // position of a control; `read` has those that also carry a value and gives the
                // reading there.
                for (std::size_t i = 0; i < d.size(); ++i)
                    if (!IsNullValue(d[i])) {
                        placed.push_back(i);
                        if (!IsNullValue(l.value[i]))
                            read.push_back(i);
                    }
                for (const ControlPoint& c : controls) {
                    // Finds the first sample at or beyond the control. With samples at 0, 10 and
                    // 20, a control at 14 takes the position of the sample at 20, and one at 35
                    // lies past the end and takes the last sample.
                    const auto at = std::lower_bound(placed.begin(), placed.end(), c.distance,
                                                     [&](std::size_t i, double v) { return d[i] < v; });
                    const std::size_t i = placed.empty() ? 0 : at == placed.end() ? placed.back() : *at;
                    // The position is that of a real sample, while the reading is interpolated at
                    // the exact distance and is null outside the readings.
                    rows.push_back({l.index, i < l.x.size() ? l.x[i] : kNullValue,
                                    i < l.y.size() ? l.y[i] : kNullValue, c.distance, c.value,
                                    LvInterpolate(d, l.value, read, c.distance)});
                }
            }
            report.AddRow({l.name, double(controls.size()), done ? QStringLiteral("yes") : QStringLiteral("no")});
            WriteColumn(db, l.index, output, out);
        }
        // With no line levelled the run counts as failed, so no untouched copy of the column is
        // left behind as if it were a result.
        if (levelled == 0)
            Stop(controlColumn >= 0
                     ? Lang("No line has a control value in column \"%1\".", "没有测线在列“%1”中有控制值。")
                           .arg(m_params.control.trimmed())
                     : Lang("No line could be levelled.", "没有可调平的测线。"));
        report.notes << Lang("Lines levelled: %1 of %2", "已调平测线：%1 / %2").arg(levelled).arg(input.lines.size());
        m_report = std::move(report);
        m_haveReport = true;
        // The control table: one line per levelled line.
        ZrDataBase table;
        // The path is the temporary one; the file gets its final name only when RunWithResult()
        // commits it.
        table.SetDbPath(temp);
        table.SetCreateDateTime();
        const char* names[] = {"X", "Y", "Distance", "Control", "Value", "Correction"};
        int cols[6];
        for (int c = 0; c < 6; ++c)
            cols[c] = table.AddChannel(QString::fromLatin1(names[c]), ZR_STYLE_NUMERIC);
        // The columns are all checked at once, before any index in `cols` is used.
        if (std::any_of(cols, cols + 6, [](int c) { return c < 0; }))
            Stop(table.GetLastError());
        table.SetXIndex(cols[0]);
        table.SetYIndex(cols[1]);
        // The positions are copied as they are, so the table needs the survey's projection to be
        // placed correctly.
        table.SetProjName(db.GetProjName());
        table.SetProjParam(db.GetProjParam());
        for (std::size_t a = 0; a < rows.size();) {
            std::size_t b = a;
            while (b < rows.size() && rows[b].line == rows[a].line)
                ++b;
            // Style and number are carried over so that a line of the table can be recognised as
            // the survey's.
            const LineIndex record = db.GetLineIndex(rows[a].line);
            const int n = int(b - a);
            const int index = table.AddLine(n, record.lineStyle, record.lineNo);
            ZrLine* line = index >= 0 ? table.GetLine(index) : nullptr;
            if (!line)
                Stop(table.GetLastError());
            std::vector<std::vector<double>> v(6, std::vector<double>(std::size_t(n)));
            for (std::size_t i = a; i < b; ++i) {
                const Row& r = rows[i];
                const std::size_t j = i - a;
                v[0][j] = r.x;
                v[1][j] = r.y;
                v[2][j] = r.distance;
                v[3][j] = r.control;
                v[4][j] = r.before;
                // What had to be added at the control: a control of 105 against a reading of 101.6
                // gives 3.4. Without a reading the correction is null, not the control value
                // itself.
                v[5][j] = !IsNullValue(r.before) ? r.control - r.before : kNullValue;
            }
            for (int c = 0; c < 6; ++c)
                line->GetChannel(cols[c])->SetChannelData(v[std::size_t(c)].data(), n);
            a = b;
        }
        table.SetIndex(0);
        if (!table.SaveFile())
            Stop(Lang("The result database could not be written: %1", "无法写入结果数据库：%1").arg(table.GetLastError()));
        zrtool::WorkerStep(db, 1, 1);
    }

    // The value of a line at a distance, linear between the bracketing
    // valid samples (null outside); `read` lists the samples with a distance
    // and a value, in order.
    static double LvInterpolate(const std::vector<double>& d, const std::vector<double>& v,
                                const std::vector<std::size_t>& read, double at)
    {
        // The search needs the distances to grow along `read`. With readings 100 at 10 and 104 at
        // 20, a distance of 14 gives f = 0.4 and the value 101.6.
        const auto hi = std::lower_bound(read.begin(), read.end(), at, [&](std::size_t i, double s) { return d[i] < s; });
        if (hi == read.end())
            return kNullValue;
        const std::size_t i = *hi;
        // An exact hit is taken first, so that the very first sample, which has none before it,
        // still gives its value.
        if (d[i] == at)
            return v[i];
        if (hi == read.begin())
            return kNullValue;
        const std::size_t prev = *(hi - 1);
        // Keeps the division below from a zero step.
        if (d[i] == d[prev])
            return kNullValue;
        const double f = (at - d[prev]) / (d[i] - d[prev]);
        return v[prev] + f * (v[i] - v[prev]);
    }

    // Repeat-line accuracy: the repeats compared at the first repeat's
    // samples, each repeat read where its track passes them (positions
    // projected on the first repeat's direction).
    int RunRepeat()
    {
        // Only reads the survey, so it runs on the calling thread without a worker, a checkpoint
        // or a result file.
        const QStringList names = LevelLineNames(m_db);
        std::vector<int> lines;
        for (const QString& r : m_params.repeats) {
            const int at = int(names.indexOf(r.trimmed()));
            if (at < 0)
                return Refuse(Lang("The line %1 is not in this database.", "此数据库中没有测线 %1。").arg(r.trimmed()));
            // A line named twice is kept once; compared with itself it would make the repeats look
            // better than they are.
            if (std::find(lines.begin(), lines.end(), at) == lines.end())
                lines.push_back(at);
        }
        if (lines.size() < 2)
            return Refuse(Lang("Please choose at least two repeats of the line.", "请至少选择两条重复线。"));
        QString error;
        LevelInput input;
        if (!ReadLevelInput(m_db, m_params, lines, false, input, &error))
            return Refuse(error);
        // Keep the order the user picked: the first is the reference.
        std::vector<const LevelInput::Line*> picked;
        // The pointers refer into `input`, which must not change from here on. A line that could
        // not be read is left out, so the reference is the first one that was read.
        for (int l : lines)
            if (const LevelInput::Line* line = input.Find(l))
                picked.push_back(line);
        if (picked.size() < 2)
            return Refuse(Lang("Fewer than two of the chosen repeats could be read: choose at least two lines "
                               "with positions and values.",
                               "所选重复线中可读取的少于两条：请至少选择两条有位置和数值的测线。"));
        const LevelInput::Line& ref = *picked.front();
        double x0 = 0, y0 = 0, ux = 0, uy = 0;
        if (!RepeatAxis(ref, x0, y0, ux, uy))
            return Refuse(Lang("The line %1 has no two distinct positions.", "测线 %1 没有两个不同的位置。").arg(ref.name));
        // Position along the reference's direction, measured from its first sample. With the
        // direction (0.6, 0.8) and the start at (0, 0), the point (3, 4) lies at 5. The offset to
        // the side is ignored.
        const auto along = [&](double x, double y) { return (x - x0) * ux + (y - y0) * uy; };
        // The common axis: each repeat is brought to these positions, and samples of the reference
        // without a position stay null and are not compared.
        std::vector<double> refAlong(ref.x.size(), kNullValue);
        for (std::size_t i = 0; i < ref.x.size(); ++i)
            if (!IsNullValue(ref.x[i]) && !IsNullValue(ref.y[i]))
                refAlong[i] = along(ref.x[i], ref.y[i]);
        std::vector<std::vector<double>> resampled;
        for (const LevelInput::Line* line : picked) {
            std::vector<std::pair<double, double>> pts;
            for (std::size_t i = 0; i < line->x.size(); ++i)
                if (!IsNullValue(line->x[i]) && !IsNullValue(line->y[i]) && !IsNullValue(line->value[i]))
                    pts.push_back({along(line->x[i], line->y[i]), line->value[i]});
            // A repeat may have been run in the opposite direction, and the search and the
            // interpolation below need ascending positions.
            std::sort(pts.begin(), pts.end());
            std::vector<double> out(ref.x.size(), kNullValue);
            for (std::size_t i = 0; i < refAlong.size(); ++i) {
                const double a = refAlong[i];
                if (a == kNullValue || pts.empty())
                    continue;
                // The second member is lower than any value, so a point exactly at `a` is found
                // and not skipped.
                const auto hi = std::lower_bound(pts.begin(), pts.end(), std::make_pair(a, -HUGE_VAL));
                if (hi == pts.end())
                    continue;
                // Covers a match at the first point, which has no predecessor. If several points
                // share the position, the sort has put the lowest value first and that one is
                // taken.
                if (hi->first == a) {
                    out[i] = hi->second;
                    continue;
                }
                // No extrapolation: before the first or after the last point of a repeat the
                // result stays null.
                if (hi == pts.begin())
                    continue;
                const auto lo = hi - 1;
                // The search leaves lo below `a` and hi above it, so the divisor is positive.
                // Between (10, 50) and (20, 60), a position of 13 gives 53.
                const double f = (a - lo->first) / (hi->first - lo->first);
                out[i] = lo->second + f * (hi->second - lo->second);
            }
            resampled.push_back(std::move(out));
        }
        // Views into `resampled`, valid only as long as those vectors are left alone.
        std::vector<std::span<const double>> spans(resampled.begin(), resampled.end());
        double epsilon = 0;
        int points = 0;
        if (!RepeatLineAccuracy(spans, epsilon, &points, &error))
            return Refuse(error);
        QcReport report;
        report.title = LevelToolTitle(LevelTool::Repeat);
        report.notes << Lang("Accuracy of the repeats: %1", "重复线精度：%1").arg(FormatTrimmed(epsilon, 4));
        report.notes << Lang("Repeats: %1; points compared: %2", "重复次数：%1；比较点数：%2")
                            .arg(qulonglong(picked.size()))
                            .arg(points);
        report.columns = {QStringLiteral("Line"), QStringLiteral("Points"), QStringLiteral("MeanDeviation"),
                          QStringLiteral("RMSDeviation")};
        // Each repeat's deviation from the mean of the repeats.
        const std::size_t n = resampled.front().size();
        // Uses only the samples where every repeat has a value, so all repeats are judged over the
        // same points. For two repeats reading 50 and 54 the mean is 52 and the deviations are -2
        // and 2.
        for (std::size_t r = 0; r < resampled.size(); ++r) {
            double sum = 0, sum2 = 0;
            int m = 0;
            for (std::size_t i = 0; i < n; ++i) {
                double mean = 0;
                bool all = true;
                for (const auto& rep : resampled) {
                    all = all && rep[i] != kNullValue;
                    // After the first null `all` stays false and zeros are added, so the null
                    // marker never enters a sum; the sample is then dropped.
                    mean += all ? rep[i] : 0.0;
                }
                if (!all)
                    continue;
                mean /= double(resampled.size());
                const double dev = resampled[r][i] - mean;
                sum += dev;
                sum2 += dev * dev;
                ++m;
            }
            // With no common sample the deviations are null, as a zero would read as perfect
            // agreement.
            report.AddRow({picked[r]->name, double(m), m ? sum / m : kNullValue, m ? std::sqrt(sum2 / m) : kNullValue});
        }
        RememberLevelParams(m_db, *m_call.function, m_params);
        LdShowReport(report, m_sink, ReportName(), m_call.view);
        return 0;
    }

    // Gives the start and the unit direction of a line from its first to its last sample with a
    // position. From (0, 0) to (30, 40) the length is 50 and the direction (0.6, 0.8). The samples
    // between do not matter, so a bent line is treated as straight.
    static bool RepeatAxis(const LevelInput::Line& l, double& x0, double& y0, double& ux, double& uy)
    {
        std::size_t first = l.x.size(), last = l.x.size();
        for (std::size_t i = 0; i < l.x.size(); ++i)
            if (!IsNullValue(l.x[i]) && !IsNullValue(l.y[i])) {
                // The size of the vector serves as "none found yet", because it is no valid index.
                if (first == l.x.size())
                    first = i;
                last = i;
            }
        if (first == l.x.size())
            return false;
        x0 = l.x[first];
        y0 = l.y[first];
        const double dx = l.x[last] - x0, dy = l.y[last] - y0;
        const double len = std::hypot(dx, dy);
        // Written as a negation so that a NaN length is refused as well. A line that ends where it
        // began has length zero and gives no direction.
        if (!(len > 0) || !std::isfinite(len))
            return false;
        ux = dx / len;
        uy = dy / len;
        return true;
    }

    // References to the caller's objects, which have to outlive the run.
    ProcCall& m_call;
    ZrDataBase& m_db;
    LevelTool m_tool;
    QString m_caption;
    LevelParams m_params;
    LevelReportSink m_sink;
    // Database indices of the lines in the chosen scope; set before Check(), which reads them.
    std::vector<int> m_lines;
    // Index of the datum line, set by Check() for system levelling only and -1 otherwise.
    int m_datum = -1;
    // Set by Stop() on the worker just before it throws, and read by the handler in
    // RunWithResult().
    QString m_failure;
    QcReport m_report;
    // Tells an empty m_report from a finished one; stays false for crossovers.
    bool m_haveReport = false;
};

} // namespace

// Entry point for the levelling rows: the row's function name decides the tool, so several rows
// share this one function. The database is checked for null here because LevelRun takes it by
// reference.
int RunLevelling(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    const LevelTool tool = LevelToolOf(QString::fromUtf8(call.function->name));
    if (tool == LevelTool::Unknown)
        return NotAvailable(call);
    LevelRun run(call, tool);
    return run.Run(LevellingAnswer(), LevellingReportSink());
}

// Makes this the function of the levelling kernel; it has to be called before a row of that kernel
// is started.
void InstallLevellingDialogs() { ProcessingRegistry::SetKernel(Kernel::Levelling, RunLevelling); }

} // namespace zr::proc
