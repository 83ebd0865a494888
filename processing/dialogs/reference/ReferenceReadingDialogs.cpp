/*
 * Runs the correction tools that rest on reference readings. Each run proposes parameters, lets
 * the answer seam or a dialog change them, finds the other databases it needs, builds a LineJob
 * and hands it to RunLineJob; an empty kernel in the job means a refusal, shown as a warning.
 * Parameters are remembered after the job is done, so a cancelled run leaves the last ones in
 * place. Bases read from file belong to DiurnalRunStart::read, and its `bases` merely point at
 * them, so the run object must outlive the job. One registered kernel sends a call to its run by
 * function name.
 */
#include <QDialog>
#include <QMessageBox>

#include <memory>
#include <string_view>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/reference/CDlgDiurnalCorrection.h"
#include "processing/dialogs/reference/CDlgMeterCalibration.h"
#include "processing/dialogs/reference/CalibrationJob.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "processing/dialogs/reference/TieJob.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

// The parameters from the answer seam, else from the dialog (opened through
// the open seam; its result awaited here, as the registry's functions answer
// synchronously).
bool AskDiurnalParams(ProcCall& call, DiurnalParams& params)
{
    if (CurrentDiurnalAnswer()) {
        const DiurnalParams proposed = params;
        if (!CurrentDiurnalAnswer()(params))
            return false;
        // The kind comes from the called function, so an answer cannot change it.
        params.kind = proposed.kind;
        // A name the answer left alone is derived again, since the answer may have changed the
        // field it is built from: with the field changed from TMI to MAG, TMI_DC becomes MAG_DC. A
        // name of the answer's own is kept.
        if (params.output == proposed.output)
            params.output = DiurnalOutputName(params);
        return true;
    }
    CDlgDiurnalCorrection dialog(call.frame, call.db, DiurnalBaseCandidates(call), params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

bool FindDiurnalBases(ProcCall& call, const DiurnalParams& params, std::vector<ZrDataBase*>& bases,
                      std::vector<std::unique_ptr<zrtool::ZrSecondDatabase>>& read, QString& error)
{
    // Bases are appended in the order of params.bases, which MakeDiurnalJob relies on.
    for (const QString& path : params.bases) {
        ZrDataBase* found = nullptr;
        for (ZrDataBase* d : call.databases)
            if (d && d->GetDbPath() == path)
                found = d;
        // The call's own database need not be among call.databases, so it is tried separately
        // before the file is read.
        if (!found && call.db && call.db->GetDbPath() == path)
            found = call.db;
        if (!found) {
            auto second = std::make_unique<zrtool::ZrSecondDatabase>();
            if (!second->Open(call.frame, path)) {
                error = second->Error();
                return false;
            }
            // A path spelled differently can still be the survey's file; the open database is then
            // used instead of the copy just read.
            found = call.db && second->IsSameAs(*call.db) ? call.db : second->Get();
            // Moving the unique_ptr leaves the database object where it is, so `found` stays valid
            // as long as `read` holds it.
            read.push_back(std::move(second));
        }
        bases.push_back(found);
    }
    return true;
}

int DiurnalRunStart::Refuse(const ProcCall& call, const QString& text) const
{
    ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
    return -1;
}

bool StartDiurnalRun(ProcCall& call, DiurnalKind kind, bool findBases, DiurnalRunStart& run)
{
    // call.db must be set here; the caller checks it.
    run.params = ProposedDiurnalParams(*call.db, call, kind);
    if (!AskDiurnalParams(call, run.params))
        return false;
    // Set before the bases are sought, because Refuse shows it.
    run.caption = call.caption.isEmpty() ? DiurnalTitle(kind) : call.caption;
    QString error;
    if (findBases && !FindDiurnalBases(call, run.params, run.bases, run.read, error)) {
        run.Refuse(call, error);
        return false;
    }
    return true;
}

namespace {

int RrNotKnown(ProcCall& call)
{
    return NotAvailable(call);
}

} // namespace

int RunDiurnalCorrection(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    DiurnalKind kind = DiurnalKind::Ground;
    if (!DiurnalKindOf(QString::fromUtf8(call.function->name), kind))
        return -1;
    ZrDataBase& db = *call.db;
    DiurnalRunStart run;
    if (!StartDiurnalRun(call, kind, true, run))
        return -1;
    const DiurnalParams& params = run.params;
    QString error;
    LineJob job = MakeDiurnalJob(db, run.bases, params, zrtool::LinesOfScope(db, params.scope), run.caption, &error);
    if (!job.kernel)
        return run.Refuse(call, error);
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    RememberDiurnalParams(db, QString::fromUtf8(call.function->name), params);
    return 0;
}

int RunMeterCalibration(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    CalibrationParams params = ProposedCalibrationParams(db, call);
    if (CurrentCalibrationAnswer()) {
        const CalibrationParams proposed = params;
        if (!CurrentCalibrationAnswer()(params))
            return -1;
        if (params.output == proposed.output)
            params.output = CalibrationOutputName(params);
    } else {
        CDlgMeterCalibration dialog(&db, DiurnalBaseCandidates(call), params, call.view);
        if (!RunProcessingDialog(dialog, call))
            return -1;
        params = dialog.Params();
    }
    const QString caption = call.caption.isEmpty() ? CalibrationTitle() : call.caption;
    ZrDataBase* table = nullptr;
    // The table is looked for among the open databases alone; when none has its path, `table`
    // stays null and goes to MakeCalibrationJob like that.
    for (ZrDataBase* d : call.databases)
        if (d && d->GetDbPath() == params.table)
            table = d;
    QString error;
    LineJob job = MakeCalibrationJob(db, table, params, zrtool::LinesOfScope(db, params.scope), caption, &error);
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    std::vector<int> outputs;
    if (RunLineJob(call, job, &outputs) != LineJobResult::Done)
        return -1;
    // The output holds gravity, whatever the readings' unit.
    for (int c : outputs)
        db.SetChannelUnit(c, QStringLiteral("mGal"));
    RememberCalibrationParams(db, QString::fromUtf8(call.function->name), params);
    return 0;
}

void InstallReferenceReadingDialogs()
{
    ProcessingRegistry::SetKernel(Kernel::ReferenceReadings, [](ProcCall& call) {
        DiurnalKind kind = DiurnalKind::Ground;
        // Tested in turn: the diurnal kinds, the meter calibration, then the ties. `kind` has a
        // meaning only once DiurnalKindOf has returned true.
        if (call.function && DiurnalKindOf(QString::fromUtf8(call.function->name), kind)) {
            if (IsMatchKind(kind))
                return RunDiurnalMatch(call);
            if (IsReductionKind(kind))
                return RunDiurnalReduction(call);
            return RunDiurnalCorrection(call);
        }
        if (call.function && call.function->name == std::string_view("GravityGravityCorDialog"))
            return RunMeterCalibration(call);
        // Needed as an argument only; RunReadingTie finds the kind again from the function name.
        TieKind tie = TieKind::Drift;
        if (call.function && TieKindOf(QString::fromUtf8(call.function->name), tie))
            return RunReadingTie(call);
        return RrNotKnown(call);
    });
}

} // namespace zr::proc
