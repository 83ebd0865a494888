#include "processing/launch/ProcessingLaunch.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <string_view>
#include <utility>

#include "app/CMainFrame.h"
#include "app/commands/ZrCommandTable.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

namespace {

VoxelMapBuilder& LaunchVoxelBuilder()
{
    static VoxelMapBuilder builder;
    return builder;
}


// Calls `fn`. An exception is the function's failure: the user is told in
// one line and the call counts as cancelled.
int LaunchCallGuarded(const ProcFunction& fn, ProcCall& call, bool databaseKept)
{
    QString what;
    try {
        return fn(call);
    } catch (const std::exception& e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    const bool english = zr::IsEnglish();
    QString text = english ? QStringLiteral("\u201C%1\u201D stopped with an error.").arg(call.caption)
                           : QStringLiteral("\u201C%1\u201D因错误而停止。").arg(call.caption);
    if (!what.isEmpty())
        text += QLatin1Char(' ') + what;
    if (databaseKept)
        text += QLatin1Char('\n')
                + (english ? QStringLiteral("The database is as it was before the command.")
                           : QStringLiteral("数据库已恢复到命令之前的状态。"));
    zr::ZrMessageBox::Warning(text, call.caption, call.frame);
    return -1;
}

// After a cancelled or failed run: removes the files it made. Those it
// noted, and those of its result paths that came into being during the call
// (a path naming an older file is left alone; so is one whose birth time the
// file system does not keep). A file shown in a database window is never
// removed. Birth times and `start` are whole milliseconds and the file system
// stamps from a clock that never runs ahead of ours: a file born in the
// millisecond the run started may be older than the run and is kept.
void LaunchRemoveCreated(CMainFrame& frame, const ProcCall& call, const QDateTime& start)
{
    auto remove = [&frame](const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isFile() || frame.FindDatabaseFrameByName(path))
            return;
        QFile::remove(path);
    };
    for (const QString& path : call.created)
        remove(path);
    auto removeIfNew = [&](const QString& path) {
        if (path.isEmpty())
            return;
        const QFileInfo info(path);
        const QDateTime born = info.birthTime();
        if (info.isFile() && born.isValid() && born > start)
            remove(path);
    };
    for (const QString& p : call.result)
        removeIfNew(p);
    for (const QString& p : call.voxel)
        removeIfNew(p);
    for (const QString& p : call.derivative)
        removeIfNew(p);
}

// Runs a function on the database of `call` inside a tool run: checkpoint
// taken and the window busy for the call; -1 or an exception go back to the
// checkpoint and remove what the run created; anything else is kept.
int LaunchRunOnDatabase(CMainFrame& frame, const ProcFunction& fn, ProcCall& call)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    int result = -1;
    {
        zrtool::ZrToolRun run(*call.db, zrtool::BusyKeyOf(call.view));
        call.run = &run;
        result = LaunchCallGuarded(fn, call, true);
        call.run = nullptr;
        if (run.IsOpen()) {
            if (result == -1)
                run.Cancel();
            else
                run.Commit();
        }
    }
    if (result == -1)
        LaunchRemoveCreated(frame, call, start);
    return result;
}

// A function that works on no database of a window.
int LaunchRunFree(CMainFrame& frame, const ProcFunction& fn, ProcCall& call)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const int result = LaunchCallGuarded(fn, call, false);
    if (result == -1)
        LaunchRemoveCreated(frame, call, start);
    return result;
}

void LaunchRefresh(const QPointer<CDlgGridView>& view, ZrDataBase* db)
{
    // The window cannot close during the call (it is busy), but an opened
    // result may have replaced it since.
    if (view && view->GetDataBase() == db)
        view->RefreshLineView(db->GetIndex(), true);
}

// Opens a result database (an open one has its window activated); true when
// a window shows it.
bool LaunchOpenResult(CMainFrame& frame, const QString& path)
{
    if (path.isEmpty())
        return false;
    ZrDatabaseWindows* windows = DatabaseWindowsOf(frame);
    if (!windows)
        return false;
    const int opened = windows->OpenDatabaseFile(path, ZrDatabaseWindows::kRecoveryAsk);
    windows->EndBatch();
    return opened == 1;
}

// Closes a window showing the grid, drops its image caches and opens it
// again (the grid windows' ReopenGridMap with the cache flag, through the
// frame).
void LaunchReopenGrid(CMainFrame& frame, const QString& path, const ProcCall& call)
{
    if (!path.isEmpty())
        frame.ReopenWrittenGrid(path, call.gridCsName, call.gridProj4);
}

void LaunchBuildVoxelMap(CMainFrame& frame, const QString& path)
{
    if (!path.isEmpty() && LaunchVoxelBuilder())
        LaunchVoxelBuilder()(frame, path);
}

