/*
 * Carries one reference field command from proposal to result. RunReferenceField() takes proposed
 * parameters, has them settled by the dialog or by an installed answer function, builds a line job
 * and runs it. The registry reaches it only after InstallReferenceFieldDialogs() has been called.
 */
#include <QDialog>
#include <QMessageBox>

#include <utility>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/geomag/CDlgReferenceField.h"
#include "processing/dialogs/geomag/ReferenceFieldJob.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"
#include "platform/text/ZrLanguage.h"

namespace zr::proc {

namespace {

// The one shared answer, created on first use and returned by reference so the setter can replace
// it; while it is empty the dialog is shown.
ReferenceFieldAnswer& RfAnswer()
{
    static ReferenceFieldAnswer answer;
    return answer;
}

bool RfAsk(ProcCall& call, ReferenceFieldParams& params)
{
    if (RfAnswer()) {
        const ReferenceFieldParams proposed = params;
        if (!RfAnswer()(params))
            return false;
        // The answer may overwrite the whole struct, so the operation and the survey are put back:
        // they belong to the command, not to the user's choices.
        params.operation = proposed.operation;
        params.survey = proposed.survey;
        return true;
    }
    CDlgReferenceField dialog(call.db, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

} // namespace

void SetReferenceFieldAnswer(ReferenceFieldAnswer answer) { RfAnswer() = std::move(answer); }

// Returns 0 only when the job ran to its end, and -1 for a cancel, a refused job or an unfinished
// run.
int RunReferenceField(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    ReferenceFieldParams params = ProposedReferenceFieldParams(db, *call.function);
    if (!RfAsk(call, params))
        return -1;
    const QString caption =
        call.caption.isEmpty() ? ReferenceFieldTitle(params.operation, zr::IsEnglish()) : call.caption;
    QString error;
    LineJob job = MakeReferenceFieldJob(db, call.view, params, zrtool::LinesOfScope(db, params.scope), caption,
                                        &error);
    // A job without a kernel means it could not be built; `error` holds the reason.
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    // Reached only after a finished run, so cancelled or failed parameters are not proposed next
    // time.
    RememberReferenceFieldParams(db, *call.function, params);
    return 0;
}

void InstallReferenceFieldDialogs() { ProcessingRegistry::SetKernel(Kernel::ReferenceField, RunReferenceField); }

} // namespace zr::proc
