/*
 * Runs one database window from construction to deletion and links a spreadsheet view to the
 * profile panes below it. OnCreateClient must follow the constructor: it builds the splitter,
 * wires the view and panes through signals and host callbacks, attaches the document, and then
 * loads the database. The view holds the database, so state queries go through GetDataBase and
 * give a harmless default while it is null. Closing for good passes through CloseWithoutSaving to
 * DestroyNow, after which the frame no longer exists. Operations that close, clone or rename first
 * ask the document whether the database is busy.
 */
#include "database/frame/CChildFrame.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/CZoralDoc.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "database/CDlgGridView.h"
#include "database/lines/CDlgLineList.h"
#include "database/profile/CDlgChartView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Both texts are UTF-8 literals, and the language is looked up on each call, so a message follows
// the setting in force when it is shown.
QString FrameMsg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// OnCommand and OnUpdateCommand must both recognise these two ids; an id known to only one of them
// would fall through to the base class in the other.
constexpr int kCmdCloseDatabase = 32889;
constexpr int kCmdCloseAllDatabases = 32890;
constexpr int kDatabaseImage = 1;

// The document of a database window: its changed state and its save are the
// database's, so the project's save and close questions see the edits.
class DatabaseDocument : public CZoralDoc {
public:
    explicit DatabaseDocument(CChildFrame* frame) : m_frame(frame) {}

    bool IsModified() const override { return m_frame->IsDatabaseModified(); }

    // The path argument is ignored: the view saves the database to the file it already has. An
    // unmodified database counts as saved, and a missing view counts as a failure and is reported.
    bool OnSaveDocument(const QString&) override
    {
        if (!m_frame->IsDatabaseModified())
            return true;
        CDlgGridView* view = m_frame->GridView();
        if (view && view->SaveDatabase())
            return true;
        ReportSaveFailure();
        return false;
    }

    // True means the caller may go on: nothing was modified, the user answered No, or the save
    // worked. Cancel and a failed save both give false. Answering No leaves the modified state as
    // it is.
    bool SaveModified() override
    {
        if (!m_frame->IsDatabaseModified())
            return true;
        const auto answer = zr::ZrMessageBox::Show(
            FrameMsg("Whether to save the database %1?", "是否保存数据库%1？").arg(m_frame->DatabaseName()),
            CMainFrame::AppTitle(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Question, m_frame);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::No)
            return true;
        return OnSaveDocument(QString());
    }

    // Public because PromptSaveAndClose saves through the view itself and needs the same message
    // when that fails. The database's own error text comes first; the read-only text is used only
    // when there is none.
    void ReportSaveFailure() const
    {
        ZrDataBase* db = m_frame->GetDataBase();
        QString why = db ? db->GetLastError() : QString();
        if (why.isEmpty() && db && db->IsReadOnly())
            why = FrameMsg("The file is read-only.", "文件只读。");
        // The two-argument form of arg() fills both places in one pass, so a database name that
        // itself contains "%2" is shown as it is and does not swallow the reason.
        zr::ZrMessageBox::Show(FrameMsg("The database %1 could not be saved.\n%2", "数据库%1保存失败。\n%2")
                                   .arg(m_frame->DatabaseName(), why),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Critical, m_frame);
    }

private:
    CChildFrame* m_frame;
};