// The first visible database window in window order, not activated.
CChildFrame* LaunchFirstDatabaseWindow(CMainFrame& frame)
{
    for (ZrChildFrame* f : frame.ChildFramesInZOrder()) {
        auto* window = qobject_cast<CChildFrame*>(f);
        if (window && frame.IsFrameVisible(window) && window->GetDataBase())
            return window;
    }
    return nullptr;
}

// The shapes that work on the active database window.
bool LaunchDatabaseShape(CMainFrame& frame, const ProcFunction& fn, ProcCall& call, int* result)
{
    const CallShape shape = call.function->shape;
    CChildFrame* window = DatabaseWindowForTool(frame);
    if (!window)
        return false;
    QPointer<CDlgGridView> view = window->GridView();
    ZrDataBase* db = view->GetDataBase();
    call.db = db;
    call.view = view;
    if (shape == CallShape::List || shape == CallShape::ListResult || shape == CallShape::ListResultOnly)
        frame.GetOpenDatabases(call.databases);
    if (shape == CallShape::Grids)
        frame.GetOpenGridNames(call.grids, call.activeGrid);
    // Result Filter is told which Euler settings file to use.
    if (std::string_view(call.function->name) == "AdvancedDlg")
        call.eulerIni = frame.GetEulerSettingsIniPath();

    const int r = LaunchRunOnDatabase(frame, fn, call);
    *result = r;
    if (r == -1)
        return true;
    switch (shape) {
    case CallShape::Single:
    case CallShape::List:
    case CallShape::Grids:
    case CallShape::Special: // Result Filter
        LaunchRefresh(view, db);
        break;
    case CallShape::Result:
    case CallShape::ListResult:
        LaunchRefresh(view, db);
        LaunchOpenResult(frame, call.result[0]);
        break;
    case CallShape::ResultOnly:
    case CallShape::ListResultOnly:
        LaunchOpenResult(frame, call.result[0]);
        break;
    case CallShape::ResultFirst:
        LaunchOpenResult(frame, call.result[0]);
        LaunchRefresh(view, db);
        break;
    case CallShape::TwoResults:
        LaunchOpenResult(frame, call.result[0]);
        LaunchOpenResult(frame, call.result[1]);
        break;
    case CallShape::Report:
    case CallShape::Plain:
    case CallShape::SameAs:
        break;
    }
    return true;
}

// The flows of the 3-D modelling and Euler commands that need no database
// window.
bool LaunchSpecial(CMainFrame& frame, const ProcFunction& fn, ProcCall& call, int* result)
{
    const std::string_view name = call.function->name;
    if (name == "AdvancedDlg") // Result Filter: the database flow, then refresh
        return LaunchDatabaseShape(frame, fn, call, result);

    if (name == "GraMag3DCreateMeshDlg") {
        frame.GetOpenDatabases(call.databases);
        CChildFrame* window = LaunchFirstDatabaseWindow(frame);
        if (!window) {
            *result = LaunchRunFree(frame, fn, call);
            return true;
        }
        call.db = window->GetDataBase();
        call.view = window->GridView();
        if (ZrBusyGuard::RefuseIfBusy(call.view->GetDocument(), &frame))
            return false;
        *result = LaunchRunOnDatabase(frame, fn, call);
        return true;
    }
    if (name == "GraMag3DInversionDlg" || name == "GraMag3DForwardDlg") {
        frame.GetOpenDatabases(call.databases);
        const int r = LaunchRunFree(frame, fn, call);
        *result = r;
        if (r == -1)
            return true;
        for (int set = 0; set < 2; ++set) {
            if (call.status[set] != 0)
                continue;
            LaunchReopenGrid(frame, call.result[set], call);
            if (name == "GraMag3DInversionDlg")
                LaunchBuildVoxelMap(frame, call.voxel[set]);
        }
        return true;
    }
    // The Euler flows: the grids, the project folder and the settings file.
    frame.GetOpenGridNames(call.grids, call.activeGrid);
    call.projectDir = frame.ProjectDir();
    call.eulerIni = frame.GetEulerSettingsIniPath();
    if (name == "DerivationDlg") {
        const int r = LaunchRunFree(frame, fn, call);
        *result = r;
        if (r == -1)
            return true;
        for (const QString& path : call.derivative) {
            if (!path.isEmpty() && QFileInfo(path).isFile())
                LaunchReopenGrid(frame, path, call);
        }
        return true;
    }
    if (name == "SolutionDlg") {
        frame.GetOpenDatabases(call.databases);
        const int r = LaunchRunFree(frame, fn, call);
        *result = r;
        if (r == -1)
            return true;
        const QString& path = call.result[0];
        if (!path.isEmpty() && QFileInfo(path).isFile() && LaunchOpenResult(frame, path)) {
            // The solution database's window, now the active one.
            if (auto* window = qobject_cast<CChildFrame*>(frame.ActiveChildFrame())) {
                CDlgGridView* view = window->GridView();
                ZrDataBase* db = window->GetDataBase();
                if (view && db)
                    view->RefreshLineView(db->GetIndex(), true);
            }
        }
        return true;
    }
    return false;
}

