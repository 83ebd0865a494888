// The Euler functions: the dialogs (or the test seams), the work on a worker
// thread with the frame's progress, the messages and the settings file.
#include "processing/dialogs/euler/EulerDialogs.h"

#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#include "app/CMainFrame.h"
#include "app/progress/ZrToolProgress.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/image/CmImage.h"
#include "libs/raster/image/GridProperty.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/euler/CDlgEuler.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// The seam is a function-local static handed out by reference, so the setter below and the Ask
// function work on the same object. It starts as an empty std::function, which tests false.
EulerDerivativeAnswer& EdlDerivativeSeam()
{
    static EulerDerivativeAnswer answer;
    return answer;
}
EulerSolutionAnswer& EdlSolutionSeam()
{
    static EulerSolutionAnswer answer;
    return answer;
}
EulerFilterAnswer& EdlFilterSeam()
{
    static EulerFilterAnswer answer;
    return answer;
}

QString EdlCaption(const ProcCall& call, const char* english, const char* chinese)
{
    return call.caption.isEmpty() ? Lang(english, chinese) : call.caption;
}

QWidget* EdlParent(const ProcCall& call)
{
    if (call.view)
        return call.view;
    return call.frame;
}

// Runs `work` on a thread of its own while the frame's progress shows
// `caption`; the progress's Cancel sets the work's cancel flag. An exception
// of the work is thrown again here.
bool EdlRunWithProgress(const QString& caption, const std::function<bool(const ProcessingFeedback&)>& work)
{
    // These three are touched by both threads while the work runs, hence atomic. `ok` and
    // `failure` below are plain: the worker alone writes them, and this thread reads them only
    // after join().
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::atomic<long long> permille{0};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    feedback.progress = [&permille](double f) {
        // Fractions outside 0..1 are clamped, and the value is kept in thousandths for step():
        // 0.256 is stored as 256. Relaxed order is enough because no other data is read on the
        // strength of it.
        permille.store(std::llround(1000.0 * std::clamp(f, 0.0, 1.0)), std::memory_order_relaxed);
    };
    bool ok = false;
    std::exception_ptr failure;
    // The worker captures locals of this function by reference, so the function must not return
    // before the join. The catch is needed because an exception that escapes a thread's function
    // ends the program through std::terminate.
    std::thread worker([&] {
        try {
            ok = work(feedback);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set after both ways out of the try block; if the failure path skipped it, the loop below
        // would wait forever.
        finished.store(true);
    });
    const zr::ZrToolProgress progress = zr::FrameToolProgress();
    if (progress.begin)
        progress.begin(caption, 300);
    // This thread polls the worker. When step() returns false the cancel flag is set, but the loop
    // goes on until the work itself notices the flag and returns, so a cancel takes effect only at
    // the work's own checks.
    while (!finished.load()) {
        if (progress.step && !progress.step(permille.load(std::memory_order_relaxed), 1000))
            cancel.store(true);
        QThread::msleep(15);
    }
    worker.join();
    // The progress is closed before the rethrow, so a work that throws does not leave it open.
    if (progress.end)
        progress.end();
    if (failure)
        std::rethrow_exception(failure);
    // A cancel seen by the loop makes the result false even if the work still ran to its end with
    // true. `error` is then empty in the callers, which return -1 without a message.
    return ok && !cancel.load();
}

// Here and in the two functions below, an installed answer replaces the dialog entirely and its
// return value is passed on. On the dialog path `p` is overwritten only after OK, so a cancel
// leaves the proposal as it was.
bool EdlAskDerivative(ProcCall& call, EulerDerivativeParams& p)
{
    if (EdlDerivativeSeam())
        return EdlDerivativeSeam()(p);
    CDlgEulerDerivative dialog(call.grids, p, EdlParent(call));
    if (!RunProcessingDialog(dialog, call))
        return false;
    p = dialog.Params();
    return true;
}

bool EdlAskSolution(ProcCall& call, EulerSolutionParams& p)
{
    if (EdlSolutionSeam())
        return EdlSolutionSeam()(p);
    CDlgEulerSolution dialog(call.grids, p, EdlParent(call));
    if (!RunProcessingDialog(dialog, call))
        return false;
    p = dialog.Params();
    return true;
}

bool EdlAskFilter(ProcCall& call, EulerFilterParams& p)
{
    if (EdlFilterSeam())
        return EdlFilterSeam()(p);
    CDlgEulerFilter dialog(p, EdlParent(call));
    if (!RunProcessingDialog(dialog, call))
        return false;
    p = dialog.Params();
    return true;
}

QString EdlActiveGrid(const ProcCall& call)
{
    if (call.activeGrid >= 0 && call.activeGrid < call.grids.size())
        return call.grids.at(call.activeGrid);
    return QString();
}

} // namespace

