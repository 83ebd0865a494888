/*
 * Connects menu command ids to tools hooked in at run time. Two constant tables say which ids
 * exist and what each needs, and two maps hold the functions currently hooked to them.
 * InstallDatabaseCommands registers a run handler and an enabling test per id, and both look the
 * tool up when called, so hooking may happen before or after installation. A database command
 * passes through the window guard, then the tool, then the refresh its entry asks for; a frame
 * command first finds its map or grids.
 */
#include "database/commands/ZrDatabaseCommands.h"

#include <QMessageBox>

#include <map>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/lines/CDlgLineList.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

using R = ZrToolRefresh;

// These two ids are named because IsDatabaseCommandEnabled has extra conditions for them; the
// other database commands share the general test.
constexpr int kCmdArrayStatistics = 33143;
constexpr int kCmdDrawArrayCurves = 33139;

// Each row gives the id, the refresh, the view's own command id or 0, and optionally the selection
// clearing and the map requirement. Ids must stay unique, since the lookup stops at the first
// match. A hooked tool takes precedence over the view's command, and only then does the refresh
// column apply.
constexpr ZrDatabaseCommandInfo kDatabaseCommands[] = {
    // Imports.
    {33340, R::ListOnOk, 0},   // MT EDI import
    {33438, R::OnOk, 0},       // EH4 import
    // Statistics and profile curves.
    {33089, R::None, 0},
    {33090, R::None, 0},
    {33091, R::None, 0},
    {kCmdArrayStatistics, R::None, 0},
    {32896, R::None, gridcmd::kLineColumnReport},
    {32955, R::None, gridcmd::kSummaryStatistics},
    {32897, R::None, gridcmd::kPointDistance},
    {32987, R::None, gridcmd::kDatabaseInformation},
    {32954, R::None, 0},
    {32852, R::None, 0},
    {33139, R::None, 0},
    {33157, R::None, 0},
    {33238, R::Always, 0},     // interactively mark points
    // Line tools.
    {32914, R::OnOk, 0},       // copy line
    {32933, R::OnOk, 0},       // merge lines
    {33153, R::None, 0},
    {32928, R::None, 0},
    {32930, R::None, 0},
    {32929, R::None, 0},
    {32932, R::None, 0},
    {33130, R::None, 0},
    {33126, R::None, 0},
    {33155, R::ListAlways, 0}, // split by polygon
    // Column tools.
    {32898, R::None, gridcmd::kCopyColumn},
    {32899, R::None, gridcmd::kReferenceCopyColumn},
    {32916, R::None, 0},
    {32915, R::None, 0},       // data interpolation
    {33141, R::None, gridcmd::kAddArrayUnit},
    {33461, R::None, gridcmd::kDeleteArrayUnit},
    {33404, R::Always, 0},     // array interpolation
    {32904, R::None, 0, true}, // search
    {32906, R::None, 0, true}, // search and replace
    {32931, R::OnOk, 0},
    {32908, R::OnOk, 0},
    {32924, R::None, 0},
    {33507, R::None, 0},
    {32910, R::OnOk, 0},
    {32912, R::OnOk, 0},
    {32913, R::OnOk, 0},
    {32923, R::None, 0},
    {32922, R::None, 0},
    {32920, R::None, 0},
    {32936, R::OnOk, 0},
    {33239, R::None, 0},
    {33357, R::None, 0},
    {33580, R::OnOk, 0},
    {32926, R::Always, 0},
    {33237, R::OnOk, 0},       // rotate coordinates
    // Calculator, units and utilities.
    {32956, R::OnOk, 0},
    {33313, R::Always, 0},
    {32939, R::None, 0},
    {33231, R::None, 0},
    {33232, R::None, 0},
    {33314, R::None, 0},
    {32940, R::OnOk, 0},
    {32941, R::None, 0},
    // Data selection.
    {32951, R::OnOk, 0},
    {32952, R::OnOk, 0},
    {32946, R::None, 0},
    {32947, R::None, 0},
    {33288, R::None, 0},
    {32945, R::None, 0},
    {32949, R::OnOk, 0},       // restore X/Y: refreshes when it changed something
    {32948, R::None, 0},
    {32953, R::None, 0},
    {33301, R::None, 0},
    // "Draw Grid" starts from the active database.
    {32983, R::None, 0},
    // Section and survey launchers on the active database.
    {33509, R::None, 0},
    {33300, R::None, 0},
    {33290, R::None, 0},
    {33303, R::None, 0},
    {33235, R::None, 0},
    {33642, R::None, 0},
    {33305, R::None, 0},
    {33306, R::None, 0},
    {33304, R::None, 0, false, true}, // array profile curve: on a shown map
    {33353, R::None, 0},
    {33487, R::OnOk, 0},       // drillhole trace
};