// Rejecting the slash and backslash also keeps a new name inside its folder. An empty name, "."
// and ".." pass this test, so RenameDatabase checks for them separately.
bool HasForbiddenNameCharacter(const QString& name)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// While this database window is the active one, the first visible map window
// behind it marks the point of the selection's last row (X and Y columns of
// the shown line). A missing coordinate marks nothing.
void MarkSelectionOnMap(CChildFrame& frame)
{
    CMainFrame* main = frame.MainFrame();
    CDlgGridView* view = frame.GridView();
    ZoralGrid* grid = view ? view->GetGrid() : nullptr;
    ZrDataBase* db = frame.GetDataBase();
    if (!main || !grid || !db || main->ActiveChildFrame() != &frame)
        return;
    // The first selected range is used here, whereas GridSelectedRows reports the last one; with
    // several blocks selected, the map and the panes can refer to different rows.
    const QItemSelectionRange range = grid->FirstRange();
    ZrLine* line = grid->GridModel()->Line();
    if (!range.isValid() || !line)
        return;
    // A negative index means that no X or Y column is set, so GetChannel is not called with it and
    // the null pointer ends the function below.
    const ZrChannel* x = db->GetXIndex() >= 0 ? line->GetChannel(db->GetXIndex()) : nullptr;
    const ZrChannel* y = db->GetYIndex() >= 0 ? line->GetChannel(db->GetYIndex()) : nullptr;
    // Grid rows are not used as point numbers directly: the model translates the row, and a
    // negative result means that the row has no point.
    const int point = grid->GridModel()->PointOf(range.bottom());
    if (!x || !y || point < 0)
        return;
    const double vx = x->GetValue(point);
    const double vy = y->GetValue(point);
    if (vx == ZR_NULL_VALUE || vy == ZR_NULL_VALUE)
        return;
    for (zr::ZrChildFrame* f = main->NextVisibleChildFrame(&frame); f; f = main->NextVisibleChildFrame(f)) {
        if (f->DocKind() == zr::ZrDocKind::Map) {
            f->MarkMapPoint(vx, vy);
            return;
        }
    }
}

} // namespace

// The timer is only prepared here and starts in OnCreateClient. Since the close box merely hides
// the window, ending it for good takes CloseFrame(true), as DestroyNow does.
CChildFrame::CChildFrame(CMainFrame* mainFrame, const QString& path, const QString& name, bool newDatabase,
                         QWidget* parent)
    : zr::ZrChildFrame(zr::ZrDocKind::Database, parent), m_mainFrame(mainFrame), m_newDatabase(newDatabase),
      m_dbName(name), m_dbPath(path)
{
    setObjectName(QStringLiteral("CChildFrame"));
    SetHidesOnClose(true);
    m_flushTimer = new QTimer(this);
    m_flushTimer->setInterval(kFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &CChildFrame::OnFlushTimer);
}

CChildFrame::~CChildFrame()
{
    m_flushTimer->stop();
}