void SetEulerDerivativeAnswer(EulerDerivativeAnswer answer) { EdlDerivativeSeam() = std::move(answer); }
void SetEulerSolutionAnswer(EulerSolutionAnswer answer) { EdlSolutionSeam() = std::move(answer); }
void SetEulerFilterAnswer(EulerFilterAnswer answer) { EdlFilterSeam() = std::move(answer); }

// The coordinate system the property file of `grid` names (both empty
// without one).
static void EdlGridCoordinateSystem(const QString& grid, QString& csName, QString& proj4)
{
    csName.clear();
    proj4.clear();
    GridProperty property;
    if (ReadGridProperty(CmImage::CreatePropertyFilePath(grid), property).ok) {
        csName = property.coordSystemName;
        proj4 = property.projParams;
    }
}

// Load, propose, ask, confirm, work, then save: each return of -1 lies before SaveEulerSettings,
// so a cancelled or failed run leaves the settings file unchanged.
int RunEulerDerivative(ProcCall& call)
{
    const QString caption = EdlCaption(call, "Calculate Grid Derivative", "计算网格导数");
    EulerSettings settings = LoadEulerSettings(call.eulerIni);
    EulerDerivativeParams p = settings.derivative;
    // The active grid window's grid comes first; the remembered grid else.
    const QString active = EdlActiveGrid(call);
    // Absolute paths are compared so that two spellings of one file count as the same grid and the
    // remembered output names survive. For another grid the outputs are derived anew, since the
    // old names belong to the old field.
    if (!active.isEmpty() && QFileInfo(active).absoluteFilePath() != QFileInfo(p.input).absoluteFilePath()) {
        p.input = active;
        p.outputs = EulerDerivativePaths(active);
    }
    if (p.input.isEmpty() && !call.grids.isEmpty()) {
        p.input = call.grids.front();
        p.outputs = EulerDerivativePaths(p.input);
    }
    if (!EdlAskDerivative(call, p))
        return -1;
    // Grids of an earlier run are replaced only with the user's word.
    QStringList existing;
    for (const QString& out : p.outputs)
        if (QFileInfo(out).isFile())
            existing << QFileInfo(out).fileName();
    if (!existing.isEmpty() &&
        !zr::ZrMessageBox::AskYesNo(Lang("These grids exist and will be replaced:\n%1\nGo on?",
                                         "以下网格已存在，将被替换：\n%1\n是否继续？")
                                        .arg(existing.join(QLatin1Char('\n'))),
                                    caption, EdlParent(call)))
        return -1;
    QString error;
    const bool ok = EdlRunWithProgress(Lang("Computing the grid derivatives...", "正在计算网格导数..."),
                                       [&](const ProcessingFeedback& feedback) {
                                           return WriteEulerDerivativeGrids(p.input, p.outputs, error, feedback);
                                       });
    if (!ok) {
        if (!error.isEmpty() && error != Lang("Cancelled.", "已取消。"))
            zr::ZrMessageBox::Warning(error, caption, EdlParent(call));
        return -1;
    }
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        // Index k means the same in p.outputs and call.derivative. Absolute paths keep their
        // meaning if the current folder changes later.
        call.derivative[k] = QFileInfo(p.outputs[std::size_t(k)]).absoluteFilePath();
        call.NoteCreated(call.derivative[k]);
    }
    // The derivatives lie where the field lies.
    EdlGridCoordinateSystem(p.input, call.gridCsName, call.gridProj4);
    // The Euler step starts from these grids.
    const bool fieldChanged = settings.solution.field != p.input;
    settings.derivative = p;
    // `fieldChanged` had to be taken before this assignment, which makes the two paths equal.
    settings.solution.field = p.input;
    settings.solution.dx = call.derivative[0];
    settings.solution.dy = call.derivative[1];
    settings.solution.dz = call.derivative[2];
    // An output name remembered for another field is dropped, so RunEulerSolution derives a fresh
    // one from the new field.
    if (fieldChanged)
        settings.solution.output.clear();
    SaveEulerSettings(call.eulerIni, settings);
    return 0;
}

