// The functions of the log power spectrum, matched filtering and drape
// correction rows, and their answer seams.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "app/progress/ZrToolProgress.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/ProcessingReportViewer.h"
#include "processing/dialogs/wavenumber/CDlgDrape.h"
#include "processing/dialogs/wavenumber/CDlgLogPower.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Holds the one answer that SetSpectrumAnswer stores and SpiAskSpectrum consults. The local static
// is built on the first call, so storing an answer from start-up code does not depend on
// initialisation order.
SpectrumAnswer& SpiSpectrumAnswer()
{
    static SpectrumAnswer answer;
    return answer;
}

DrapeAnswer& SpiDrapeAnswer()
{
    static DrapeAnswer answer;
    return answer;
}

// Edits the proposed parameters through the stored answer if there is one, otherwise through the
// dialog. A false result means the question was declined, and both callers then stop with -1
// before they look at the lines.
bool SpiAskSpectrum(ProcCall& call, SpectrumParams& params)
{
    if (SpiSpectrumAnswer()) {
        // The copy is needed because the answer edits params in place; the untouched names are
        // recognised by comparing with what was proposed.
        const SpectrumParams proposed = params;
        if (!SpiSpectrumAnswer()(params))
            return false;
        // An answer cannot turn the power spectrum into matched filtering or back. The flag is
        // restored before the names are derived, so they follow the parameters that will really
        // run.
        params.matched = proposed.matched;
        // A name still equal to the proposed one was not chosen by the answer, so it is derived
        // again from the edited parameters. A name the answer changed is kept.
        if (params.output == SpectrumOutputName(proposed))
            params.output = SpectrumOutputName(params);
        if (params.output2 == SpectrumOutputName(proposed, true))
            params.output2 = SpectrumOutputName(params, true);
        return true;
    }
    CDlgLogPower dialog(call.db, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

// Works as SpiAskSpectrum does, with a single output name to keep in step with the edited
// parameters.
bool SpiAskDrape(ProcCall& call, DrapeParams& params)
{
    if (SpiDrapeAnswer()) {
        const DrapeParams proposed = params;
        if (!SpiDrapeAnswer()(params))
            return false;
        if (params.output == DrapeOutputName(proposed))
            params.output = DrapeOutputName(params);
        return true;
    }
    CDlgDrape dialog(call.db, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

// A cancelled pass (no text) is not told.
int SpiTell(const ProcCall& call, const QString& text, const QString& caption)
{
    if (!text.isEmpty())
        ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
    // Returning the failure code here lets a caller tell the reason and leave in one statement.
    return -1;
}

// The spectrum of the lines, with the frame's progress and its Cancel.
bool SpiSpectrum(ZrDataBase& db, const SpectrumParams& params, const std::vector<int>& lines, const QString& caption,
                 PowerSpectrumAccumulator& spectrum, QString& error)
{
    zrtool::ZrStepper stepper(FrameToolProgress());
    stepper.Begin(caption, 500);
    // What Step returns is handed back to the computation, which is how a Cancel in the progress
    // display reaches the loop over the lines.
    const bool ok = ComputeLinesSpectrum(db, params, lines, spectrum, &error,
                                         [&stepper](long long done, long long total) { return stepper.Step(done, total); });
    // Runs after success and failure alike, so the progress display is closed before a caller
    // shows a message.
    stepper.End();
    return ok;
}

// Save offers "<database>_<input>_Spectrum.csv" beside the database.
QString SpiReportPath(ZrDataBase& db, const QString& input)
{
    const QString name = input.trimmed() + QStringLiteral("_Spectrum.csv");
    const QString path = db.GetDbPath();
    if (path.isEmpty())
        return name;
    // With the database /data/survey.v2.db and the input Mag the result is
    // /data/survey.v2_Mag_Spectrum.csv: completeBaseName drops only the last suffix. A database
    // without a path gets the bare file name.
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + QLatin1Char('_') + name);
}

} // namespace

void SetSpectrumAnswer(SpectrumAnswer answer) { SpiSpectrumAnswer() = std::move(answer); }
void SetDrapeAnswer(DrapeAnswer answer) { SpiDrapeAnswer() = std::move(answer); }

// Accumulates one spectrum over all lines of the chosen scope and shows it as a report. No line
// job is run here.
int RunPowerSpectrum(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    SpectrumParams params = ProposedSpectrumParams(db, *call.function);
    // Set after the proposal, so the row decides the mode whatever the proposal carries.
    params.matched = false;
    if (!SpiAskSpectrum(call, params))
        return -1;
    const QString caption = call.caption.isEmpty() ? Lang("Log Power Spectrum", "对数功率谱") : call.caption;
    const std::vector<int> lines = zrtool::LinesOfScope(db, params.scope);
    if (lines.empty())
        return SpiTell(call, Lang("There is no line to process.", "没有要处理的测线。"), caption);
    PowerSpectrumAccumulator spectrum;
    QString error;
    if (!SpiSpectrum(db, params, lines, caption, spectrum, error))
        return SpiTell(call, error, caption);
    // Reached only when the spectrum was computed, so a declined, cancelled or failed run does not
    // replace the remembered parameters.
    RememberSpectrumParams(db, *call.function, params);
    const QcReport report = MakeSpectrumReport(caption, params, int(lines.size()), spectrum);
    ShowProcessingReport(report, SpiReportPath(db, params.input), call.view);
    return 0;
}

// Works in two passes: the first gathers the spectrum of the lines and fits the model to it, the
// second runs the filter built from that model as a line job.
int RunMatchedFilter(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    SpectrumParams params = ProposedSpectrumParams(db, *call.function);
    params.matched = true;
    if (!SpiAskSpectrum(call, params))
        return -1;
    const QString caption = call.caption.isEmpty() ? Lang("Matched Filtering", "匹配滤波") : call.caption;
    const std::vector<int> lines = zrtool::LinesOfScope(db, params.scope);
    if (lines.empty())
        return SpiTell(call, Lang("There is no line to process.", "没有要处理的测线。"), caption);
    PowerSpectrumAccumulator spectrum;
    QString error;
    MatchedFilterModel model;
    // The model is fitted only if the spectrum succeeded. Both steps report through the same error
    // text, so one message covers either failure.
    if (!SpiSpectrum(db, params, lines, caption, spectrum, error) || !MatchedModelOf(params, spectrum, model, &error))
        return SpiTell(call, error, caption);
    // The job gets the same line list as the spectrum, so the model is applied to exactly the
    // lines it was derived from.
    const LineJob job = MakeMatchedFilterJob(db, params, model, lines, caption);
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    RememberSpectrumParams(db, *call.function, params);
    return 0;
}

// Runs the drape job over the chosen lines, then tells how well the equivalent sources fit the
// readings.
int RunDrapeCorrection(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    DrapeParams params = ProposedDrapeParams(db, *call.function);
    if (!SpiAskDrape(call, params))
        return -1;
    const QString caption = call.caption.isEmpty() ? Lang("Drape Correction", "起伏校正") : call.caption;
    const std::vector<int> lines = zrtool::LinesOfScope(db, params.scope);
    if (lines.empty())
        return SpiTell(call, Lang("There is no line to process.", "没有要处理的测线。"), caption);
    // Shared between the job and this function: the job is given the object when it is made, and
    // the totals are read here after the run has ended.
    auto stats = std::make_shared<DrapeStatistics>();
    QString error;
    const LineJob job = MakeDrapeJob(db, params, lines, caption, stats, &error);
    // A job without a kernel is the sign that the parameters were refused; error then holds the
    // reason.
    if (!job.kernel)
        return SpiTell(call, error, caption);
    std::vector<int> outputs;
    if (RunLineJob(call, job, &outputs) != LineJobResult::Done)
        return -1;
    RememberDrapeParams(db, *call.function, params);
    ChannelHead head;
    // The unit is read from the first output column after the run. Without an output or a readable
    // head it stays empty.
    const QString unit = !outputs.empty() && db.GetChannelHead(outputs.front(), head) ? head.unit : QString();
    // Zero samples gets its own text, because an RMS over no readings would mean nothing.
    const QString text =
        stats->samples == 0
            ? Lang("No line had a run of readings with heights and positions: %1 holds no value.",
                   "没有测线含有带高度和坐标的连续读数：%1 中没有数值。")
                  .arg(params.output)
            : Lang("%1 written. The equivalent sources fit the %2 readings with a residual RMS of %3 %4.",
                   "已写入 %1。等效源拟合 %2 个读数的残差均方根为 %3 %4。")
                  .arg(params.output, QString::number(stats->samples), FormatTrimmed(stats->Rms(), 4), unit)
                  .trimmed();
    ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Information, call.view);
    return 0;
}

void InstallSpectrumDialogs()
{
    // These strings are lookup keys, compared exactly with the name of the called row, so they
    // must be kept letter for letter.
    RegisterWavenumberFunction("PowerSprectrumDlg", RunPowerSpectrum);
    RegisterWavenumberFunction("WinnerFiltingDlg", RunMatchedFilter);
    RegisterWavenumberFunction("MarineCurveToHorizontalDlg", RunDrapeCorrection);
}

} // namespace zr::proc
