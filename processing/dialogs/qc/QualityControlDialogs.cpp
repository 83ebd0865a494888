// The qc functions of the processing registry.
#include "processing/dialogs/qc/QualityControlDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/ProcessingReportViewer.h"
#include "processing/dialogs/qc/CDlgQualityControl.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// One instance shared by SetQcAnswer and AskQcParams, built on first use. While it is empty, the
// dialog is shown.
QcAnswer& QcAnswerSeam()
{
    static QcAnswer answer;
    return answer;
}

// Takes the proposal in `params` and leaves the accepted values there. False means the answer or
// the dialog was turned down, and the caller then stops without a message.
bool AskQcParams(ProcCall& call, QcTool tool, QcParams& params)
{
    if (QcAnswerSeam()) {
        const QcParams proposed = params;
        if (!QcAnswerSeam()(params))
            return false;
        // An output still equal to the proposed name follows a changed input: with "Mag" proposed
        // as "Mag_Noise", an answer that only sets the input to "Mag2" writes "Mag2_Noise". Any
        // other output name is kept.
        if (params.output == QcOutputName(tool, proposed))
            params.output = QcOutputName(tool, params);
        return true;
    }
    CDlgQualityControl dialog(call.db, tool, QcWritesColumn(*call.function), params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

// The word a saved report is named by.
QString QcReportKey(QcTool tool)
{
    // Tools that share a word also share a suggested file name: the three noise tools give
    // "Noise", both diurnal tools "DiurnalDays".
    switch (tool) {
    case QcTool::FourthDifference:
    case QcTool::StaticNoise:
    case QcTool::DynamicNoise:
        return QStringLiteral("Noise");
    case QcTool::Consistency:
        return QStringLiteral("Consistency");
    case QcTool::SystemError:
        return QStringLiteral("SystemError");
    case QcTool::DisturbedDays:
    case QcTool::DiurnalStatistics:
        return QStringLiteral("DiurnalDays");
    case QcTool::Duration:
        return QStringLiteral("Duration");
    case QcTool::Altitude:
        return QStringLiteral("Altitude");
    case QcTool::Workload:
        return QStringLiteral("Workload");
    case QcTool::Yaw:
        return QStringLiteral("Yaw");
    case QcTool::Acquisition:
        return QStringLiteral("Acquisition");
    case QcTool::Density:
        return QStringLiteral("Density");
    case QcTool::Unknown:
        break;
    }
    return QStringLiteral("Report");
}

// Save offers "<database>_<tool>.csv" beside the database.
QString QcSuggestedReportPath(ZrDataBase& db, QcTool tool)
{
    const QString name = QcReportKey(tool);
    const QString path = db.GetDbPath();
    // Without a database path there is no folder to build on, so only the bare file name is
    // offered.
    if (path.isEmpty())
        return name + QStringLiteral(".csv");
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: "area.north.db" with the noise tools gives
    // "area.north_Noise.csv".
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + QLatin1Char('_') + name + QStringLiteral(".csv"));
}

} // namespace

void SetQcAnswer(QcAnswer answer) { QcAnswerSeam() = std::move(answer); }

// Returns 0 once the report has been shown and -1 when cancelled or failed; an unknown tool
// returns what NotAvailable gives. Parameters are remembered only after a run succeeds, so a
// failed or cancelled one leaves the earlier ones in place.
int RunQualityControl(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    const QcTool tool = QcToolOf(QString::fromUtf8(call.function->name));
    if (tool == QcTool::Unknown)
        return NotAvailable(call);
    QcParams params = ProposedQcParams(db, *call.function);
    if (!AskQcParams(call, tool, params))
        return -1;
    const QString caption = call.caption.isEmpty() ? QcToolTitle(tool) : call.caption;
    // Returns -1 so that a failing step can show its message and leave in one statement; an empty
    // text gets the general message.
    const auto tell = [&](const QString& text) {
        ZrMessageBox::Show(text.isEmpty() ? Lang("The test could not be run.", "无法进行检查。") : text, caption,
                           QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    };
    // Resolved after the parameters are accepted, because the scope is one of them.
    const std::vector<int> lines = zrtool::LinesOfScope(db, params.scope);
    if (lines.empty())
        return tell(Lang("There is no line to process.", "没有要处理的测线。"));
    const QString suggested = QcSuggestedReportPath(db, tool);

    QString error;
    // Asks the function, not the tool: a Report row of a noise tool takes this branch although its
    // tool has a column.
    if (!QcWritesColumn(*call.function)) {
        QcReport report;
        if (!MakeQcReport(db, tool, params, lines, report, nullptr, &error))
            return tell(error);
        report.title = caption;
        RememberQcParams(db, *call.function, params);
        ShowProcessingReport(report, suggested, call.view);
        return 0;
    }

    // Shared with the job, which fills both as it works through the lines; they are complete only
    // after RunLineJob returns Done.
    auto report = std::make_shared<QcReport>();
    auto totals = std::make_shared<QcTotals>();
    LineJob job = MakeQcJob(db, tool, params, lines, caption, report, totals, &error);
    if (!job.kernel)
        return tell(error);
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    // The totals add up noise and differences, which a column of day flags does not have, so the
    // diurnal family gets no "All lines" row.
    if (QcFamilyOf(tool) != QcFamily::Diurnal)
        AddQcTotalsRow(tool, *totals, *report);
    RememberQcParams(db, *call.function, params);
    ShowProcessingReport(*report, suggested, call.view);
    return 0;
}

void InstallQualityControlDialogs()
{
    // One handler serves all the quality-control functions; RunQualityControl tells them apart by
    // the function's name.
    ProcessingRegistry::SetKernel(Kernel::QualityControl, RunQualityControl);
}

} // namespace zr::proc