int RunEulerSolution(ProcCall& call)
{
    const QString caption = EdlCaption(call, "Euler Inversion Calculation", "欧拉反演计算");
    EulerSettings settings = LoadEulerSettings(call.eulerIni);
    EulerSolutionParams p = settings.solution;
    // Unlike in the derivative step, the remembered field comes before the active grid:
    // RunEulerDerivative stores there the field its grids belong to, and the three derivative
    // paths must stay with that field.
    if (p.field.isEmpty()) {
        p.field = EdlActiveGrid(call);
        if (p.field.isEmpty() && !call.grids.isEmpty())
            p.field = call.grids.front();
    }
    // Default names are filled in only when all three are blank; a single remembered path keeps
    // the set as it is.
    if (p.dx.isEmpty() && p.dy.isEmpty() && p.dz.isEmpty() && !p.field.isEmpty()) {
        const EulerGridPaths d = EulerDerivativePaths(p.field);
        p.dx = d[0];
        p.dy = d[1];
        p.dz = d[2];
    }
    if (p.output.isEmpty())
        p.output = EulerSolutionPath(p.field);
    if (!EdlAskSolution(call, p))
        return -1;
    if (p.output.isEmpty())
        return -1;
    zrtool::ZrNewDatabaseFile file(call.frame, zrtool::WithDatabaseExtension(p.output));
    if (!file.ConfirmReplace(Lang("The database \"%1\" exists. Replace it?", "数据库“%1”已存在，是否替换？")
                                 .arg(QFileInfo(file.Target()).fileName()),
                             caption, EdlParent(call)))
        return -1;
    // The worker writes to this path alone; bringing the result to Target() is left to Commit()
    // after the work has succeeded, and Discard() is called when it has not.
    const QString temp = file.TempPath();
    // The solutions are in the field grid's coordinates: its coordinate
    // system, when its property file names one, goes with them.
    QString csName, proj4;
    EdlGridCoordinateSystem(p.field, csName, proj4);
    QString error;
    const bool ok = EdlRunWithProgress(
        Lang("Computing the Euler solutions...", "正在计算欧拉解..."), [&](const ProcessingFeedback& feedback) {
            std::vector<EulerSolution> solutions;
            if (!ComputeEulerSolutions(p, solutions, error, feedback))
                return false;
            // No accepted solution counts as a failure with advice of its own, so no database
            // without rows is written.
            if (solutions.empty()) {
                error = Lang("No solution was accepted. Try a larger uncertainty limit, another window size or "
                             "another structural index.",
                             "没有被接受的解。请尝试更大的误差限、其他窗口大小或其他构造指数。");
                return false;
            }
            return WriteEulerSolutionsDatabase(temp, solutions, error, csName, proj4);
        });
    if (!ok) {
        file.Discard();
        if (!error.isEmpty() && error != Lang("Cancelled.", "已取消。"))
            zr::ZrMessageBox::Warning(error, caption, EdlParent(call));
        return -1;
    }
    if (!file.Commit(caption, EdlParent(call)))
        return -1;
    call.result[0] = file.Target();
    settings.solution = p;
    // Target() replaces the typed name, since WithDatabaseExtension may have changed it.
    settings.solution.output = file.Target();
    SaveEulerSettings(call.eulerIni, settings);
    return 0;
}

// The filter runs on the calling thread without progress or cancel and changes the open database
// directly. The limits are saved only once it has succeeded.
int RunEulerFilter(ProcCall& call)
{
    if (!call.db)
        return -1;
    const QString caption = EdlCaption(call, "Result Filter", "结果过滤");
    EulerSettings settings = LoadEulerSettings(call.eulerIni);
    EulerFilterParams p = settings.filter;
    if (!EdlAskFilter(call, p))
        return -1;
    EulerFilterCount count;
    QString error;
    if (!FilterEulerDatabase(*call.db, p, count, error)) {
        zr::ZrMessageBox::Warning(error, caption, EdlParent(call));
        return -1;
    }
    settings.filter = p;
    SaveEulerSettings(call.eulerIni, settings);
    zr::ZrMessageBox::Info(Lang("%1 of %2 solutions kept; %3 deleted.", "保留 %1 / %2 个解；删除 %3 个。")
                               .arg(count.kept)
                               .arg(count.before)
                               .arg(count.before - count.kept),
                           caption, EdlParent(call));
    return 0;
}

// A null function gives -1; a name outside the three goes to NotAvailable(), whose result is
// passed on.
int RunEuler(ProcCall& call)
{
    if (!call.function)
        return -1;
    const std::string_view name = call.function->name;
    if (name == "DerivationDlg")
        return RunEulerDerivative(call);
    if (name == "SolutionDlg")
        return RunEulerSolution(call);
    if (name == "AdvancedDlg")
        return RunEulerFilter(call);
    return NotAvailable(call);
}

void InstallEulerDialogs() { ProcessingRegistry::SetKernel(Kernel::Euler, RunEuler); }

} // namespace zr::proc