void LaunchShowImportXyz(CMainFrame& frame, int id)
{
    const bool english = zr::IsEnglish();
    const QString caption = ProcessingCaption(id);
    zr::ZrMessageBox::Info(NotAvailableText(caption, ImportXyzHint(english), english), caption, &frame);
}

bool LaunchIsXyzImport(int id) { return id == ZrCmd::kImportXyz || id == ZrCmd::kImportXyzArtifact; }

} // namespace

QString ProcessingCaption(int id)
{
    const ZrCommandInfo* info = ZrCommandTable::Find(id);
    if (!info)
        return QString();
    QString caption = ZrMenuPlainText(info->text);
    if (caption.isEmpty())
        caption = ZrMenuPlainText(info->prompt);
    if (caption.isEmpty()) {
        // Neither a menu text nor a prompt: the function's name says which.
        if (const ProcessingFunction* f = ProcessingRegistry::FunctionOfCommand(id))
            caption = QString::fromUtf8(f->name);
    }
    return caption;
}

QString ImportXyzHint(bool english)
{
    return english ? QStringLiteral("Use Import ASCII, which reads XYZ text files.")
                   : QStringLiteral("请使用“导入ASCII”，它可以读取XYZ文本文件。");
}

void SetVoxelMapBuilder(VoxelMapBuilder builder) { LaunchVoxelBuilder() = std::move(builder); }

bool RunProcessingCommand(CMainFrame& frame, int id) { return RunProcessingCommand(frame, id, nullptr); }

bool RunProcessingCommand(CMainFrame& frame, int id, int* result)
{
    int ignored = -1;
    int& r = result ? *result : ignored;
    r = -1;
    if (LaunchIsXyzImport(id)) {
        LaunchShowImportXyz(frame, id);
        return true;
    }
    const ProcessingCommand* command = ProcessingRegistry::FindCommand(id);
    if (!command)
        return false;
    if (!command->function)
        return frame.OnCommand(command->sameAs);
    const ProcessingFunction* function = ProcessingRegistry::FindFunction(command->function);
    if (!function)
        return false;

    ProcCall call;
    call.frame = &frame;
    call.function = function;
    call.commandId = id;
    call.caption = ProcessingCaption(id);
    // Not in this build: said at once, before any database is looked for.
    if (!ProcessingRegistry::IsAvailable(*function)) {
        r = NotAvailable(call);
        return true;
    }
    const ProcFunction fn = ProcessingRegistry::Resolve(*function);
    switch (function->shape) {
    case CallShape::Plain:
        r = LaunchRunFree(frame, fn, call);
        return true;
    case CallShape::Special:
        return LaunchSpecial(frame, fn, call, &r);
    case CallShape::SameAs:
        return false;
    default:
        return LaunchDatabaseShape(frame, fn, call, &r);
    }
}

bool IsProcessingCommandEnabled(CMainFrame& frame, int id)
{
    if (LaunchIsXyzImport(id))
        return true;
    const ProcessingCommand* command = ProcessingRegistry::FindCommand(id);
    if (!command)
        return false;
    if (!command->function) {
        ZrCommandState state;
        return frame.OnUpdateCommand(command->sameAs, state) && state.enabled;
    }
    return frame.IsProjectOpen();
}

bool IsProcessingCommandAvailable(int id)
{
    if (LaunchIsXyzImport(id))
        return false;
    const ProcessingCommand* command = ProcessingRegistry::FindCommand(id);
    if (!command)
        return true;
    if (!command->function)
        return command->sameAs == id || IsProcessingCommandAvailable(command->sameAs);
    const ProcessingFunction* function = ProcessingRegistry::FindFunction(command->function);
    return function && ProcessingRegistry::IsAvailable(*function);
}

void InstallProcessingCommands(CMainFrame& frame)
{
    for (const ProcessingCommand& command : ProcessingRegistry::Commands()) {
        const int id = command.id;
        if (frame.HasCommand(id))
            continue;
        frame.RegisterCommand(
            id, [&frame, id] { RunProcessingCommand(frame, id); },
            [&frame, id] { return IsProcessingCommandEnabled(frame, id); });
    }
    // The frame's own table answers the two XYZ imports with nothing at all;
    // they say what to use instead.
    for (const int id : {ZrCmd::kImportXyz, ZrCmd::kImportXyzArtifact})
        frame.RegisterCommand(id, [&frame, id] { RunProcessingCommand(frame, id); });
}

} // namespace zr::proc
