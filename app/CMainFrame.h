#pragma once
// The program's one top-level window: the multiple-document area that hosts
// every document window, the menu bar, status bar, toolbars and docking
// panes, the command handlers registered by the subsystems, the child-window
// lookups every command uses, the settings-file paths, help and the progress
// indicator.
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <map>
#include <memory>
#include <vector>

#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrCommandTarget.h"

class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QUrl;
class ZrDataBase;
class CGrdData;
class ZrDelayedProgress;
class ZoralMenuBar;

namespace zr {
class ZrCommandDispatcher;
}

// One copied layer item (a view record or a group) held by the layer
// clipboard. The clipboard owns copies, never the originals, so a paste after
// the source document has closed still has valid data.
class ZrLayerClipItem {
public:
    virtual ~ZrLayerClipItem();
    virtual std::unique_ptr<ZrLayerClipItem> Clone() const = 0;
};

// The one copy buffer for map and section layers.
struct LayerClipboard {
    // True when copied from a 2-D map document, false from a section or
    // integrated map; chooses the paste routine.
    bool fromMap = false;
    // What was copied: 1 a whole map view named "Base Map", 2 another whole
    // map view, the view's own kind for a whole section view, 5, 6 or 7 one
    // group under a view of kind 1, 2 or 4.
    int kind = 0;
    std::vector<std::unique_ptr<ZrLayerClipItem>> views;
    std::vector<std::unique_ptr<ZrLayerClipItem>> groups;

    // A copy empties both arrays first.
    void Clear();
    // The flag and kind mean something only while an array is non-empty.
    bool IsEmpty() const { return views.empty() && groups.empty(); }
};

class CMainFrame : public QMainWindow, public zr::ZrCommandTarget {
    Q_OBJECT
public:
    // Visual looks (command ids 33095..33105).
    static constexpr int kDefaultLook = 33101;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- Creation --------------------------------------------------------
    // Frame creation: timer 1, menu bar with menu 150, status bar with its
    // four panes, docking rules, dropped files, the stored look, the program
    // folder. False when a step fails.
    bool OnCreate();
    // Toolbars and docking panes, made the first time a project is created
    // or opened. Later calls only show the workspace pane and the five
    // titled toolbars again. False when a step failed (panes stay pending).
    bool CreateToolbarsAndPanes();
    bool PanesPending() const { return m_panesPending; }
    // Hides the toolbars, the workspace pane and the layer panes (project closed).
    void HideToolbarsAndPanes();
    // Panes sharing a place show their captions whole on their tabs: the
    // tabs never shorten a caption, and the panes' column widens (up to half
    // the frame) until every caption fits. Run after panes show or hide.
    void FitDockTabs();
    // Resets the menu bar to menu 152 without the "Conventional Electrical"
    // and "TEM" menus (a project opened).
    void ResetModuleMenus();
    // Resets the menu bar to menu 150 (no project).
    void ResetToNoProjectMenu();
    // Arranges the shown document windows one above the other
    // (`horizontal`) or side by side.
    void TileChildFrames(bool horizontal);
    // The Window menu's list of the shown document windows, put at its end
    // each time it opens: in the order they were opened, the first nine
    // numbered, the active one checked; choosing one activates it.
    void FillWindowList(QMenu* menu);
    // The frames that list names, in that order.
    std::vector<zr::ZrChildFrame*> WindowListFrames() const;

