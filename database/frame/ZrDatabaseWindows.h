#pragma once
// The main frame's database commands: opening (one or many, with the question
// about work left by an unclean close asked once per batch), creating,
// organising, cloning, hiding, showing, closing and deleting database
// windows. One object per main frame, installed before any project opens; it
// registers the commands and the frame's openers for database files.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class CChildFrame;
class CMainFrame;

namespace zr {

class ZrChildFrame;
struct ZrProjectChartGroup;

class ZrDatabaseWindows : public QObject {
    Q_OBJECT
public:
    // What an open does with the journal an unclean close left beside the file.
    static constexpr int kRecoveryAsk = -1;      // ask, once per batch
    static constexpr int kRecoveryDiscard = 0;   // delete it
    static constexpr int kRecoveryRestore = 1;   // restore it (any other value too)

    explicit ZrDatabaseWindows(CMainFrame& frame);
    ~ZrDatabaseWindows() override;

    // Opens a database in a window of its own: 1 when a window shows it (also
    // when an open window was only brought forward), 0 otherwise. A file
    // that is missing, not a database, in use elsewhere or cannot be loaded
    // is refused with a message; a read-only or damaged one opens read-only,
    // with a message.
    int OpenDatabaseFile(QString path, int recoveryMode);
    // The "Open Database" question for one file; 0 when cancelled.
    int PromptOpenDatabase();
    // "Open Database": several files, each opened once, in the order given.
    // Returns how many windows show one of them.
    int OnOpenDatabases();
    // "New Database": 1 when a new database window was made.
    int NewDatabase();
    // "Organize Database of Specified Directory": compacts a chosen file.
    void OnOrganizeDatabase();
    // Clones the active database and opens the copy.
    void OnCloneDatabase();
    // The tree's selected database window, or null.
    CChildFrame* SelectedDatabase() const;
    void CloseSelectedDatabase();
    void DeleteSelectedDatabase();
    void OnCloseAllDatabases();
    void OnDeleteAllDatabases();
    // Hides a database window; the next shown window is brought forward.
    // Returns 1 when there was one, else 0.
    int HideDatabase(CChildFrame* frame);
    int HideSelectedDatabase();
    void HideAllDatabases();
    void ShowAllDatabases();

    // The answer given in the current batch of opens: 1 after a Yes.
    int BatchAnswer() const { return m_batchAnswer; }
    // Ends the batch: the next open asks again.
    void EndBatch() { m_batchAnswer = 0; }

    // Puts the splitter heights read from a project back on the window of
    // `path`.
    void RestoreLayout(const QString& path, const std::array<int, 6>& heights);
    // Puts a project's profile curve groups back into the panes of the
    // window of `path`; each pane that received groups is drawn once.
    void RestoreCurves(const QString& path, const std::vector<ZrProjectChartGroup>& groups);

    // The name question of "New Database": false when cancelled, else the
    // file name and full path. Without one the dialog runs.
    using NewDatabaseDialog = std::function<bool(QString& name, QString& path)>;
    void SetNewDatabaseDialog(NewDatabaseDialog dialog) { m_newDialog = std::move(dialog); }
    // Whether the lines list opens with the first database window shown
    // (for the database window active once the opening is over).
    void SetOpenLinesListWithFirstWindow(bool open) { m_openLinesList = open; }

    // The tree's rename of a database item.
    bool RenameFromTree(ZrChildFrame* frame, const QString& newName, QString& finalName);

    // Gives the workspace tree the database renamer and opener once it exists.
    void EnsureWorkspaceHooks();

    CMainFrame& Frame() const { return *m_frame; }

private:
    void RegisterCommands();
    // Makes the window, loads the database, lists it and tells the user what
    // opening found. Null when no window shows a database.
    CChildFrame* CreateWindow(const QString& path, const QString& name, bool newDatabase);
    // `notice`: what opening found about the journal before the window did.
    void Announce(CChildFrame* window, QString notice = QString());
    void OnSubWindowActivated();
    // A Yes in a batch that has no end of its own (dropped files, one file
    // from a lookup) holds until the present turn of the event loop ends.
    void ScheduleBatchEnd();
    // Opens the lines list of the active database window once the present
    // turn of the event loop is over.
    void ScheduleLinesList();

    CMainFrame* m_frame;
    int m_batchAnswer = 0;
    bool m_batchEndScheduled = false;
    bool m_openLinesList = true;
    bool m_workspaceHooked = false;
    NewDatabaseDialog m_newDialog;
};

// Installs the database windows into `frame` (commands, openers, layout
// source); the object lives as long as the frame. Installing twice returns
// the first.
ZrDatabaseWindows* InstallDatabaseWindows(CMainFrame& frame);
// The object installed into `frame`, or null.
ZrDatabaseWindows* DatabaseWindowsOf(const CMainFrame& frame);

} // namespace zr