// The order matters: the signals are connected and the document is attached before the view loads,
// so that anything the load reports already finds its receivers and a document whose path can be
// set.
bool CChildFrame::OnCreateClient()
{
    // A repeated call builds nothing twice and returns the first result: true after a successful
    // load, false after a failed one, because m_splitterCreated is set only at the end.
    if (m_splitter)
        return m_splitterCreated;
    // The timer may run before a database exists, since OnFlushTimer returns at once when
    // GetDataBase gives null.
    m_flushTimer->start();
    m_splitter = new ZoralSplitWnd(this);
    m_view = new CDlgGridView(m_splitter);
    m_view->setObjectName(QStringLiteral("CDlgGridView"));
    // "Save Database as" moves the window to the new file: its title, its
    // document's path and its tree item follow.
    connect(m_view, &CDlgGridView::DatabaseFileChanged, this, [this](const QString& path, const QString& name) {
        m_dbPath = path;
        m_dbName = name;
        m_newDatabase = false;
        if (GetDocument())
            GetDocument()->SetPathName(path);
        UpdateTitle();
        if (m_mainFrame && m_mainFrame->WorkspaceBar()) {
            zr::CZrProTreeCtrl* tree = m_mainFrame->WorkspaceBar()->Tree();
            if (QTreeWidgetItem* item = tree->ItemOf(this))
                tree->RefreshItem(item);
        }
    });
    m_splitter->addWidget(m_view);
    // Row 0 is the spreadsheet, so the panes start at 1 and the pane of row r lies at m_panes[r -
    // 1]. ProfilePane relies on this order.
    for (int row = 1; row < ZoralSplitWnd::kRows; ++row) {
        auto* pane = new CDlgChartView(m_splitter);
        pane->setObjectName(QStringLiteral("ProfilePane%1").arg(row));
        CDlgChartView::Host host;
        // A pane reaches the frame only through these callbacks. They look up the view, the grid
        // and the pane list when called, so they see the current state and not the one at the time
        // of wiring.
        host.database = [this] { return m_view ? m_view->GetDataBase() : nullptr; };
        host.layout = [this](int mode) { LayoutProfilePanes(mode); };
        // Only the first claim succeeds; once a pane is current, a later claim changes nothing. A
        // change after that goes through makeCurrent or SetCurrentProfilePane.
        host.claimCurrent = [this](CDlgChartView* p) {
            if (!m_currentPane)
                m_currentPane = p;
        };
        host.siblings = [this] { return m_panes; };
        // The new pane is stored before the former one is asked to repaint, so when the former
        // paints it already finds that it is no longer current.
        host.makeCurrent = [this](CDlgChartView* p) {
            CDlgChartView* former = m_currentPane;
            m_currentPane = p;
            if (former && former != p)
                former->update();
        };
        host.currentColumn = [this] { return m_view && m_view->GetGrid() ? m_view->GetGrid()->CurrentColumn() : -1; };
        host.setCurrentColumn = [this](int column) {
            if (m_view && m_view->GetGrid())
                m_view->GetGrid()->SetCurrentColumn(column);
        };
        host.selectedRows = [this](int& top, int& bottom) { return GridSelectedRows(top, bottom); };
        host.selectCells = [this](int column, int first, int last, int visibleRow, bool focus) {
            SelectGridCells(column, first, last, visibleRow, focus);
        };
        host.canSplit = [this] { return CanWindowSplit(); };
        host.split = [this] { WindowSplit(); };
        pane->SetHost(std::move(host));
        m_panes.push_back(pane);
        m_splitter->addWidget(pane);
    }
    // The panes mirror the spreadsheet's selected rows; a map shows where
    // the selected row lies.
    if (ZoralGrid* grid = m_view->GetGrid()) {
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            MarkSelectionOnMap(*this);
            // Panes that are not built yet are skipped here and on LineViewRefreshed, so these
            // signals never reach a pane before it is ready.
            for (CDlgChartView* pane : m_panes)
                if (pane->IsBuilt())
                    pane->SyncWithGridSelection();
        });
    }
    connect(m_view, &CDlgGridView::ProfileCurveRequested, this, [this](const std::vector<int>& channels) {
        CDlgChartView* pane = CurrentProfilePane();
        if (!pane || channels.empty())
            return;
        // One channel becomes a curve of its own, while two or more requested together go into a
        // single group.
        if (channels.size() == 1)
            pane->AddChannelCurve(channels.front());
        else
            pane->AddChannelGroup(channels);
    });
    connect(m_view, &CDlgGridView::ProfileCurveRemovalRequested, this, [this](int channel) {
        CDlgChartView* pane = CurrentProfilePane();
        if (!pane)
            return;
        // A channel that belongs to a multi-channel group is removed through its group; the
        // single-curve removal is for channels outside such groups.
        if (pane->IsInMultiChannelGroup(channel))
            pane->RemoveChannelGroup(channel);
        else
            pane->RemoveChannelCurve(channel);
    });
    connect(m_view, &CDlgGridView::LineViewRefreshed, this, [this] {
        for (CDlgChartView* pane : m_panes) {
            if (pane->IsBuilt())
                pane->Refresh();
        }
    });
    // Only the spreadsheet row gets a stretch factor; the profile rows take their heights from
    // SetRowIdealHeight.
    for (int row = 0; row < ZoralSplitWnd::kRows; ++row)
        m_splitter->setStretchFactor(row, row == 0 ? 1 : 0);
    setWidget(m_splitter);
    // The view borrows the document, as every view does.
    SetDocument(std::make_unique<DatabaseDocument>(this));
    m_view->SetDatabaseFile(m_dbPath, m_dbName, m_newDatabase);
    m_view->OnInitialUpdate();
    // Whether the view holds a database after its initial update is the only test of success. On
    // false the splitter and document already exist, so the frame is half built and must not be
    // used further.
    ZrDataBase* db = m_view->GetDataBase();
    if (!db)
        return false;
    // Loading can settle on another state or path than was asked for, so both are read back before
    // the document and the title use them.
    m_newDatabase = m_view->IsNewDatabase();
    if (!db->GetDbPath().isEmpty())
        m_dbPath = db->GetDbPath();
    GetDocument()->SetPathName(m_dbPath);
    m_splitterCreated = true;
    m_splitter->RecalcLayout();
    UpdateTitle();
    return true;
}

zr::ZrView* CChildFrame::GetActiveView() const
{
    return m_view;
}

