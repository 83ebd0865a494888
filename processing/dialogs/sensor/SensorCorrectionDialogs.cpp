/*
 * Runs one sensor correction from a menu call to its result. RunSensorCorrection finds the tool by
 * the function's name, proposes parameters, has them confirmed, and then either writes a
 * cloverleaf's heading file or hands a line job to RunLineJob. The parameters are remembered after
 * success, so a cancelled or failed run leaves the next proposal as it was.
 */
#include "processing/dialogs/sensor/SensorCorrectionDialogs.h"

#include <QDialog>
#include <QMessageBox>

#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/sensor/CDlgSensorCorrection.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// A function-local static is built on first use, so the answer can be set at any point of
// start-up.
SensorAnswer& SensorAnswerSeam()
{
    static SensorAnswer answer;
    return answer;
}

bool AskSensorParams(ProcCall& call, SensorTool tool, SensorParams& params)
{
    if (SensorAnswerSeam()) {
        const SensorParams proposed = params;
        if (!SensorAnswerSeam()(params))
            return false;
        // An output still equal to the name derived from the proposed inputs is derived again:
        // when the input changes from Mag to Mag2, Mag_Lag becomes Mag2_Lag, while a name such as
        // Clean stays.
        for (int k = 0; k < SensorOutputCount(tool); ++k)
            if (params.output[k] == SensorOutputName(*call.db, tool, proposed, k))
                params.output[k] = SensorOutputName(*call.db, tool, params, k);
        return true;
    }
    CDlgSensorCorrection dialog(call.db, tool, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

} // namespace

void SetSensorAnswer(SensorAnswer answer) { SensorAnswerSeam() = std::move(answer); }

int RunSensorCorrection(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    const QString name = QString::fromUtf8(call.function->name);
    const SensorTool tool = SensorToolOf(name);
    if (tool == SensorTool::Unknown)
        return NotAvailable(call);
    SensorParams params = ProposedSensorParams(db, *call.function);
    if (!AskSensorParams(call, tool, params))
        return -1;
    const QString caption = call.caption.isEmpty() ? SensorToolTitle(tool) : call.caption;
    const std::vector<int> lines = zrtool::LinesOfScope(db, params.scope);
    QString error;
    // Handled before MakeSensorJob, which refuses this tool because its result is a file and not a
    // column.
    if (tool == SensorTool::HeadingFile) {
        HeadingTable table;
        if (!WriteCloverleafFile(db, params, lines, &table, &error)) {
            ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
            return -1;
        }
        RememberSensorParams(db, *call.function, params);
        QString text = Lang("The heading corrections were written to %1:", "航向改正已写入 %1：").arg(params.file);
        for (const HeadingCorrection& row : table)
            text += QStringLiteral("\n%1\u00b0: %2").arg(FormatTrimmed(row.heading, 1), FormatTrimmed(row.correction, 3));
        ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Information, call.view);
        return 0;
    }
    LineJob job = MakeSensorJob(db, tool, params, lines, caption, &error);
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    std::vector<int> outputs;
    if (RunLineJob(call, job, &outputs) != LineJobResult::Done)
        return -1;
    // A gradient is the sensors' unit per metre.
    if (tool == SensorTool::Gradient && !outputs.empty()) {
        // The suffix is added once: nT becomes nT/m, a unit that already ends in /m stays, and an
        // empty unit stays empty.
        ChannelHead head;
        if (db.GetChannelHead(outputs.front(), head) && !head.unit.isEmpty() && !head.unit.endsWith(QStringLiteral("/m")))
            db.SetChannelUnit(outputs.front(), head.unit + QStringLiteral("/m"));
    }
    RememberSensorParams(db, *call.function, params);
    return 0;
}

void InstallSensorCorrectionDialogs()
{
    // One function serves the whole kernel and tells the tools apart by the name in call.function.
    ProcessingRegistry::SetKernel(Kernel::SensorCorrections, RunSensorCorrection);
}

} // namespace zr::proc
