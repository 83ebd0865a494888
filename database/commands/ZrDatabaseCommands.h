#pragma once
// The main frame's database tool commands (the Database menu's imports, the
// Database Tools menu, the grid tools of the Gridding menu) and the section
// and survey tool launchers. Each handler finds its target, runs one tool
// modally and then refreshes what the tool changed, as its entry says.
//
// The tools are dialogs of other parts of the program. A command is offered
// only while its tool is part of the program: a tool's code hooks itself in
// with SetDatabaseTool / SetFrameTool (or, for operations the spreadsheet
// view answers itself, by the view answering the id), and every command
// without a tool stays disabled.
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

class CChildFrame;
class CDlgGridView;
class CMainFrame;
class ZrDataBase;

namespace zr {

// What a database command refreshes after its tool.
enum class ZrToolRefresh {
    None,           // the tool shows whatever it changed
    OnOk,           // the current line (and the lines flag) when the tool ended with OK
    Always,         // the same whatever the tool's result
    ListOnOk,       // on OK, the current line and then the open lines list
    ListAlways,     // the same whatever the tool's result
};

// One command that runs a tool on the active database window.
struct ZrDatabaseCommandInfo {
    int id;
    ZrToolRefresh refresh;
    // Non-zero: the tool is the spreadsheet view's own command of this id.
    int viewId;
    // The grid's row selection is cleared before the tool (the searches
    // start from no selection).
    bool clearsSelection = false;
    // A map must be shown before the database is asked for: without a
    // visible map or grid window the Open Map command runs first, and the
    // command gives up when still no map window shows.
    bool needsMap = false;
};

// The frame's "Open Map" command, run for the commands that need a map.
inline constexpr int kCmdOpenMap = 2321;

// Every database command of this installer (the text import is not among
// them: it has an installer of its own).
std::span<const ZrDatabaseCommandInfo> DatabaseCommands();
// The entry of `id`, or null.
const ZrDatabaseCommandInfo* FindDatabaseCommand(int id);

// What a database tool is given: the window made active, its spreadsheet
// view and the view's database (never null).
struct ZrDatabaseToolContext {
    CMainFrame& frame;
    CChildFrame& window;
    CDlgGridView& view;
    ZrDataBase& db;
    // Set by a tool that wrote a new database file: after OK it is opened in
    // a window of its own (asking about work an unclean close left).
    QString openAfter;
};
// Runs the tool modally; true when it ended with OK (or, for a tool without
// a dialog, when it changed the database).
using ZrDatabaseTool = std::function<bool(ZrDatabaseToolContext&)>;

// Hooks the tool of a database command into every frame (an empty function
// takes it out). Ids that are not database commands are ignored; returns
// whether the id is one.
bool SetDatabaseTool(int id, ZrDatabaseTool tool);
bool HasDatabaseTool(int id);

// Commands whose target is not a database: the polygon and rectangle files
// (a map window), the grid tools (the open grids), the section-map tools and
// the image location.
enum class ZrFrameTarget {
    Map,      // the first visible map window; else "Please Open A Map"
    Grids,    // the open grid windows; none: the no-grid message
    GridsOrNone, // the open grid windows, also when there are none
    None,     // nothing to find first (the section tools find their window themselves)
};
struct ZrFrameCommandInfo {
    int id;
    ZrFrameTarget target;
};
std::span<const ZrFrameCommandInfo> FrameCommands();

// What a frame tool is given. For the grid targets: the open grid paths in
// tree order and the index of the active one.
struct ZrFrameToolContext {
    CMainFrame& frame;
    QStringList grids;
    int activeGrid = -1;
};
using ZrFrameTool = std::function<void(ZrFrameToolContext&)>;
bool SetFrameTool(int id, ZrFrameTool tool);
bool HasFrameTool(int id);

// The database window a tool may run on now: the active-database guard
// (which may offer to open one), a window with a spreadsheet view holding a
// database, and the busy refusal. Null when no tool may run.
CChildFrame* DatabaseWindowForTool(CMainFrame& frame);

// Runs database command `id` the way its handler does: the active-database
// guard (which may offer to open one), the busy refusal, the tool, the
// refresh. False when nothing ran.
bool RunDatabaseCommand(CMainFrame& frame, int id);
// Whether `id` is offered now in `frame`.
bool IsDatabaseCommandEnabled(CMainFrame& frame, int id);

// Runs frame command `id`. False when nothing ran.
bool RunFrameCommand(CMainFrame& frame, int id);

// Messages of the handlers.
QString NoMapText();
QString NoGridText();

// Registers every command above into `frame`. Ids another installer already
// answers in the frame are left to it.
void InstallDatabaseCommands(CMainFrame& frame);

} // namespace zr