ZrDataBase* CChildFrame::GetDataBase() const
{
    return m_view ? m_view->GetDataBase() : nullptr;
}

void CChildFrame::CloseLineList()
{
    if (!m_view)
        return;
    if (CDlgLineList* list = m_view->GetLineList())
        list->close();
}

// Nothing happens without a list or when its visibility already matches, so repeated activations
// do not show or hide it again.
void CChildFrame::FollowActivation(bool active)
{
    CDlgLineList* list = m_view ? m_view->GetLineList() : nullptr;
    if (!list || list->isVisible() == active)
        return;
    // Showing it again must not take the focus from the window the user
    // has just activated.
    list->setAttribute(Qt::WA_ShowWithoutActivating, true);
    list->setVisible(active);
}

// The database's own path wins over m_dbPath, which serves only while there is no database or it
// reports an empty path.
QString CChildFrame::GetFilePath() const
{
    if (ZrDataBase* db = GetDataBase()) {
        const QString path = db->GetDbPath();
        if (!path.isEmpty())
            return path;
    }
    return m_dbPath;
}

bool CChildFrame::OnCommand(int id)
{
    // "Output Profile Curves" of the main menu goes to the pane last clicked.
    if (id == CDlgChartView::kCmdOutputImage) {
        CDlgChartView* pane = CurrentProfilePane();
        // False when the current pane has no curves, which is the same condition under which
        // OnUpdateCommand disables the command.
        return pane && !pane->Groups().empty() && pane->OnPaneCommand(id);
    }
    if (id != kCmdCloseDatabase && id != kCmdCloseAllDatabases)
        return zr::ZrChildFrame::OnCommand(id);
    // Run after the menu has let go: the window may be gone afterwards.
    QPointer<CChildFrame> self(this);
    QPointer<CMainFrame> main(m_mainFrame);
    // The main frame is the timer's context because this window may be deleted before the call
    // runs. The guarded pointers then read null, and the call is dropped if the main frame itself
    // goes first.
    QTimer::singleShot(0, main.data(), [self, main, id] {
        if (id == kCmdCloseDatabase && self)
            self->PromptSaveAndClose();
        else if (id == kCmdCloseAllDatabases && main)
            CloseAllDatabases(*main);
    });
    return true;
}

bool CChildFrame::OnUpdateCommand(int id, zr::ZrCommandState& state)
{
    if (id == CDlgChartView::kCmdOutputImage) {
        const CDlgChartView* pane = CurrentProfilePane();
        state.enabled = pane && !pane->Groups().empty();
        return true;
    }
    if (id != kCmdCloseDatabase && id != kCmdCloseAllDatabases)
        return zr::ZrChildFrame::OnUpdateCommand(id, state);
    state.enabled = m_mainFrame != nullptr;
    return true;
}

bool CChildFrame::IsReadOnlyDatabase() const
{
    ZrDataBase* db = GetDataBase();
    return db && db->IsReadOnly();
}

// Also brings m_dbName into line with the file, so it must run after any change of path; prompts
// that quote the database name then show the new one.
void CChildFrame::UpdateTitle()
{
    const QString name = QFileInfo(GetFilePath()).fileName();
    if (!name.isEmpty())
        m_dbName = name;
    QString title = m_dbName;
    if (IsReadOnlyDatabase())
        title += FrameMsg(" [read-only]", " [只读]");
    setWindowTitle(title);
}

bool CChildFrame::IsDatabaseModified() const
{
    ZrDataBase* db = GetDataBase();
    return db && db->IsModified();
}

// Does nothing unless this window is the active one, so closing a background window leaves the
// activation where it is. A minimised successor is restored first.
void CChildFrame::ActivateNext()
{
    if (!m_mainFrame || m_mainFrame->ActiveChildFrame() != this)
        return;
    zr::ZrChildFrame* next = m_mainFrame->NextVisibleChildFrame(this);
    if (!next)
        return;
    if (next->isMinimized())
        next->showNormal();
    m_mainFrame->ActivateChildFrame(next);
}