    ZoralMenuBar* MenuBar() const { return m_menuBar; }
    QMdiArea* MdiArea() const { return m_mdi; }
    zr::ZrCommandDispatcher* Dispatcher() const { return m_dispatcher.get(); }
    // A toolbar by its resource number (150, 230, 462, 331, 382, 337), or null.
    QToolBar* ToolBar(int resource) const;
    // A bar made elsewhere fills the empty bar `resource` when the bars are
    // made (the CAD tools); the frame gives it its caption and place.
    void SetToolBarMaker(int resource, std::function<QToolBar*()> maker) { m_toolbarMakers[resource] = std::move(maker); }
    // A docking pane by its control id (32817 workspace, 33052 2-D layers,
    // 32775 section layers, 33071 3-D layers, 33547 model layers), or null.
    QDockWidget* Pane(int controlId) const;
    // Gives a pane its contents: `make` builds the widget inside the pane
    // when the pane is created (at once when it exists already).
    void SetPaneContents(int controlId, std::function<QWidget*(QDockWidget*)> make);
    // Status bar: 0 the message pane, 1 "Coordinate System", 2 "Coordinate
    // Position", 3 "Display Scale Bar".
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The tooltip of panes 1 to 3 (the full text where the pane cuts it).
    void SetPaneTip(int pane, const QString& tip);
    QString PaneTip(int pane) const;
    // Puts panes 1 to 3 back to the names of what they show: what a window
    // wrote there (a map's position and scale) says nothing about the next
    // one. Done whenever another window becomes the active one, when the
    // last one goes and when the project closes.
    void ResetDocumentPanes();
    // The text of pane 1 for a window's coordinate system: "Coordinate
    // System: <name>", or "Coordinate System: Not Set" without one.
    static QString CoordinateSystemPaneText(const QString& name);

