/*
 * Connects the processing registry to its dialog functions and carries one of them, the profile
 * filters, from menu command to written columns. A run proposes parameters, lets the answer seam
 * or the dialog change them, turns them into a line job and hands that to the runner; the
 * parameters are remembered only when the run ended in Done. The answer seam is one process-wide
 * function object, so an answer that has been set serves later calls until it is replaced.
 */
#include "processing/dialogs/ProcessingDialogs.h"

#include <QDialog>
#include <QMessageBox>

#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CDlgProfileFilter.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/ProfileFilterJob.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

namespace {

// Built on first use, so setting an answer does not depend on the order in which static objects
// are initialised. Handed out by reference because the setter assigns through it.
ProfileFilterAnswer& Answer()
{
    static ProfileFilterAnswer answer;
    return answer;
}

// The parameters from the answer seam, else from the dialog. The registry's
// functions answer synchronously, so the dialog's result is awaited here;
// the dialog itself is opened through the open seam and ends in `finished`.
bool AskProfileFilterParams(ProcCall& call, ProfileFilterParams& params)
{
    if (Answer()) {
        // Outputs left as proposed follow the answered parameters, as the
        // dialog's do.
        const ProfileFilterParams proposed = params;
        if (!Answer()(params))
            return false;
        // Which filter runs is the command's choice, not the answer's; the variant is put back
        // before the output names are built from it.
        params.variant = proposed.variant;
        // With input Mag and window 11 the proposal is Mag_MA11; an answer that only sets the
        // window to 21 gets Mag_MA21. A name the answer changed, or a remembered name of the
        // user's own, differs from the proposal and is kept.
        if (params.output == ProfileFilterOutputName(proposed))
            params.output = ProfileFilterOutputName(params);
        if (params.output2 == ProfileFilterOutputName(proposed, true))
            params.output2 = ProfileFilterOutputName(params, true);
        return true;
    }
    CDlgProfileFilter dialog(call.db, call.function->variant, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

} // namespace

bool RunProcessingDialog(QDialog& dialog, const ProcCall& call)
{
    if (!call.caption.isEmpty())
        dialog.setWindowTitle(call.caption);
    return ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
}

void InstallProcessingDialogs()
{
    ProcessingRegistry::SetKernel(Kernel::ProfileFilters, RunProfileFilter);
    InstallReferenceReadingDialogs();
    InstallGravityReductionDialogs();
    InstallReferenceFieldDialogs();
    InstallSensorCorrectionDialogs();
    InstallLevellingDialogs();
    InstallQualityControlDialogs();
    InstallLineEditingDialogs();
    InstallWavenumberFilterDialogs();
    InstallSpectrumDialogs();
    InstallEulerDialogs();
    InstallPrismDialogs();
    InstallMtDialogs();
}

void SetProfileFilterAnswer(ProfileFilterAnswer answer) { Answer() = std::move(answer); }

int RunProfileFilter(ProcCall& call)
{
    // Both are dereferenced below; without one the call ends as a cancel does, with no message.
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    ProfileFilterParams params = ProposedProfileFilterParams(db, *call.function);
    if (!AskProfileFilterParams(call, params))
        return -1;
    // The dialog's result replaced the whole struct, so the filter is set again from the row,
    // without the artifact preset, as MakeProfileFilterJob expects.
    params.variant = ProfileFilterOf(call.function->variant);
    const QString caption = call.caption.isEmpty() ? ProfileFilterTitle(call.function->variant) : call.caption;
    QString error;
    LineJob job = MakeProfileFilterJob(db, params, zrtool::LinesOfScope(db, params.scope), caption, &error);
    // A job without a kernel means the parameters cannot be run, such as a window in metres
    // without X and Y columns. The runner has not started, so no output has been touched.
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    RememberProfileFilterParams(db, *call.function, params);
    return 0;
}

} // namespace zr::proc