// CloseFrame may leave the object alive for a deferred deletion or delete it directly; the guarded
// pointer tells which, and prevents a second delete. After this point no member may be touched.
bool CChildFrame::DestroyNow()
{
    CloseLineList();
    QPointer<CChildFrame> self(this);
    if (!CloseFrame(true))
        return false;
    // Let the database go now, not at the next turn of the event loop: its
    // file may be moved or created anew right after.
    if (self)
        delete self.data();
    return true;
}

// The busy test comes before ActivateNext, so a refused close does not move the activation away
// from this window.
bool CChildFrame::CloseWithoutSaving()
{
    if (GetDocument() && GetDocument()->RefuseIfBusy(m_mainFrame))
        return false;
    ActivateNext();
    return DestroyNow();
}

// On true the window has been deleted, and callers must not use the pointer again. On false it
// still exists with its edits.
bool CChildFrame::PromptSaveAndClose()
{
    if (GetDocument() && GetDocument()->RefuseIfBusy(m_mainFrame))
        return false;
    // The successor is chosen before the question, because asking may activate this window. If A
    // is active and B is closed from elsewhere, B comes forward for the question and A gets the
    // activation back; if B itself is active, the next visible window follows.
    QPointer<zr::ZrChildFrame> after;
    if (m_mainFrame) {
        zr::ZrChildFrame* active = m_mainFrame->ActiveChildFrame();
        after = active == this ? m_mainFrame->NextVisibleChildFrame(this) : active;
    }
    if (IsDatabaseModified()) {
        // A hidden window is not brought forward; its question appears over the main frame alone.
        if (m_mainFrame && m_mainFrame->IsFrameVisible(this))
            m_mainFrame->ActivateChildFrame(this);
        const auto answer = zr::ZrMessageBox::Show(
            FrameMsg("Whether to save the database %1?", "是否保存数据库%1？").arg(m_dbName), CMainFrame::AppTitle(),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, m_mainFrame);
        if (answer == QMessageBox::Cancel)
            return false;
        // A save that fails keeps the window: closing would lose the edits.
        if (answer == QMessageBox::Yes && !m_view->SaveDatabase()) {
            static_cast<DatabaseDocument*>(GetDocument())->ReportSaveFailure();
            return false;
        }
    }
    // With the activation already handed over, ActivateNext inside CloseWithoutSaving finds
    // another window active and leaves it so.
    if (m_mainFrame && after && after != this)
        m_mainFrame->ActivateChildFrame(after);
    return CloseWithoutSaving();
}

// Unsaved edits are dropped without a question. The path is copied first because the frame and its
// database are gone by the time the file is deleted, and the database must have let go of the file
// by then.
bool CChildFrame::CloseAndDelete()
{
    if (GetDocument() && GetDocument()->RefuseIfBusy(m_mainFrame))
        return false;
    const QString path = GetFilePath();
    if (!CloseWithoutSaving())
        return false;
    // `this` is gone.
    return CMainFrame::ShellDeleteFile(path, false) == 0;
}

std::vector<CChildFrame*> CChildFrame::DatabaseFrames(const CMainFrame& frame)
{
    std::vector<CChildFrame*> out;
    for (zr::ZrChildFrame* f : frame.ChildFramesInZOrder()) {
        if (auto* db = qobject_cast<CChildFrame*>(f))
            out.push_back(db);
    }
    return out;
}

// Stops at the first window that stays; those closed before it remain closed. The list holds
// guarded pointers because the prompts run the event loop, during which a later window may
// disappear.
bool CChildFrame::CloseAllDatabases(CMainFrame& frame)
{
    std::vector<QPointer<CChildFrame>> frames;
    for (CChildFrame* f : DatabaseFrames(frame))
        frames.emplace_back(f);
    for (const auto& f : frames) {
        if (f && !f->PromptSaveAndClose())
            return false;
    }
    return true;
}

// Unlike CloseAllDatabases, a window that stays does not end the loop: the rest are still closed
// and deleted, and the result only records that one failed.
bool CChildFrame::CloseAndDeleteAll(CMainFrame& frame)
{
    std::vector<QPointer<CChildFrame>> frames;
    for (CChildFrame* f : DatabaseFrames(frame))
        frames.emplace_back(f);
    bool all = true;
    for (const auto& f : frames) {
        if (f && !f->CloseAndDelete())
            all = false;
    }
    return all;
}