    // ---- Commands --------------------------------------------------------
    // Registers the handler of a command answered by the main frame; an
    // `enabled` test, when given, decides whether it is offered. Ids of
    // subsystems not built yet stay unregistered and are shown disabled.
    void RegisterCommand(int id, std::function<void()> run, std::function<bool()> enabled = {});
    // Registers an update handler that may also set checked/checkable/text.
    void RegisterUpdate(int id, std::function<void(zr::ZrCommandState&)> update);
    void UnregisterCommand(int id);
    bool HasCommand(int id) const;
    // A command whose dialog is not part of the program yet: listed, shown
    // disabled, and named as not built in the help's command reference.
    void RegisterPendingCommand(int id);
    bool IsPendingCommand(int id) const { return m_pending.count(id) != 0; }
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, zr::ZrCommandState& state) override;
    // The last target of the routing chain (the application object).
    void SetApplicationTarget(zr::ZrCommandTarget* app) { m_appTarget = app; }
    // The routing chain: active view, its document, the active child frame,
    // this frame, the application.
    std::vector<zr::ZrCommandTarget*> CommandChain() const;

    // ---- Visual look -----------------------------------------------------
    int CurrentLook() const { return m_look; }
    // Stores the look, applies it and writes it to "ApplicationLook".
    void OnApplicationLook(int id);
    // The look stored in the settings (33101 when none).
    static int StoredLook();

    // ---- Progress (forwarded to the delayed progress indicator) ----------
    int BeginProgress(int delayMs);
    int StepProgress(int i, int n);
    // The same for counts past the int range (points × lines × channels):
    // the display is stepped in per mille of `total`. Non-zero to go on.
    int StepProgressCount(long long done, long long total);
    int SetProgressText(const QString& text, int pumpMode = 0);
    int EndProgress();
    ZrDelayedProgress* Progress() const { return m_progress.get(); }

    // ---- Project seams ---------------------------------------------------
    // Opens a project by path (command line, recent list, dropped files):
    // OpenProjectFile, or the opener a test installs in its place.
    bool OpenProject(const QString& path);
    void SetProjectOpener(std::function<bool(const QString&)> opener);
    QString LastProjectRequest() const { return m_lastProjectRequest; }
    // Adds a path to the recent-project list (set by the application).
    void SetRecentListAdder(std::function<void(const QString&)> add) { m_addRecent = std::move(add); }
    // The project's folder (ending with '/') and file name, kept in the
    // database library's process settings; empty while no project is open.
    // Set by the project lifecycle.
    void SetProjectLocation(const QString& folder, const QString& fileName);
    QString ProjectDir() const;
    QString ProjectName() const;
    // Decides whether the program may close (the project lifecycle asks to
    // save); without one, every document window is asked to close.
    void SetCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }
    // Timer 0: the project auto-save every 300000 ms while a project is open.
    void StartAutoSaveTimer();
    void StopAutoSaveTimer();
    bool AutoSaveTimerActive() const;
    void SetAutoSaveHandler(std::function<void()> handler) { m_autoSave = std::move(handler); }
    // Timer 1: 60000 ms from creation, no handler.
    bool Timer1Active() const;
    // The product title: "Zoral Vuzididurod Software V2024" in English.
    static QString ProductTitle();
    // The caption of the frame's message boxes: "Zoral Vuzididurod Software".
    static QString AppTitle();

    // ---- Project file (app/project/CMainFrameProject.cpp) -----------------
    // Writes the open documents, the kept missing ones, the active document
    // and the parameters to `path`, whole or not at all; a failure is shown
    // and leaves the old file. A save to the project path (not the auto-save
    // copy) deletes the auto-save copy.
    bool WriteProjectFile(const QString& path);
    // Reads the project at `path` (or its auto-save copy, when the user
    // chooses it) into `list` and `selected`, sets the project and auto-save
    // paths and the parameters found. 0, with a message and nothing changed,
    // when the file chosen cannot be read or is damaged.
    int ReadProjectFile(const QString& path, std::vector<ZrFileParam>& list, QString& selected);
    // The project as the open windows describe it, in workspace-tree order.
    zr::ZrProjectContent CollectProjectContent() const;
    QString ProjectPath() const { return m_projectPath; }
    QString AutoSavePath() const { return m_autoSavePath; }
    zr::ZrProjectParams& ProjectParams() { return m_projectParams; }
    // Fills a database window's splitter heights and curve groups (installed
    // by the database window).
    void SetDatabaseLayoutSource(std::function<void(zr::ZrChildFrame*, zr::ZrProjectDatabase&)> source)
    {
        m_databaseLayout = std::move(source);
    }
    // Puts a project's splitter heights back on the database window just
    // opened for `path` (installed by the database window).
    void SetDatabaseLayoutRestorer(std::function<void(const QString&, const std::array<int, 6>&)> restore)
    {
        m_databaseLayoutRestore = std::move(restore);
    }
    // Puts a project's profile curve groups back on the database window
    // opened for `path` (installed by the database window).
    void SetDatabaseChartRestorer(
        std::function<void(const QString&, const std::vector<zr::ZrProjectChartGroup>&)> restore)
    {
        m_databaseChartRestore = std::move(restore);
    }

    // ---- Project lifecycle (app/project/CMainFrameLifecycle.cpp) -----------
    // 32869: asks for the new project's file and parameters, closes the open
    // project (unless cancelled) and starts the new one.
    bool NewProject();
    // 32871: the "Open Project" file picker, then OpenProject.
    void OnOpenProject();
    // Opens the project at `path`: false, with a message and no project
    // left open, when the file is missing, cannot be written or is damaged.
    bool OpenProjectFile(const QString& path);
    // 33081: saves every document of the project and the project file;
    // false when any of them could not be written.
    bool SaveProject();
    // 33077: writes the project into a new file chosen by the user.
    bool SaveProjectAs();
    // 32974: 1 when closed (or nothing was open), 0 when the user cancelled.
    int CloseProject();
    // Timer 0: writes the auto-save copy and restarts the timer.
    void OnAutoSaveTimer();
    // Closes every project window without asking, stops the auto-save and
    // deletes its copy.
    void CloseProjectDocuments();
    bool IsProjectOpen() const { return m_projectOpen; }
    // Files dropped on the frame, in order: ".zr" opens the project,
    // ".zdb", ".grd", ".map" and ".zr3d" go to their document's opener
    // (asking about leftover copies), anything else is ignored.
    void OnDropFiles(const QStringList& paths);
    // The project's windows, hidden ones too: databases, maps, grids,
    // section maps, integrated maps, 3-D maps, geological models.
    std::vector<zr::ZrChildFrame*> CollectProjectFrames() const;
    // Opens one document listed in a project (its line's value and status);
    // installed by the subsystem of each document type (ZrProjectEntryType).
    // A document whose type has no opener stays listed in the project.
    void SetDocumentOpener(int type, std::function<bool(const QString&, int)> open);
    // Opens a document through the opener of its type (`recoveryMode` as the
    // opener takes it); false when there is none or it failed.
    bool OpenDocumentOfType(int type, const QString& path, int recoveryMode);
    // The new-project dialog: false when cancelled, else the path and the
    // parameters. Without one, a file picker asks for the path.
    void SetNewProjectDialog(std::function<bool(QString&, zr::ZrProjectParams&)> dialog)
    {
        m_newProjectDialog = std::move(dialog);
    }
    // The choice between saved files and unsaved copies when a project
    // opens with documents that have both: false keeps the list as read.
    // Without one, the "Open File Management" dialog asks.
    void SetOpenFileManageDialog(std::function<bool(std::vector<ZrFileParam>&)> dialog)
    {
        m_openFileManageDialog = std::move(dialog);
    }
    // "Project Information": the open project's parameters, read only.
    void OnProjectInformation();

    // ---- Child-window lookups --------------------------------------------
    // The active document window, or null when there is none.
    zr::ZrChildFrame* ActiveChildFrame() const;
    // Adds a document window to the area, in front, and activates it. It
    // opens maximised when the window in front is (or there is none), else
    // normal, one title bar down and right from the active window; either way
    // its normal size is a usable one (NewChildGeometry).
    void AddChildFrame(zr::ZrChildFrame* frame);
    // The smallest normal size a new document window gets when the area has
    // room for it: a spreadsheet with its profiles or a map is usable there.
    static constexpr QSize kUsableChildSize{720, 480};
    // The normal place of a new document window in an area: three quarters
    // of the area but at least the usable size and `minimum` (never more
    // than the area), at the area's corner, or `step` pixels down and right
    // from `after` (when valid) while that still fits.
    static QRect NewChildGeometry(const QRect& area, const QRect& after, const QSize& minimum, int step);
    // All document windows, the active first, then from the most recently
    // activated to the least.
    std::vector<zr::ZrChildFrame*> ChildFramesInZOrder() const;
    // The next (visible) document window after `after` in that order; null
    // for null, for a window not in the area, and at the end.
    zr::ZrChildFrame* NextVisibleChildFrame(const zr::ZrChildFrame* after) const;
    zr::ZrChildFrame* NextChildFrame(const zr::ZrChildFrame* after) const;
    // Shown as the user sees it inside the frame (the frame's own state does
    // not count, so lookups work before the frame is first shown).
    bool IsFrameVisible(const zr::ZrChildFrame* frame) const;
    void ActivateChildFrame(zr::ZrChildFrame* target);
    void CloseLineList(zr::ZrChildFrame* frame);

    // The most recently activated visible window of a kind; activated when
    // `activate` is 1.
    zr::ZrChildFrame* FindDatabaseFrame(int activate = 0);
    zr::ZrChildFrame* FindGridFrame(int activate = 0);
    zr::ZrChildFrame* FindMapFrame(int activate = 0);
    // The first visible map window of either kind (map or grid).
    zr::ZrChildFrame* FindAnyMapFrame(int activate = 0);
    zr::ZrChildFrame* FindSectionFrame(int activate = 0);
    zr::ZrChildFrame* Find3DFrame(int activate = 0);
    zr::ZrChildFrame* FindGeoModelFrame(int activate = 0);

    // Path lookups: a window whose path equals `path` exactly wins; failing
    // that, one whose path differs only in letter case.
    zr::ZrChildFrame* FindDatabaseFrameByName(const QString& path) const;
    zr::ZrChildFrame* FindGridFrameByName(const QString& path) const;
    ZrDataBase* GetDatabaseByName(const QString& path) const;
    CGrdData* GetGridDataByName(const QString& path) const;

    // Lists for dialogs, in workspace-tree order; `index` is the position of
    // the active window among them (0 when it is not listed).
    void GetOpenDatabaseNames(QStringList& names, int& index) const;
    void GetOpenGridNames(QStringList& names, int& index) const;
    void GetOpenDatabases(std::vector<ZrDataBase*>& databases) const;
    // The windows listed under a workspace-tree root, in tree order. The
    // workspace tree installs its order; until then windows are listed by
    // their category in the order they were created.
    std::vector<zr::ZrChildFrame*> FramesUnderCategory(const QString& category) const;
    void SetWorkspaceOrder(std::function<std::vector<zr::ZrChildFrame*>(const QString&)> order);
    // The project tree in the workspace pane, null until the panes exist.
    zr::CWorkSpaceBar* WorkspaceBar() const { return m_workspaceBar; }

    // The active database: the most recently activated visible database
    // window (activated), else the "Open Database" dialog.
    ZrDataBase* GetActiveDatabase();
    // The guard of every database command: true when a database window is
    // (or has been made) the active one.
    bool RequireActiveDatabase();
    // The "Open Database" dialog; true when a database window was opened.
    bool PromptOpenDatabase();
    // Opens a database by path (installed by the database commands).
    void SetDatabaseOpener(std::function<bool(const QString&)> open) { m_openDatabase = std::move(open); }

    // The messages of the commands that find no target: each shows its
    // message (application title as caption) and returns null / false.
    zr::ZrChildFrame* RequireMapFrame();          // activates the map found
    bool RequireOpenGrids(QStringList& names, int& index);
    ZrDataBase* RequireDatabase();                // "Please open a database!"
    static QString NoMapMessage();
    static QString NoGridMessage();
    static QString NoDatabaseMessage();

    // Hiding and showing map windows from the workspace tree.
    void HideMapWindow(zr::ZrChildFrame* frame);
    void HideMapWindows(int kind);
    void ShowMapWindows(int kind, int image);
    // The tree's selected window (installed by the workspace tree).
    void SetTreeSelection(std::function<zr::ZrChildFrame*()> selection) { m_treeSelection = std::move(selection); }
    bool CloseSelectedMapWindow();
    void HideSelectedMapWindow();

    // Crosshair cursor mode.
    void SetCrosshairCursor(int on);
    int CrosshairCursor() const { return m_crosshair; }

    // ---- Settings-file paths ---------------------------------------------
    QString GetMapSettingsIniPath() const;
    QString GetEulerSettingsIniPath() const;
    QString Get3DSettingsIniPath() const;
    // The project's "imgasst/" folder: stored, created when missing, handed
    // to the grid library (installed hook).
    void SetupImageAssistDirectory();
    QString ImageAssistDirectory() const { return m_imageAssistDir; }
    void SetAssistDirectoryHandler(std::function<void(const QString&)> handler) { m_assistHandler = std::move(handler); }
    // Shows a grid a tool has just written: the window of that grid (if one
    // is open) is closed and the grid opened again, its image caches dropped
    // first. csName/proj4 name the grid's coordinate system when the tool
    // knows it. Installed by the grid windows; false without them or when
    // the grid cannot be shown.
    using GridReopener = std::function<bool(const QString& path, const QString& csName, const QString& proj4)>;
    void SetGridReopener(GridReopener reopen) { m_gridReopener = std::move(reopen); }
    bool ReopenWrittenGrid(const QString& path, const QString& csName = {}, const QString& proj4 = {})
    {
        return m_gridReopener && !path.isEmpty() && m_gridReopener(path, csName, proj4);
    }
    // The stem of a project file name: up to its last '.', empty without one.
    static QString ProjectStem(const QString& projectName);

    // ---- Help --------------------------------------------------------------
    // F1: the HTML help's home page (a dialog's F1 opens its own topic).
    void OnHelpF1();
    // 33273: the HTML help's home page.
    void OnHelpOnline();
    // 57667, 33416, 33417, 33418: the documents named by "Zoral.ini"; the
    // HTML help's home page when the document named is not installed.
    void OnHelpDocument(int id);
    // Opens a local file or folder with the desktop's program for it; false
    // when none is associated. Replaceable for tests.
    static void SetUrlOpener(std::function<bool(const QUrl&)> opener);
    // Hands `url` to that opener (the desktop's program for it) without
    // waiting for the program; false when nothing took it.
    static bool OpenUrlWithDesktop(const QUrl& url);

    // ---- Services ----------------------------------------------------------
    // The name of the default colour table.
    static QString GetDefaultColorTable();
    // Deletes a file: to the trash unless `permanent`. 0 on success.
    static int ShellDeleteFile(const QString& path, bool permanent);
    // Shows or hides the four layer panes (hide-all hides each of them).
    void ShowLayerPanes(bool show, bool delay, bool activate, bool hideAll);

    LayerClipboard& Clipboard() { return m_clipboard; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Watches the document windows: one hidden takes its pane texts along.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The workspace pane's contents: the project tree, wired to this frame.
    QWidget* MakeWorkspaceBar(QWidget* pane);
    struct Handler {
        std::function<void()> run;
        std::function<bool()> enabled;
        std::function<void(zr::ZrCommandState&)> update;
    };
    void RegisterOwnCommands();
    // Gives the menu holding Window > Cascade its window list.
    void HookWindowMenu();
    void RegisterProjectCommands();
    bool AskSaveBeforeClose();
    // Saves every project document; false (after telling the user which
    // files failed) when any save failed.
    bool SaveProjectDocuments();
    void StartProjectUi(const QString& title);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void ForgetFrame(QObject* frame);
    zr::ZrChildFrame* FindFrame(const std::function<bool(const zr::ZrChildFrame*)>& test, int activate);
    void ListNames(const QString& category, const std::function<bool(const zr::ZrChildFrame*)>& test,
                   QStringList& names, int& index) const;
    zr::ZrChildFrame* FindByPath(const std::function<bool(const zr::ZrChildFrame*)>& test,
                                 const QString& path, bool activeMayBeHidden) const;
    void ApplyLookStyle(int id);

    QMdiArea* m_mdi = nullptr;
    ZoralMenuBar* m_menuBar = nullptr;
    std::unique_ptr<zr::ZrCommandDispatcher> m_dispatcher;
    std::unique_ptr<ZrDelayedProgress> m_progress;
    std::map<int, Handler> m_handlers;
    zr::ZrCommandTarget* m_appTarget = nullptr;

    std::map<int, QToolBar*> m_toolbars;
    std::map<int, std::function<QToolBar*()>> m_toolbarMakers;
    std::map<int, QDockWidget*> m_panes;
    std::map<int, std::function<QWidget*(QDockWidget*)>> m_paneContents;
    QLabel* m_statusPanes[3] = {nullptr, nullptr, nullptr};
    // The window whose texts panes 1 to 3 may hold; only compared, and
    // cleared when that window is destroyed.
    const QObject* m_paneOwner = nullptr;
    bool m_panesPending = true;
    bool m_dockTabFitPending = false;

    QTimer* m_timer0 = nullptr;  // auto-save
    QTimer* m_timer1 = nullptr;
    std::function<void()> m_autoSave;
    std::function<bool()> m_closeHandler;

    int m_look = kDefaultLook;
    int m_crosshair = 0;
    bool m_crosshairPushed = false;

    // Most recently activated first.
    std::vector<QPointer<zr::ZrChildFrame>> m_activation;
    std::function<std::vector<zr::ZrChildFrame*>(const QString&)> m_workspaceOrder;
    std::function<zr::ZrChildFrame*()> m_treeSelection;
    QPointer<zr::CWorkSpaceBar> m_workspaceBar;
    std::function<bool(const QString&)> m_openDatabase;

    std::function<bool(const QString&)> m_projectOpener;
    std::function<void(const QString&)> m_addRecent;
    QString m_lastProjectRequest;
    QString m_imageAssistDir;
    std::function<void(const QString&)> m_assistHandler;
    GridReopener m_gridReopener;

    LayerClipboard m_clipboard;

    QString m_projectPath;
    QString m_autoSavePath;
    zr::ZrProjectParams m_projectParams;
    std::vector<ZrFileParam> m_keptMissing;  // listed documents not found at open
    std::function<void(zr::ZrChildFrame*, zr::ZrProjectDatabase&)> m_databaseLayout;
    std::function<void(const QString&, const std::array<int, 6>&)> m_databaseLayoutRestore;
    std::function<void(const QString&, const std::vector<zr::ZrProjectChartGroup>&)> m_databaseChartRestore;
    bool m_projectOpen = false;
    // Held on the project file while the project is open, so a second
    // program cannot open the same project.
    zr::ZrDocumentLock m_projectLock;
    std::map<int, std::function<bool(const QString&, int)>> m_documentOpeners;
    std::set<int> m_pending;
    std::function<bool(QString&, zr::ZrProjectParams&)> m_newProjectDialog;
    std::function<bool(std::vector<ZrFileParam>&)> m_openFileManageDialog;
};