// The target decides what RunFrameCommand looks for before the tool starts, and whether finding
// nothing stops the command.
constexpr ZrFrameCommandInfo kFrameCommands[] = {
    {33088, ZrFrameTarget::Map},          // polygon file
    {33152, ZrFrameTarget::Map},          // rectangle file
    {33325, ZrFrameTarget::GridsOrNone},  // grid math
    {33111, ZrFrameTarget::Grids},        // grid resampling
    {33147, ZrFrameTarget::Grids},        // grid to database
    {33228, ZrFrameTarget::Grids},        // grid values at coordinates
    {33251, ZrFrameTarget::None},         // section contours
    {33512, ZrFrameTarget::None},         // section image import
    {33354, ZrFrameTarget::None},         // pseudo-3D map
    {33505, ZrFrameTarget::None},         // image location
};

// A local static is built on first use, so a tool may hook itself in from another source file's
// static initialisation without depending on the order of the files. The maps are shared by all
// frames.
std::map<int, ZrDatabaseTool>& DatabaseTools()
{
    static std::map<int, ZrDatabaseTool> tools;
    return tools;
}

std::map<int, ZrFrameTool>& FrameTools()
{
    static std::map<int, ZrFrameTool> tools;
    return tools;
}

const ZrFrameCommandInfo* FindFrameCommand(int id)
{
    for (const ZrFrameCommandInfo& c : kFrameCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Zero means the view has no command for the entry. An id the grid commands class as a later tool
// does not count as answered, so its menu command stays disabled until a tool is hooked in.
bool ViewAnswers(int viewId)
{
    return viewId != 0 && gridcmd::IsSpreadsheetCommand(viewId) && !gridcmd::IsLaterTool(viewId);
}

void Tell(CMainFrame& frame, const QString& text)
{
    ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, &frame);
}

// The active database window after the guard made one active.
CChildFrame* ActiveDatabaseWindow(CMainFrame& frame)
{
    // The active window may be of another kind or absent, in which case the frame is asked for a
    // database window. The cast turns a null or a window of another class into null, which the
    // caller checks.
    ZrChildFrame* active = frame.ActiveChildFrame();
    if (!active || active->DocKind() != ZrDocKind::Database)
        active = frame.FindDatabaseFrame(1);
    return qobject_cast<CChildFrame*>(active);
}

// Translates a table entry and the tool's result into work. OnOk with a cancelled tool does
// nothing; ListAlways with the same result refreshes the line view and then the line list. The
// list is optional, so a view without one is refreshed alone.
void Refresh(ZrToolRefresh refresh, bool ok, CDlgGridView& view, ZrDataBase& db)
{
    const bool run = refresh == R::Always || refresh == R::ListAlways
                     || (ok && (refresh == R::OnOk || refresh == R::ListOnOk));
    if (!run)
        return;
    view.RefreshLineView(db.GetIndex(), true);
    if (refresh == R::ListOnOk || refresh == R::ListAlways) {
        if (CDlgLineList* list = view.GetLineList())
            list->RefreshList();
    }
}

} // namespace

std::span<const ZrDatabaseCommandInfo> DatabaseCommands()
{
    return kDatabaseCommands;
}