bool CChildFrame::CloneDatabase(QString& outPath)
{
    ZrDataBase* db = GetDataBase();
    if (!db)
        return false;
    if (GetDocument() && GetDocument()->RefuseIfBusy(m_mainFrame))
        return false;
    const QString name = QFileInfo(GetFilePath()).fileName();
    // The base ends at the first dot, not the last: "survey.v2.zdb" gives "survey", and its first
    // clone is "survey_1.zdb", or "survey_2.zdb" if that exists. A name without a dot, or starting
    // with one, is refused.
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot <= 0)
        return false;
    const QString base = name.left(dot);
    // The folder is joined to the file name without a separator here and in RenameDatabase, so
    // GetDbDir has to end with one.
    const QString folder = db->GetDbDir();
    QString candidate;
    // A folder holding a million clones is not looked through any further.
    for (int n = 1; n <= 1000000 && candidate.isEmpty(); ++n) {
        const QString c = QStringLiteral("%1%2_%3.zdb").arg(folder, base).arg(n);
        if (!QFileInfo::exists(c))
            candidate = c;
    }
    const auto failed = [this] {
        zr::ZrMessageBox::Show(FrameMsg("Failed to clone database!", "克隆数据库失败！"),
                               FrameMsg("Clone Database", "克隆数据库"), QMessageBox::Ok, QMessageBox::Critical,
                               m_mainFrame);
        return false;
    };
    if (candidate.isEmpty())
        return failed();
    // Stays false for an unmodified database. Otherwise only the answer No sets it, and CopyDB is
    // told to leave the unsaved edits out.
    bool savedOnly = false;
    if (db->IsModified()) {
        savedOnly = zr::ZrMessageBox::Show(FrameMsg("Whether to save the modified content of the cloned database?",
                                               "是否保存克隆数据库中修改的内容？"),
                                           FrameMsg("Clone Database", "克隆数据库"), QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::Question, m_mainFrame)
                    == QMessageBox::No;
    }
    if (!db->CopyDB(candidate, savedOnly))
        return failed();
    // Written only after the copy succeeded, so on failure the caller's string keeps its old
    // value.
    outPath = candidate;
    return true;
}

