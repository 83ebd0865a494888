#pragma once
// The main frame's command table as data: every command id the program's
// menus, accelerators and frame know, who answers each, the frame's own
// table of entries (window messages, single commands, the one id range and
// the update handlers), the two menu bars and the accelerators. The
// dispatcher (ZrCommandDispatcher.h) builds actions and menus from it; no
// command is wired by hand.
#include <QString>

#include <cstdint>
#include <span>

namespace zr {

// Who answers a command (or a window message of the frame's table).
enum class ZrCommandArea : std::uint8_t {
    // Answered by the main frame's table.
    Frame,            // the frame itself: looks, panes, project information, imports, stitching
    NewMaps,          // New Section Map and New Integrated Map (ZrNewMapCommands.h)
    Project,          // project lifecycle, closing, timer, dropped files, grid fusion
    DatabaseTools,    // database, column, line and grid tool launchers
    MapCommands,      // maps created, opened and drawn on from the main frame
    SectionCommands,  // section and integrated maps opened from the main frame
    Help,             // help documents
    Databases,        // databases created, opened and collated from the main frame
    Scene3D,          // 3-D maps and geological models from the main frame
    SurveyLaunchers,  // section and survey tool launchers
    Processing,       // processing launchers and survey design
    Lookups,          // child-window lookups (the crosshair cursor)
    Progress,         // the delayed progress indicator
    FrameworkHelp,    // the three help commands (help, default help, context help)
    EmptyHandler,     // in the table, does nothing
    // Not in the frame's table.
    Framework,        // what the windowing framework answered: window arrangement, status bar,
                      // the list of toolbars and panes, exit, next/previous pane; the shell answers them
    Application,      // the application object (about box, recent projects, new document)
    MapView,          // the active 2-D map window
    SectionView,      // the active section or integrated map window
    Scene3DView,      // the active 3-D map window
    GeoModelView,     // the active geological model window
    DatabaseWindow,   // the active database window
    Spreadsheet,      // the active database window's spreadsheet view
    ProfilePane,      // the active database window's profile pane
    ActiveView,       // whichever view is active (cut, copy, paste, undo)
    NoHandler,        // nobody: always shown disabled
};

// The subsystem whose code answers commands of an area (1 the application
// shell, 2 the database window, 7 the 2-D map, 8 section maps, 10 the 3-D map,
// 13 the geological model window, 22 the processing launchers); 0 when no one
// subsystem does (no handler, or whichever view is active).
int ZrSubsystemOf(ZrCommandArea area);
// True for the areas answered by the main frame's table.
bool ZrIsFrameTableArea(ZrCommandArea area);
// A menu text as the user reads it: "Status Bar(&S)" gives "Status Bar",
// "Print && Preview" gives "Print & Preview"; blanks at the ends go.
QString ZrMenuPlainText(const char* text);

// Bits of ZrCommandInfo::menus.
enum : std::uint8_t { kZrInMenu150 = 1, kZrInMenu152 = 2 };

// One command id.
struct ZrCommandInfo {
    int id;
    const char* text;      // UTF-8; the first menu text of the id (with its '&' marks), else its string-table text; may be empty
    const char* prompt;    // status-bar prompt; empty: the text without '&' marks stands in
    const char* handler;   // handler name, for reference (empty when the answering window's code names it)
    ZrCommandArea area;
    std::uint8_t menus;    // kZrInMenu150 | kZrInMenu152
    bool inFrameTable;     // a single command or range entry of the frame's table holds it
    bool hasUpdateHandler; // the frame's table has an update handler for it
};

// One entry of the main frame's table.
enum class ZrFrameEntryKind : std::uint8_t {
    Message,        // a window message (handled by the frame, not a command)
    Command,        // one command id
    CommandRange,   // the command range firstId..lastId
    UpdateHandler,  // update handler of firstId..lastId
};

struct ZrFrameEntry {
    ZrFrameEntryKind kind;
    const char* message;   // "WM_CREATE", "WM_COMMAND", "WM_USER+201" …
    int firstId;           // 0 for window messages
    int lastId;
    const char* handler;
    ZrCommandArea area;
};

// The menu trees, as a flat walk: Popup opens a sub-menu (text), End closes
// the last one, Item is an entry (id, text). Top-level menus are the Popups
// at depth 0.
enum class ZrMenuNodeKind : std::uint8_t { Popup, Item, End };

struct ZrMenuNode {
    ZrMenuNodeKind kind;
    int id;            // Item only
    const char* text;  // Popup and Item; UTF-8 with '&' marks, "&&" for a literal '&'
};

// Key sequences in Qt's portable text ("Ctrl+C", "Shift+Ins").
struct ZrAccelerator {
    const char* keys;
    int id;
};

// Well-known ids.
namespace ZrCmd {
constexpr int kLookFirst = 33095;          // the id range of the visual looks
constexpr int kLookLast = 33105;
constexpr int kMainDataArea = 33106;
constexpr int kStatisticsArray = 33143;
constexpr int kPaneCoordSystem = 33276;    // status bar panes (update handlers only)
constexpr int kPaneCoordPosition = 33277;
constexpr int kPaneScaleBar = 33278;
constexpr int kCustomize = 32805;
constexpr int kToolbarList = 32806;        // placeholder of the list of toolbars and panes
constexpr int kNewProject = 32869;
constexpr int kOpenProject = 32871;
constexpr int kCloseProject = 32974;
constexpr int kSaveProject = 33081;
constexpr int kSaveProjectAs = 33077;
constexpr int kProjectInformation = 33434;
constexpr int kClearRecent = 33082;
constexpr int kNewSectionMap = 33262;
constexpr int kNewIntegratedMap = 33252;
constexpr int kImportXyz = 32886;          // empty handlers
constexpr int kImportXyzArtifact = 33629;
// Ids the windowing framework used to answer; here the shell answers them.
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileClose = 57602;
constexpr int kRecentFirst = 57616;        // six recent projects 57616..57621
constexpr int kRecentLast = 57621;
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;
constexpr int kWindowArrange = 57649;
constexpr int kWindowCascade = 57650;
constexpr int kWindowTileHorz = 57651;
constexpr int kWindowTileVert = 57652;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kHelpFinder = 57667;
constexpr int kContextHelp = 57669;
constexpr int kHelp = 57670;
constexpr int kDefaultHelp = 57671;
constexpr int kNextPane = 57680;
constexpr int kPrevPane = 57681;
constexpr int kViewStatusBar = 59393;
} // namespace ZrCmd

class ZrCommandTable {
public:
    static constexpr int kMenuNoProject = 150;
    static constexpr int kMenuProject = 152;

    // Every known command id, ascending.
    static std::span<const ZrCommandInfo> Commands();
    static const ZrCommandInfo* Find(int id);
    // The main frame's table, in order.
    static std::span<const ZrFrameEntry> FrameEntries();
    // Menu 150 or 152; empty for any other number.
    static std::span<const ZrMenuNode> Menu(int menuId);
    static std::span<const ZrAccelerator> Accelerators();
    static bool InLookRange(int id) { return id >= ZrCmd::kLookFirst && id <= ZrCmd::kLookLast; }
};

} // namespace zr