const ZrDatabaseCommandInfo* FindDatabaseCommand(int id)
{
    for (const ZrDatabaseCommandInfo& c : kDatabaseCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::span<const ZrFrameCommandInfo> FrameCommands()
{
    return kFrameCommands;
}

// The map never holds an empty function: an empty tool erases its entry. HasDatabaseTool can
// therefore go by the key alone, and the run path can call what it finds without testing it.
bool SetDatabaseTool(int id, ZrDatabaseTool tool)
{
    if (!FindDatabaseCommand(id))
        return false;
    if (tool)
        DatabaseTools()[id] = std::move(tool);
    else
        DatabaseTools().erase(id);
    return true;
}

// A command counts as available from either source, a hooked function or the view itself.
// Unhooking a tool thus leaves the command available where the view answers its id.
bool HasDatabaseTool(int id)
{
    const ZrDatabaseCommandInfo* c = FindDatabaseCommand(id);
    return c && (DatabaseTools().count(id) != 0 || ViewAnswers(c->viewId));
}

bool SetFrameTool(int id, ZrFrameTool tool)
{
    if (!FindFrameCommand(id))
        return false;
    if (tool)
        FrameTools()[id] = std::move(tool);
    else
        FrameTools().erase(id);
    return true;
}

bool HasFrameTool(int id)
{
    return FindFrameCommand(id) && FrameTools().count(id) != 0;
}

QString NoMapText()
{
    return IsEnglish() ? QStringLiteral("Please Open A Map") : QString::fromUtf8("请打开一个图件");
}

QString NoGridText()
{
    return IsEnglish() ? QStringLiteral("There is no grid in the current project, please create a new or open a grid!")
                       : QString::fromUtf8("当前工程中没有网格，请新建或打开一个网格！");
}

// A database window only has to exist for most commands, not be active, because running one goes
// through the guard that makes it active. The two special ids look at the active window itself and
// are disabled while another kind is in front.
bool IsDatabaseCommandEnabled(CMainFrame& frame, int id)
{
    if (!HasDatabaseTool(id) || !frame.FindDatabaseFrame(0))
        return false;
    // The array dialog draws into the panes of the window the user looks at.
    if (id == kCmdDrawArrayCurves)
        return qobject_cast<CChildFrame*>(frame.ActiveChildFrame()) != nullptr;
    if (id == kCmdArrayStatistics) {
        // Only for an active database window that has an array column.
        auto* window = qobject_cast<CChildFrame*>(frame.ActiveChildFrame());
        ZrDataBase* db = window ? window->GetDataBase() : nullptr;
        if (!db)
            return false;
        // One array label among the channels is enough to enable the statistics.
        QStringList labels;
        db->GetChannelArrayLabel(labels);
        return !labels.isEmpty();
    }
    return true;
}

// The checks run from the window inwards: the guard, the view, its database, then the busy test,
// which needs the view's document. Callers may use GridView and GetDataBase of the returned window
// without testing them again.
CChildFrame* DatabaseWindowForTool(CMainFrame& frame)
{
    // No message when nothing could be made active: the guard asked already.
    if (!frame.RequireActiveDatabase())
        return nullptr;
    CChildFrame* window = ActiveDatabaseWindow(frame);
    CDlgGridView* view = window ? window->GridView() : nullptr;
    if (!view || !view->GetDataBase())
        return nullptr;
    // A long operation on this database is still running (its progress lets
    // menu commands through): no second tool on the same data.
    if (ZrBusyGuard::RefuseIfBusy(view->GetDocument(), &frame))
        return nullptr;
    return window;
}

// True means that the tool ran, even if the user cancelled it; the tool's own result only steers
// the refresh and the opening of a new file. In the branch for the view's command, the view's
// answer is returned instead.
bool RunDatabaseCommand(CMainFrame& frame, int id)
{
    const ZrDatabaseCommandInfo* info = FindDatabaseCommand(id);
    if (!info || !HasDatabaseTool(id))
        return false;
    // A map or a grid window satisfies the need at first, but after Open Map only a map window
    // does. This comes before the database guard, so giving up here leaves the active window as
    // Open Map left it.
    if (info->needsMap && !frame.FindMapFrame(1) && !frame.FindGridFrame(1)) {
        frame.OnCommand(kCmdOpenMap);
        if (!frame.FindMapFrame(0))
            return false;
    }
    CChildFrame* window = DatabaseWindowForTool(frame);
    if (!window)
        return false;
    CDlgGridView* view = window->GridView();
    ZrDataBase* db = view->GetDataBase();

    const auto it = DatabaseTools().find(id);
    if (it == DatabaseTools().end()) {
        // The spreadsheet's own operation; it refreshes what it changed.
        ZrCommandState state;
        // The view is asked for its state now, since the menu's enabling test does not include it
        // and the guard may have changed the active window.
        if (!view->OnUpdateCommand(info->viewId, state) || !state.enabled)
            return false;
        return view->OnCommand(info->viewId);
    }
    // Copy: the tool may hook tools in or out while it runs.
    const ZrDatabaseTool tool = it->second;
    if (info->clearsSelection) {
        ZoralGrid* grid = view->GetGrid();
        grid->clearSelection();
        // Clearing the selection alone would leave a current cell, so the current index is reset
        // as well.
        grid->setCurrentIndex(QModelIndex());
        grid->viewport()->update();
    }
    ZrDatabaseToolContext context{frame, *window, *view, *db, {}};
    const bool ok = tool(context);
    Refresh(info->refresh, ok, *view, *db);
    // The file is opened after the refresh and only on OK, so a path set by a cancelled tool is
    // ignored.
    if (ok && !context.openAfter.isEmpty()) {
        if (ZrDatabaseWindows* windows = DatabaseWindowsOf(frame)) {
            windows->OpenDatabaseFile(context.openAfter, ZrDatabaseWindows::kRecoveryAsk);
            windows->EndBatch();
        }
    }
    return true;
}

// The target is settled before the tool is called, so a missing map, or missing grids where they
// are required, ends in a message and false. The tool has no result: once called, the command
// counts as run.
bool RunFrameCommand(CMainFrame& frame, int id)
{
    const ZrFrameCommandInfo* info = FindFrameCommand(id);
    const auto it = FrameTools().find(id);
    if (!info || it == FrameTools().end())
        return false;
    // A copy, so the function stays alive if the tool unhooks itself while running.
    const ZrFrameTool tool = it->second;
    ZrFrameToolContext context{frame, {}, -1};
    switch (info->target) {
    case ZrFrameTarget::Map: {
        // The front-most visible map window, a map or a grid shown as one.
        ZrChildFrame* map = nullptr;
        // The list comes in stacking order, so the first visible match is the front-most one, and
        // a hidden map is passed over.
        for (ZrChildFrame* f : frame.ChildFramesInZOrder()) {
            if (f->DocKind() == ZrDocKind::Map && frame.IsFrameVisible(f)) {
                map = f;
                break;
            }
        }
        if (!map) {
            Tell(frame, NoMapText());
            return false;
        }
        frame.ActivateChildFrame(map);
        break;
    }
    case ZrFrameTarget::Grids:
    case ZrFrameTarget::GridsOrNone:
        frame.GetOpenGridNames(context.grids, context.activeGrid);
        // GridsOrNone continues with an empty list, so its tool must cope with having no grids.
        if (context.grids.isEmpty() && info->target == ZrFrameTarget::Grids) {
            Tell(frame, NoGridText());
            return false;
        }
        break;
    case ZrFrameTarget::None:
        break;
    }
    tool(context);
    return true;
}

// Ids the frame already answers are skipped, so a second call adds no duplicates and an installer
// that ran earlier keeps its handlers.
void InstallDatabaseCommands(CMainFrame& frame)
{
    for (const ZrDatabaseCommandInfo& c : kDatabaseCommands) {
        if (frame.HasCommand(c.id))
            continue;
        // The id is captured by value because the loop variable ends with each pass; the frame is
        // captured by reference and must outlive its handlers.
        const int id = c.id;
        frame.RegisterCommand(
            id, [&frame, id] { RunDatabaseCommand(frame, id); },
            [&frame, id] { return IsDatabaseCommandEnabled(frame, id); });
    }
    for (const ZrFrameCommandInfo& c : kFrameCommands) {
        if (frame.HasCommand(c.id))
            continue;
        const int id = c.id;
        frame.RegisterCommand(
            id, [&frame, id] { RunFrameCommand(frame, id); }, [id] { return HasFrameTool(id); });
    }
}

} // namespace zr