bool CChildFrame::RenameDatabase(const QString& newName, QString* finalName)
{
    ZrDataBase* db = GetDataBase();
    if (!db)
        return false;
    if (GetDocument() && GetDocument()->RefuseIfBusy(m_mainFrame))
        return false;
    QString name = newName;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || HasForbiddenNameCharacter(name)) {
        zr::ZrMessageBox::Show(FrameMsg("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                   "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, m_mainFrame);
        return false;
    }
    // Taken before ReName, since GetFilePath follows the database to its new name and the old
    // settings file could no longer be found.
    const QString oldPath = GetFilePath();
    const QString folder = db->GetDbDir();
    // The current name exists too, so entering it unchanged also leads to a numbered offer. With
    // "a.zdb" taken, the stem is "a" and the first offer is "a(2).zdb"; the extension is matched
    // in any letter case. A free name is used exactly as typed.
    if (QFileInfo::exists(folder + name)) {
        const QString ext = QStringLiteral(".zdb");
        const QString stem = name.endsWith(ext, Qt::CaseInsensitive) ? name.left(name.size() - ext.size()) : name;
        QString candidate;
        for (int n = 2; n <= 1000000 && candidate.isEmpty(); ++n) {
            const QString c = QStringLiteral("%1(%2).zdb").arg(stem).arg(n);
            if (!QFileInfo::exists(folder + c))
                candidate = c;
        }
        if (candidate.isEmpty())
            return false;
        const auto answer = zr::ZrMessageBox::Show(
            FrameMsg("Do you want to rename %1 to %2?", "是否将%1重命名为%2？").arg(m_dbName, candidate),
            FrameMsg("Rename", "重命名"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_mainFrame);
        if (answer != QMessageBox::Yes)
            return false;
        name = candidate;
    }
    const QString newPath = folder + name;
    // Up to here nothing has been altered, so each earlier return leaves the file, the names and
    // the title as they were.
    if (!db->ReName(newPath)) {
        zr::ZrMessageBox::Show(FrameMsg("The database could not be renamed.\n%1", "数据库重命名失败。\n%1")
                                   .arg(db->GetLastError()),
                               FrameMsg("Rename", "重命名"), QMessageBox::Ok, QMessageBox::Warning, m_mainFrame);
        return false;
    }
    // The settings file follows when it can; a settings file left behind
    // costs nothing but the settings.
    const QString oldXml = oldPath + QStringLiteral(".xml");
    // QFile::rename does not overwrite, so a settings file already present under the new name
    // stays, and the old one remains where it was.
    if (QFileInfo::exists(oldXml))
        QFile::rename(oldXml, newPath + QStringLiteral(".xml"));
    m_dbName = name;
    m_dbPath = db->GetDbPath().isEmpty() ? newPath : db->GetDbPath();
    if (m_view)
        m_view->SetDatabaseFile(m_dbPath, m_dbName, m_view->IsNewDatabase());
    GetDocument()->SetPathName(m_dbPath);
    UpdateTitle();
    if (finalName)
        *finalName = name;
    return true;
}

// A counter that has been set replaces the panes' own count altogether, also for
// LayoutProfilePanes.
int CChildFrame::CurveGroupCount(int row) const
{
    if (m_curveGroups)
        return m_curveGroups(row);
    const CDlgChartView* pane = ProfilePane(row);
    return pane ? static_cast<int>(pane->Groups().size()) : 0;
}

CDlgChartView* CChildFrame::ProfilePane(int row) const
{
    if (row < 1 || static_cast<size_t>(row) > m_panes.size())
        return nullptr;
    return m_panes[static_cast<size_t>(row - 1)];
}

std::vector<CDlgChartView*> CChildFrame::ProfilePanes() const
{
    return m_panes;
}

CDlgChartView* CChildFrame::CurrentProfilePane() const
{
    return m_currentPane ? m_currentPane : ProfilePane(1);
}

// With several blocks selected, only the last range counts. On false, top and bottom are not
// written, so the caller must not read them.
bool CChildFrame::GridSelectedRows(int& top, int& bottom) const
{
    ZoralGrid* grid = m_view ? m_view->GetGrid() : nullptr;
    if (!grid || !grid->selectionModel() || !m_view->GetDataBase())
        return false;
    const QItemSelection selection = grid->selectionModel()->selection();
    if (selection.isEmpty() || selection.last().isEmpty())
        return false;
    top = selection.last().top();
    bottom = selection.last().bottom();
    return true;
}

// If any of the three cells lies outside the model, nothing changes at all, neither focus nor
// selection.
void CChildFrame::SelectGridCells(int column, int first, int last, int visibleRow, bool focus)
{
    ZoralGrid* grid = m_view ? m_view->GetGrid() : nullptr;
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    const QModelIndex a = model->index(first, column);
    const QModelIndex b = model->index(last, column);
    const QModelIndex shown = model->index(visibleRow, column);
    if (!a.isValid() || !b.isValid() || !shown.isValid())
        return;
    if (focus)
        grid->setFocus(Qt::OtherFocusReason);
    // Moving the current cell with NoUpdate leaves the selection alone, so the select() below
    // replaces it in one step. That change comes back to the built panes through the
    // selectionChanged connection made in OnCreateClient.
    grid->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    grid->scrollTo(shown);
}

// Tests the last row alone: WindowSplit opens rows from the top down, so an ideal height above
// zero there means that no further row is left.
bool CChildFrame::CanWindowSplit() const
{
    return m_splitter && m_splitter->GetRowIdealHeight(ZoralSplitWnd::kRows - 1) <= 0;
}

void CChildFrame::WindowSplit()
{
    if (!CanWindowSplit())
        return;
    // Holds the number of the lowest open row, not a count, so a closed row above it is opened as
    // well by the loop at the end.
    int open = 0;
    int profiles = 0;
    for (int row = 1; row < ZoralSplitWnd::kRows; ++row) {
        const int h = m_splitter->GetRowIdealHeight(row);
        if (h > 0)
            open = row;
        profiles += std::max(0, h);
    }
    // With the spreadsheet alone the first pane takes half the window, not
    // the nothing that is left below a spreadsheet filling it.
    const int below = open == 0 ? m_splitter->height() / 2 : profiles;
    // With a splitter 600 high and no profile open, row 1 gets 600 / 2 = 300. If the rows keep
    // these heights, the next split shares 300 between two rows at 150 each, and the one after
    // gives three rows 100 each.
    const int each = below / (open + 1);
    for (int row = 1; row <= open + 1; ++row)
        m_splitter->SetRowIdealHeight(row, each);
    m_splitter->RecalcLayout();
}

void CChildFrame::LayoutProfilePanes(int mode)
{
    // The active window has to be a database window, though not necessarily this one. Otherwise
    // neither the mode nor the heights change.
    if (!m_mainFrame || !qobject_cast<CChildFrame*>(m_mainFrame->ActiveChildFrame()) || !m_splitter)
        return;
    m_layoutMode = mode;
    for (int row = 1; row < ZoralSplitWnd::kRows; ++row) {
        const int h = m_splitter->GetRowIdealHeight(row);
        const bool curves = CurveGroupCount(row) > 0;
        if (mode == 1) {
            // Row 1 opens below 12 pixels, the others below 8.
            const int closedBelow = row == 1 ? 12 : 8;
            // A row that is already open keeps its height. At 10 pixels, row 1 counts as closed
            // and opens to 300 if it has curves, whereas row 2 at 10 counts as open and stays.
            if (h < closedBelow && curves)
                m_splitter->SetRowIdealHeight(row, kOpenedProfileHeight);
        } else if (!curves) {
            m_splitter->SetRowIdealHeight(row, 0);
        }
    }
    m_splitter->RecalcLayout();
}

void CChildFrame::OnFlushTimer()
{
    ZrDataBase* db = GetDataBase();
    if (!db)
        return;
    // The journal already holds every change but the cell writes of the
    // last 50 ms, so this writes little: a couple of milliseconds for
    // thousands of pending cells, measured on the sample survey. It runs
    // here rather than beside the user interface so that nothing outlives
    // the database it writes.
    db->ReplaceChannelBlockData();
    db->SaveTempIndex();
}

bool CChildFrame::FlushTimerActive() const
{
    return m_flushTimer->isActive();
}

QString CChildFrame::CoordinateSystemText(const QString& projectionName)
{
    return CMainFrame::CoordinateSystemPaneText(projectionName);
}

void CChildFrame::ShowCoordinateSystem()
{
    ZrDataBase* db = GetDataBase();
    if (!m_mainFrame || !db)
        return;
    const QString text = CoordinateSystemText(db->GetProjName());
    m_mainFrame->SetPaneText(1, text);
    m_mainFrame->SetPaneTip(1, text);
}

void CChildFrame::OnChildActivate()
{
    if (!GetDataBase() || !m_mainFrame)
        return;
    // A hidden window leaves the tree alone, but the coordinate system is still shown for it.
    if (m_mainFrame->IsFrameVisible(this)) {
        SetTreeImage(kDatabaseImage);
        // The tree follows the active window.
        if (zr::CWorkSpaceBar* bar = m_mainFrame->WorkspaceBar()) {
            zr::CZrProTreeCtrl* tree = bar->Tree();
            // The tree's current item is set only when it differs, so activating a window from its
            // own tree item does not select it again.
            if (QTreeWidgetItem* item = tree->ItemOf(this); item && tree->currentItem() != item)
                tree->setCurrentItem(item);
        }
    }
    ShowCoordinateSystem();
    if (isMaximized())
        m_mainFrame->ShowLayerPanes(false, false, false, false);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Both the active state and the successor are read before the base class handles the event,
    // because hiding the window can change which one is active.
    const bool wasActive = m_mainFrame && m_mainFrame->ActiveChildFrame() == this;
    QPointer<zr::ZrChildFrame> next = wasActive ? m_mainFrame->NextVisibleChildFrame(this) : nullptr;
    // A window the close box hides comes back normal, not maximised.
    if (isMaximized() || isMinimized())
        showNormal();
    zr::ZrChildFrame::closeEvent(event);
    // An accepted event is a real close, and a window still visible was not hidden, so in both
    // cases the activation is left to others.
    if (event->isAccepted() || !isHidden())
        return;
    // Only hidden: the next shown window takes over.
    if (next && m_mainFrame)
        m_mainFrame->ActivateChildFrame(next);
}
