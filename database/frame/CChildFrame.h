#pragma once
// CChildFrame: the document window of one open line/channel database. Its
// content is a six-row splitter: row 0 the spreadsheet view (which owns the
// database), rows 1 to 5 the profile panes. The close box only hides the
// window; closing for good, saving on close, deleting, cloning and renaming
// the database file are operations of this frame that the main frame's
// database commands and the workspace tree call. Every ten minutes the
// database's unsaved work is made durable in its journal.
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "database/frame/ZoralSplitWnd.h"
#include "platform/ui/ZrChildFrame.h"

class CDlgChartView;
class CDlgGridView;
class CMainFrame;
class QTimer;

class CChildFrame : public zr::ZrChildFrame {
    Q_OBJECT
public:
    // The flush of unsaved work to the journal, every ten minutes.
    static constexpr int kFlushIntervalMs = 600000;
    // Height a profile row opens to when curves are put into it.
    static constexpr int kOpenedProfileHeight = 300;

    // `path` and `name` are the database file and its file name; with
    // `newDatabase` the file is created rather than read. Nothing is loaded
    // before OnCreateClient.
    CChildFrame(CMainFrame* mainFrame, const QString& path, const QString& name, bool newDatabase,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Builds the splitter and its panes and loads (or creates) the database.
    // False when the spreadsheet holds no database afterwards (the user has
    // been told why); the window must then be discarded.
    bool OnCreateClient();
    bool SplitterCreated() const { return m_splitterCreated; }

    CDlgGridView* GridView() const { return m_view; }
    ZoralSplitWnd* Splitter() const { return m_splitter; }
    CMainFrame* MainFrame() const { return m_mainFrame; }

    // ---- ZrChildFrame ------------------------------------------------------
    zr::ZrView* GetActiveView() const override;
    ZrDataBase* GetDataBase() const override;
    void CloseLineList() override;
    // The lines list follows its window: shown while the window is the
    // active one, hidden (not closed) while another window is.
    void FollowActivation(bool active);
    // The database's file as the database knows it now (it follows a save
    // under another name and a rename).
    QString GetFilePath() const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, zr::ZrCommandState& state) override;

    QString DatabaseName() const { return m_dbName; }
    bool IsNewDatabase() const { return m_newDatabase; }
    // The file cannot be written or was found damaged: the title says so and
    // nothing is saved over it.
    bool IsReadOnlyDatabase() const;
    // The window title: the file name, marked when read-only.
    void UpdateTitle();

    // ---- Operations of the main frame and the tree -------------------------
    bool IsDatabaseModified() const;
    // Closes for good without saving (the next window is activated first when
    // this one is active). False when the database is busy; the window stays.
    bool CloseWithoutSaving();
    // Asks to save a modified database (Yes, No, Cancel), then closes. False
    // when the user cancelled, the database is busy or the save failed (the
    // window then stays with its changes).
    bool PromptSaveAndClose();
    // Closes for good and sends the database file to the trash. False when
    // the window stayed (busy) or the file could not be moved.
    bool CloseAndDelete();
    // Writes a copy beside the database as "<base>_<n>.zdb" (the first free
    // n); `outPath` receives its path. False, with a message, on failure.
    bool CloneDatabase(QString& outPath);
    // Renames the database file to `newName` (a file name in the same
    // folder). An existing name is replaced, after asking, by the first free
    // "<stem>(n).zdb"; `finalName` receives the name taken. False, with
    // nothing changed, when the name is refused or declined.
    bool RenameDatabase(const QString& newName, QString* finalName = nullptr);
    // Opens profile rows that hold curves (mode 1) or closes those that hold
    // none (any other mode); only while a database window is the active one.
    void LayoutProfilePanes(int mode);
    int LayoutMode() const { return m_layoutMode; }
    // Number of curve groups the profile pane of a row holds (a counter set
    // by the caller answers instead when there is one).
    int CurveGroupCount(int row) const;
    // The profile pane of splitter row 1 to 5; null for another row.
    CDlgChartView* ProfilePane(int row) const;
    std::vector<CDlgChartView*> ProfilePanes() const;
    // The pane the spreadsheet adds curves to: the last one clicked or
    // built first, row 1 when none was chosen.
    CDlgChartView* CurrentProfilePane() const;
    void SetCurrentProfilePane(CDlgChartView* pane) { m_currentPane = pane; }
    // "Window Split": one more profile row opens and the open ones share the
    // room below the spreadsheet; possible while the last row is closed.
    bool CanWindowSplit() const;
    void WindowSplit();
    // The spreadsheet's last selected block of rows; false when none.
    bool GridSelectedRows(int& top, int& bottom) const;
    // Selects rows first..last of a column of the spreadsheet only.
    void SelectGridCells(int column, int first, int last, int visibleRow, bool focus);
    void SetCurveGroupCounter(std::function<int(int row)> counter) { m_curveGroups = std::move(counter); }

    // Every database window of the frame, from the active one in z-order,
    // hidden ones included.
    static std::vector<CChildFrame*> DatabaseFrames(const CMainFrame& frame);
    // Asks each database window to save and close, stopping at the first
    // that stays. True when all closed (or there were none).
    static bool CloseAllDatabases(CMainFrame& frame);
    // Closes every database window without asking and sends its file to
    // the trash. False when one stayed (busy).
    static bool CloseAndDeleteAll(CMainFrame& frame);

    // ---- Timer and status bar ------------------------------------------------
    // Writes pending cell edits to the journal and makes it durable.
    void OnFlushTimer();
    bool FlushTimerActive() const;
    // "Coordinate System: <name>" (or "Not Set") in pane 1 of the status bar.
    void ShowCoordinateSystem();
    static QString CoordinateSystemText(const QString& projectionName);
    // The window became the active one: tree image, status bar, layer panes.
    void OnChildActivate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Closes for good right away (the database is let go before return).
    // False when the window stayed. `this` may be gone on true.
    bool DestroyNow();
    // Hands the activation to the next shown window when this one is active.
    void ActivateNext();

    CMainFrame* m_mainFrame = nullptr;  // outlives its document windows
    ZoralSplitWnd* m_splitter = nullptr;
    CDlgGridView* m_view = nullptr;
    QTimer* m_flushTimer = nullptr;
    int m_layoutMode = 0;
    bool m_splitterCreated = false;
    bool m_newDatabase = true;
    QString m_dbName;
    QString m_dbPath;
    std::function<int(int)> m_curveGroups;
    std::vector<CDlgChartView*> m_panes;  // rows 1 to 5, owned by the splitter
    CDlgChartView* m_currentPane = nullptr;
};
