/*
 * Opens, creates, hides, closes and deletes the database windows of the main frame, and ties that
 * work to the frame's commands, the workspace tree and the restoring of projects. Opening goes
 * through OpenDatabaseFile, which reuses a window that already shows the file, settles recovery
 * and validity, and then calls CreateWindow; NewDatabase clears the target file and ends in the
 * same CreateWindow. A Yes to the recovery question is shared through m_batchAnswer by a batch of
 * opens, so the callers here follow their opens with EndBatch or ScheduleBatchEnd.
 */
#include "database/frame/ZrDatabaseWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QTimer>

#include <mutex>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/profile/CDlgChartView.h"
#include "database/tools/utilities/CDlgDataBaseNew.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/lines/CDlgLineList.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

QString WindowsMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The constructor gives this name to the object and DatabaseWindowsOf finds it again by the name,
// so both must use this one constant.
const char* const kObjectName = "ZrDatabaseWindows";
const QString kCategory = QStringLiteral("Database");
// Tree picture of a shown database. Hiding swaps it for kTreeImageHidden, so code that shows a
// window again has to set this one back.
constexpr int kTreeImageDatabase = 1;

// Command ids: the menu's and the workspace tree's.
constexpr int kCmdNewDatabase = 32868;
constexpr int kCmdOpenDatabase = 32884;
constexpr int kCmdOrganizeDatabase = 33080;
// The tree has its own ids for New and Open; RegisterCommands binds each to the same handler as
// its menu twin.
constexpr int kTreeNew = 10300;
constexpr int kTreeOpen = 10301;
constexpr int kTreeHideAll = 10302;
constexpr int kTreeShowAll = 10303;
constexpr int kTreeCloseAll = 10304;
constexpr int kTreeDeleteAll = 10305;
constexpr int kTreeClone = 10306;
constexpr int kTreeHide = 10307;
constexpr int kTreeClose = 10309;
constexpr int kTreeDelete = 10310;

// Damage found while a window opens its database is reported by the window
// with the whole report; later finds go to the user as they happen.
std::mutex g_openingMutex;
// Absolute path of the database being opened, empty when there is none. It is read and written
// only under g_openingMutex. There is room for one path, so scopes must not nest: the end of the
// inner one would clear the path of the outer one.
QString g_openingPath;

// Marks a path as being opened for as long as the object lives, so the mark is also removed when
// the opening fails or throws. The path must be absolute already, because IsBeingOpened compares
// it as text with an absolute path.
class OpeningScope {
public:
    explicit OpeningScope(const QString& path)
    {
        std::lock_guard<std::mutex> l(g_openingMutex);
        g_openingPath = path;
    }
    ~OpeningScope()
    {
        std::lock_guard<std::mutex> l(g_openingMutex);
        g_openingPath.clear();
    }
};

bool IsBeingOpened(const QString& path)
{
    std::lock_guard<std::mutex> l(g_openingMutex);
    return !g_openingPath.isEmpty() && QFileInfo(path).absoluteFilePath() == g_openingPath;
}

// The drawing settings a project line and a pane's group share.
template <class From, class To>
void CopyCurveStyle(const From& from, To& to)
{
    // The source and target types name these fields alike, so one template serves both saving and
    // restoring. Channels and colours are left to the two callers, since the colour field is
    // spelled differently on each side. A new style field has to be added here, or it is lost on
    // the way to the project and back.
    to.breakAtNull = from.breakAtNull;
    to.decimate = from.decimate;
    to.lineType = from.lineType;
    to.lineWidth = from.lineWidth;
    to.curveType = from.curveType;
    to.dataId = from.dataId;
    to.symbol = from.symbol;
    to.symbolSize = from.symbolSize;
    to.log = from.log;
    to.logBase = from.logBase;
    to.yAxisLink = from.yAxisLink;
}

// A pane's group does not carry its row, so the caller passes it in. RestoreCurves later uses the
// stored row to find the pane again.
ZrProjectChartGroup ToProjectGroup(int row, const ProfileCurveGroup& g)
{
    ZrProjectChartGroup out;
    out.row = row;
    out.channels = g.channels;
    out.colors = g.colours;
    CopyCurveStyle(g, out);
    return out;
}

ProfileCurveGroup FromProjectGroup(const ZrProjectChartGroup& g)
{
    ProfileCurveGroup out;
    out.channels = g.channels;
    out.colours = g.colors;
    CopyCurveStyle(g, out);
    return out;
}

// Works on the text of the path: a relative one is completed from the current directory, and
// "D:/p/../a.zdb" becomes "D:/a.zdb". Links and differences in case are not resolved, so comparing
// two results compares spellings. Empty stays empty, which callers take as no path.
QString AbsolutePath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString OpenCaption()
{
    return WindowsMsg("Open Database", "打开数据库");
}

} // namespace

// The frame is the QObject parent and deletes this object with itself. The handlers given to the
// frame below capture this object and rely on it staying alive while they can be called.
ZrDatabaseWindows::ZrDatabaseWindows(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
{
    setObjectName(QLatin1String(kObjectName));
    RegisterCommands();
    // A project opens its databases through separate calls, so the batch is not ended here at
    // once. Ending it later lets one Yes to the recovery question serve the databases that follow.
    frame.SetDocumentOpener(kProjectDatabase, [this](const QString& path, int mode) {
        const bool opened = OpenDatabaseFile(path, mode) == 1;
        ScheduleBatchEnd();
        return opened;
    });
    frame.SetDatabaseOpener([this](const QString& path) {
        const bool opened = OpenDatabaseFile(path, kRecoveryAsk) == 1;
        ScheduleBatchEnd();
        return opened;
    });
    // Writes the six ideal heights and then appends the curve groups, row by row from row 1,
    // because row 0 is the spreadsheet and has no profile pane. A frame that is no CChildFrame
    // leaves db untouched.
    frame.SetDatabaseLayoutSource([](ZrChildFrame* f, ZrProjectDatabase& db) {
        if (auto* window = qobject_cast<CChildFrame*>(f)) {
            const ZoralSplitWnd::Heights h = window->Splitter()->IdealHeights();
            for (size_t i = 0; i < h.size(); ++i)
                db.heights[i] = h[i];
            for (int row = 1; row < ZoralSplitWnd::kRows; ++row) {
                if (CDlgChartView* pane = window->ProfilePane(row))
                    for (const ProfileCurveGroup& g : pane->Groups())
                        db.groups.push_back(ToProjectGroup(row, g));
            }
        }
    });
    frame.SetDatabaseChartRestorer([this](const QString& path, const std::vector<ZrProjectChartGroup>& groups) {
        RestoreCurves(path, groups);
    });
    frame.SetDatabaseLayoutRestorer(
        [this](const QString& path, const std::array<int, 6>& heights) { RestoreLayout(path, heights); });
    connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, &ZrDatabaseWindows::OnSubWindowActivated);
    // The notifier is set on the class and not on one database, and it captures nothing, so it
    // does not depend on this object's lifetime. The message is copied and queued to the
    // application object: the box opens in the application's thread, after the code that found the
    // damage has gone on.
    ZrDataBase::SetDamageNotifier([](const QString& path, const QString& message) {
        if (!qApp || IsBeingOpened(path))
            return;
        QMetaObject::invokeMethod(
            qApp, [message] { ZrMessageBox::Warning(message); }, Qt::QueuedConnection);
    });
    // The workspace bar may not be there yet. The call is then without effect and is repeated from
    // commands, opens and window activations until it succeeds.
    EnsureWorkspaceHooks();
}

ZrDatabaseWindows::~ZrDatabaseWindows() = default;

void ZrDatabaseWindows::RegisterCommands()
{
    CMainFrame& f = *m_frame;
    // Handlers copy this lambda, because it is a local that is gone when they run. The active
    // frame is looked up at that moment, not at registration.
    const auto closeList = [this] { m_frame->CloseLineList(m_frame->ActiveChildFrame()); };
    // Both predicates also try to hook up the workspace, so asking whether a command is available
    // is one more chance to do it.
    const auto anyDatabase = [this] {
        EnsureWorkspaceHooks();
        return !CChildFrame::DatabaseFrames(*m_frame).empty();
    };
    const auto always = [this] {
        EnsureWorkspaceHooks();
        return true;
    };
    for (int id : {kCmdNewDatabase, kTreeNew})
        f.RegisterCommand(id, [this, closeList] {
            closeList();
            NewDatabase();
        }, always);
    for (int id : {kCmdOpenDatabase, kTreeOpen})
        f.RegisterCommand(id, [this, closeList] {
            closeList();
            OnOpenDatabases();
        }, always);
    f.RegisterCommand(kCmdOrganizeDatabase, [this] { OnOrganizeDatabase(); });
    f.RegisterCommand(kTreeHideAll, [this] { HideAllDatabases(); }, anyDatabase);
    f.RegisterCommand(kTreeShowAll, [this] { ShowAllDatabases(); }, anyDatabase);
    f.RegisterCommand(kTreeCloseAll, [this, closeList] {
        closeList();
        OnCloseAllDatabases();
    }, anyDatabase);
    f.RegisterCommand(kTreeDeleteAll, [this, closeList] {
        closeList();
        OnDeleteAllDatabases();
    }, anyDatabase);
    f.RegisterCommand(kTreeClone, [this] { OnCloneDatabase(); }, anyDatabase);
    f.RegisterCommand(kTreeHide, [this] { HideSelectedDatabase(); }, anyDatabase);
    f.RegisterCommand(kTreeClose, [this, closeList] {
        closeList();
        CloseSelectedDatabase();
    }, anyDatabase);
    f.RegisterCommand(kTreeDelete, [this, closeList] {
        closeList();
        DeleteSelectedDatabase();
    }, anyDatabase);
}

void ZrDatabaseWindows::EnsureWorkspaceHooks()
{
    // The flag is set only after a fitting host has been found. Until then each call tries again,
    // and afterwards the hooks are not installed a second time.
    if (m_workspaceHooked || !m_frame->WorkspaceBar())
        return;
    auto* host = dynamic_cast<ZrFrameWorkspaceHost*>(m_frame->WorkspaceBar()->Host());
    if (!host)
        return;
    m_workspaceHooked = true;
    host->SetRenamer(kCategory, [this](ZrChildFrame* f, const QString& name, QString& finalName) {
        return RenameFromTree(f, name, finalName);
    });
    host->SetOpener(kCategory, [this](const QString& path) {
        const bool opened = OpenDatabaseFile(path, kRecoveryAsk) == 1;
        ScheduleBatchEnd();
        return opened;
    });
}

bool ZrDatabaseWindows::RenameFromTree(ZrChildFrame* frame, const QString& newName, QString& finalName)
{
    auto* window = qobject_cast<CChildFrame*>(frame);
    return window && window->RenameDatabase(newName, &finalName);
}

void ZrDatabaseWindows::ScheduleBatchEnd()
{
    // An answer of 0 means there is nothing to end, and one pending timer is enough for several
    // opens. The zero timer fires when control is back in the event loop, so opens made in one go
    // share the answer.
    if (m_batchAnswer == 0 || m_batchEndScheduled)
        return;
    m_batchEndScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_batchEndScheduled = false;
        EndBatch();
    });
}

// Returns 1 when the file ends up in a window, also one that was open before, and 0 otherwise, so
// that callers can add up results. The search for an open window comes before the recovery step,
// because that step may delete the temporary folder belonging to the path.
int ZrDatabaseWindows::OpenDatabaseFile(QString path, int recoveryMode)
{
    EnsureWorkspaceHooks();
    CMainFrame& f = *m_frame;
    // The active window's lines list stays: it hides while the new window
    // is in front and comes back with its own window.
    path = AbsolutePath(path);
    if (path.isEmpty())
        return 0;

    // A window that shows the file already is brought forward; a hidden
    // one is shown again (its file is open in it, so it cannot be opened
    // twice).
    for (CChildFrame* w : CChildFrame::DatabaseFrames(f)) {
        if (AbsolutePath(w->GetFilePath()) != path)
            continue;
        if (!f.IsFrameVisible(w)) {
            w->showNormal();
            w->SetTreeImage(kTreeImageDatabase);
        }
        f.ActivateChildFrame(w);
        return 1;
    }

    const QString name = QFileInfo(path).fileName();
    // Gives back 0 so that a refusal can be reported and returned in one statement.
    const auto refuse = [this, &path](const char* english, const char* chinese) {
        ZrMessageBox::Show(WindowsMsg(english, chinese).arg(QDir::toNativeSeparators(path)), OpenCaption(), QMessageBox::Ok,
                           QMessageBox::Critical, m_frame);
        return 0;
    };
    if (!QFileInfo(path).isFile())
        return refuse("Database:%1\n the file does not exist!", "数据库：%1\n文件不存在！");

    ZrDataBase probe;
    QString folder;
    const bool restorable = probe.IsExistTempIndex(path, folder);
    if (restorable) {
        // Only a Yes is remembered. With three files to recover and the answers No and Yes, the
        // first loses its saved state, the second keeps it, and the third keeps it without a
        // question. A Yes does nothing more here: the temporary folder is left for the opening
        // that follows. A mode other than ask or discard leaves it too.
        if (recoveryMode == kRecoveryAsk) {
            if (m_batchAnswer == 0) {
                const bool restore = ZrMessageBox::Show(
                    WindowsMsg("\r\n Database file was not closed properly last time. Do you want to open the saved database?",
                        "\r\n 数据库文件上次未正常关闭。是否打开保存的数据库？"),
                    OpenCaption(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_frame)
                    == QMessageBox::Yes;
                if (restore)
                    m_batchAnswer = 1;
                else
                    probe.DeleteTempDir(folder);
            }
        } else if (recoveryMode == kRecoveryDiscard) {
            probe.DeleteTempDir(folder);
        }
    }

    // Validity 0 and 2 end the opening before a window exists; other values go on.
    switch (ZrDataBase::ReadValityFile(path)) {
    case 0:
        return refuse("Database:%1\n unsupported database format!", "数据库：%1\n不支持的数据库格式！");
    case 2:
        return refuse("Database:%1\n the file is being used by another program!", "数据库：%1\n文件正被其他程序使用！");
    default:
        // A read-only file opens read-only; the window says so.
        break;
    }

    // Something lies in the journal's place that cannot be restored: opening
    // the file moves it aside. That is done here, once, so the user hears
    // where it went (the window's own loading may try more than one way and
    // keep only the last one's notice).
    QString notice;
    if (!restorable && QFileInfo::exists(BackupPath(path))) {
        // This object lives only in this block, so it is gone before CreateWindow opens the same
        // file.
        ZrDataBase aside;
        if (aside.ReadFile(path))
            notice = aside.TakeJournalNotice();
    }

    CChildFrame* window = CreateWindow(path, name, false);
    if (!window)
        return 0;
    Announce(window, notice);
    return 1;
}

// Builds the window and its client, and adds it to the frame only when that worked. Returns null
// on failure, with nothing left in the frame to undo. The path must be absolute, as OpeningScope
// needs it.
CChildFrame* ZrDatabaseWindows::CreateWindow(const QString& path, const QString& name, bool newDatabase)
{
    CMainFrame& f = *m_frame;
    // Taken before the new window joins the frame; afterwards it would count itself and no window
    // would be the first.
    const bool first = CChildFrame::DatabaseFrames(f).empty();
    auto* window = new CChildFrame(&f, path, name, newDatabase);
    bool created = false;
    {
        // The inner block ends the scope right after loading. Damage found during loading is left
        // to the report in Announce, and damage found later reaches the user through the notifier.
        OpeningScope opening(path);
        created = window->OnCreateClient();
    }
    if (!created) {
        // No half-made window stays behind.
        delete window;
        return nullptr;
    }
    ZrDataBase* db = window->GetDataBase();
    f.AddChildFrame(window);
    window->SetTreeImage(kTreeImageDatabase);
    f.ActivateChildFrame(window);
    window->OnChildActivate();
    EnsureWorkspaceHooks();
    // The settings file sits beside the database from its first opening.
    if (!db->IsReadOnly())
        db->GetXmlDBSetting()->Save();
    // Only the first database window brings up the lines list by itself, and only when
    // m_openLinesList is set.
    if (first && m_openLinesList)
        ScheduleLinesList();
    return window;
}

void ZrDatabaseWindows::ScheduleLinesList()
{
    // After the present batch of opens (a project lists several databases),
    // for the window that is active then: opening another window closes the
    // list of the one before.
    QTimer::singleShot(0, this, [this] {
        // Everything is looked up afresh when the timer fires, since the window that asked may be
        // closed or no longer active by then. A window that already has a list keeps it.
        auto* window = qobject_cast<CChildFrame*>(m_frame->ActiveChildFrame());
        if (!window || !window->GridView() || !window->GetDataBase() || window->GridView()->GetLineList())
            return;
        CDlgLineList::Open(window->GridView(), window->GridView());
    });
}

// Shows the journal notice first and then at most one message on the state of the file. Damage is
// tested before read-only because its text already says that the file is open read-only.
void ZrDatabaseWindows::Announce(CChildFrame* window, QString notice)
{
    ZrDataBase* db = window->GetDataBase();
    if (!db)
        return;
    // The notice passed in comes from the object that moved the journal aside, this one from the
    // window's own database. Either may be empty; when both exist they share one box.
    const QString own = db->TakeJournalNotice();
    if (!own.isEmpty())
        notice = notice.isEmpty() ? own : notice + QStringLiteral("\n") + own;
    if (!notice.isEmpty())
        ZrMessageBox::Show(notice, OpenCaption(), QMessageBox::Ok, QMessageBox::Warning, m_frame);
    const QString shown = QDir::toNativeSeparators(window->GetFilePath());
    if (db->IsDamaged()) {
        // Giving both texts to one arg call fills %1 and %2 in a single pass, so a "%2" inside the
        // path is not taken for a placeholder.
        ZrMessageBox::Show(WindowsMsg("Database:%1\n is damaged. It is open read-only; what could be read is shown, "
                               "and \"Save As\" to a new file keeps it.\n\n%2",
                               "数据库：%1\n已损坏。已以只读方式打开，显示可读取的内容，可用“另存为”保存到新文件。\n\n%2")
                               .arg(shown, db->GetDamageReport()),
                           OpenCaption(), QMessageBox::Ok, QMessageBox::Warning, m_frame);
    } else if (db->IsReadOnly()) {
        ZrMessageBox::Show(WindowsMsg("Database:%1\n file is read-only: it is open for viewing and cannot be changed.",
                               "数据库：%1\n文件只读：仅可查看，不能修改。")
                               .arg(shown),
                           OpenCaption(), QMessageBox::Ok, QMessageBox::Information, m_frame);
    }
}

void ZrDatabaseWindows::RestoreCurves(const QString& path, const std::vector<ZrProjectChartGroup>& groups)
{
    const QString abs = AbsolutePath(path);
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
        if (AbsolutePath(w->GetFilePath()) != abs)
            continue;
        // Lists each pane once, however many groups it gets. Groups for rows 1, 1 and 3 lead to
        // two refreshes, made after the last group is in. A stored row without a pane is skipped.
        std::vector<CDlgChartView*> filled;
        for (const ZrProjectChartGroup& stored : groups) {
            CDlgChartView* pane = w->ProfilePane(stored.row);
            if (!pane)
                continue;
            w->SetCurrentProfilePane(pane);
            if (pane->RestoreGroup(FromProjectGroup(stored))
                && std::find(filled.begin(), filled.end(), pane) == filled.end())
                filled.push_back(pane);
        }
        for (CDlgChartView* pane : filled)
            pane->Refresh();
        return;
    }
}

void ZrDatabaseWindows::RestoreLayout(const QString& path, const std::array<int, 6>& heights)
{
    const QString abs = AbsolutePath(path);
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
        if (AbsolutePath(w->GetFilePath()) != abs || !w->Splitter())
            continue;
        ZoralSplitWnd::Heights h{};
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = std::max(0, heights[i]);
        w->Splitter()->SetIdealHeights(h);
        // The stored height of row 0 does not decide: RecalcLayout replaces it with what is left.
        // With a height of 600, five bars of 5 pixels and profile rows adding up to 300, row 0
        // gets 600 - 25 - 300 = 275. If the profile rows need more than the 575 available, nothing
        // moves, but the ideal heights are kept for the next resize.
        w->Splitter()->RecalcLayout();
        return;
    }
}

int ZrDatabaseWindows::PromptOpenDatabase()
{
    m_frame->CloseLineList(m_frame->ActiveChildFrame());
    const QString path = ZrFilePicker::GetOpenFileName(OpenCaption(), m_frame->ProjectDir(),
                                                       QStringLiteral("Database (*.zdb)"), m_frame);
    if (path.isEmpty())
        return 0;
    const int result = OpenDatabaseFile(path, kRecoveryAsk);
    EndBatch();
    return result;
}

int ZrDatabaseWindows::OnOpenDatabases()
{
    const QStringList chosen = ZrFilePicker::GetOpenFileNames(OpenCaption(), m_frame->ProjectDir(),
                                                              QStringLiteral("Database (*.zdb)"), m_frame);
    if (chosen.isEmpty())
        return 0;
    // Drops repeated names only when they are spelled the same. Another spelling that AbsolutePath
    // makes equal is caught in OpenDatabaseFile, which brings the window forward and still counts
    // 1.
    QStringList paths;
    for (const QString& p : chosen) {
        if (!paths.contains(p))
            paths << p;
    }
    int opened = 0;
    for (const QString& p : paths)
        opened += OpenDatabaseFile(p, kRecoveryAsk);
    // Ends the batch after the whole selection, so one Yes can cover the remaining files.
    EndBatch();
    return opened;
}

int ZrDatabaseWindows::NewDatabase()
{
    EnsureWorkspaceHooks();
    QString name;
    QString path;
    // A set m_newDialog takes the place of the built-in dialog and returns false for cancel. Its
    // results go through the same trimming and emptiness test below.
    if (m_newDialog) {
        if (!m_newDialog(name, path))
            return 0;
    } else {
        CDlgDataBaseNew dlg(m_frame);
        if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
            return 0;
        name = dlg.Name();
        path = dlg.Path();
    }
    name = name.trimmed();
    path = AbsolutePath(path.trimmed());
    if (name.isEmpty() || path.isEmpty())
        return 0;
    const QString overwrite = name + WindowsMsg("The file already exists. Do you want to overwrite it?",
                                         "文件已存在。是否覆盖？");

    // A window that has the file open is closed first (hidden ones too: the
    // file must not be replaced under an open database).
    // Compared as files: another spelling of the same file is that file, and
    // a name differing only in case is another file here.
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
        if (!zrtool::IsSameFile(w->GetFilePath(), path))
            continue;
        if (ZrMessageBox::Show(overwrite, WindowsMsg("New Database", "新建数据库"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Warning, m_frame)
            != QMessageBox::Yes)
            return 0;
        // Copied before closing, because the window may be gone afterwards. If the deletion works,
        // the existence test below finds nothing and the user is not asked again; if it fails,
        // that test asks and tries the other way of replacing the file.
        const QString old = w->GetFilePath();
        if (!w->CloseWithoutSaving())
            return 0;
        CMainFrame::ShellDeleteFile(old, false);
        break;
    }
    if (QFileInfo::exists(path)) {
        if (ZrMessageBox::Show(overwrite, WindowsMsg("Database", "数据库"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Information, m_frame)
            != QMessageBox::Yes)
            return 0;
        // Another program's database is not replaced under it.
        if (ZrDataBase::ReadValityFile(path) == 2) {
            ZrMessageBox::Show(WindowsMsg("Database:%1\n the file is being used by another program!",
                                   "数据库：%1\n文件正被其他程序使用！")
                                   .arg(QDir::toNativeSeparators(path)),
                               WindowsMsg("New Database", "新建数据库"), QMessageBox::Ok, QMessageBox::Critical, m_frame);
            return 0;
        }
        // The old file goes to the trash where it can; else it is emptied.
        if (CMainFrame::ShellDeleteFile(path, false) != 0) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ZrMessageBox::Show(WindowsMsg("Database:%1\n the file cannot be replaced!", "数据库：%1\n无法替换该文件！")
                                       .arg(QDir::toNativeSeparators(path)),
                                   WindowsMsg("New Database", "新建数据库"), QMessageBox::Ok, QMessageBox::Critical,
                                   m_frame);
                return 0;
            }
            file.close();
            QFile::remove(path);
        }
    }
    CChildFrame* window = CreateWindow(path, name, true);
    if (!window)
        return 0;
    // A database that could not be written where the user asked (a folder
    // that cannot be written, a full disk) is not left open as if it were
    // there.
    if (!QFileInfo(path).isFile()) {
        // The reason has to be read before the window closes, since the database is reached
        // through it.
        const QString why = window->GetDataBase() ? window->GetDataBase()->GetLastError() : QString();
        window->CloseWithoutSaving();
        ZrMessageBox::Show(WindowsMsg("Database:%1\n the file could not be created!\n%2", "数据库：%1\n无法创建文件！\n%2")
                               .arg(QDir::toNativeSeparators(path), why),
                           WindowsMsg("New Database", "新建数据库"), QMessageBox::Ok, QMessageBox::Critical, m_frame);
        return 0;
    }
    return 1;
}

void ZrDatabaseWindows::OnOrganizeDatabase()
{
    const QString path = ZrFilePicker::GetOpenFileName(OpenCaption(), m_frame->ProjectDir(),
                                                       QStringLiteral("Database (*.zdb)"), m_frame);
    if (path.isEmpty())
        return;
    ZrDataBase db;
    if (!db.ClearUp(path)) {
        // Nothing changed; the user learns why rather than nothing at all.
        ZrMessageBox::Show(db.GetLastError(), WindowsMsg("Organize Database", "整理数据库"), QMessageBox::Ok,
                           QMessageBox::Warning, m_frame);
    }
}

void ZrDatabaseWindows::OnCloneDatabase()
{
    // The active window wins here, and the selection in the tree counts only when no database
    // window is active.
    auto* window = qobject_cast<CChildFrame*>(m_frame->ActiveChildFrame());
    if (!window)
        window = SelectedDatabase();
    if (!window)
        return;
    window->CloseLineList();
    QString copy;
    if (window->CloneDatabase(copy)) {
        // The copy is opened as a batch of its own, only when cloning has reported success and
        // filled in the path.
        OpenDatabaseFile(copy, kRecoveryAsk);
        EndBatch();
    }
}

CChildFrame* ZrDatabaseWindows::SelectedDatabase() const
{
    // When there is a workspace bar, its selection alone decides: with something other than a
    // database selected the result is null, even if a database window is active. The active frame
    // counts only without a bar.
    if (CWorkSpaceBar* bar = m_frame->WorkspaceBar())
        return qobject_cast<CChildFrame*>(bar->Tree()->SelectedFrame());
    return qobject_cast<CChildFrame*>(m_frame->ActiveChildFrame());
}

void ZrDatabaseWindows::CloseSelectedDatabase()
{
    if (CChildFrame* w = SelectedDatabase())
        w->PromptSaveAndClose();
}

void ZrDatabaseWindows::DeleteSelectedDatabase()
{
    CChildFrame* w = SelectedDatabase();
    if (!w || (w->GetDocument() && w->GetDocument()->RefuseIfBusy(m_frame)))
        return;
    // The question runs an event loop in which the window can be closed and deleted. The guard
    // turns null then, so after the box only the guard may be used, not w.
    QPointer<CChildFrame> guard(w);
    if (ZrMessageBox::Show(WindowsMsg("Are you sure you want to delete the database!", "确定要删除数据库吗！"),
                           WindowsMsg("Delete Database", "删除数据库"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Warning, m_frame)
            != QMessageBox::Yes
        || !guard)
        return;
    guard->CloseAndDelete();
}

void ZrDatabaseWindows::OnCloseAllDatabases()
{
    CChildFrame::CloseAllDatabases(*m_frame);
}

void ZrDatabaseWindows::OnDeleteAllDatabases()
{
    if (CChildFrame::DatabaseFrames(*m_frame).empty())
        return;
    // One answer covers all databases; there is no separate question for each window from here.
    if (ZrMessageBox::Show(WindowsMsg("Are you sure you want to delete all databases!", "确定要删除所有数据库吗！"),
                           WindowsMsg("Delete All Databases", "删除所有数据库"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Warning, m_frame)
        != QMessageBox::Yes)
        return;
    CChildFrame::CloseAndDeleteAll(*m_frame);
}

// Returns 1 only when another window was activated. A result of 0 therefore does not mean that
// nothing was hidden: it also comes back when the last visible window has just gone.
int ZrDatabaseWindows::HideDatabase(CChildFrame* w)
{
    CMainFrame& f = *m_frame;
    if (!w || !f.IsFrameVisible(w))
        return 0;
    // Asked while w is still visible, since the neighbour is found from its place among the
    // windows.
    ZrChildFrame* next = f.NextVisibleChildFrame(w);
    // Out of the maximised state first, so that it comes back normal.
    w->showNormal();
    w->hide();
    w->SetTreeImage(kTreeImageHidden);
    if (!next || !f.IsFrameVisible(next))
        return 0;
    f.ActivateChildFrame(next);
    return 1;
}

int ZrDatabaseWindows::HideSelectedDatabase()
{
    return HideDatabase(SelectedDatabase());
}

void ZrDatabaseWindows::HideAllDatabases()
{
    // Unlike HideDatabase, this activates no other window afterwards.
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
        w->showNormal();
        w->hide();
        w->SetTreeImage(kTreeImageHidden);
    }
}

void ZrDatabaseWindows::ShowAllDatabases()
{
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
        // This also applies to windows that are already visible, so a maximised one returns to its
        // normal size.
        w->showNormal();
        w->SetTreeImage(kTreeImageDatabase);
    }
}

void ZrDatabaseWindows::OnSubWindowActivated()
{
    EnsureWorkspaceHooks();
    auto* active = qobject_cast<CChildFrame*>(m_frame->ActiveChildFrame());
    // A hidden window can still be the frame's active one. It is treated as none, so the loop
    // below passes false to each database window and no lines list stays in view.
    if (active && !m_frame->IsFrameVisible(active))
        active = nullptr;
    // Each lines list is seen with its own window only.
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame))
        w->FollowActivation(w == active);
    if (active)
        active->OnChildActivate();
}

ZrDatabaseWindows* InstallDatabaseWindows(CMainFrame& frame)
{
    // A second call returns the object already installed. Creating another would register the
    // commands and replace the frame's openers again.
    if (ZrDatabaseWindows* existing = DatabaseWindowsOf(frame))
        return existing;
    return new ZrDatabaseWindows(frame);
}

ZrDatabaseWindows* DatabaseWindowsOf(const CMainFrame& frame)
{
    // Looks only at direct children, which is where the constructor places the object. The result
    // is null before InstallDatabaseWindows has run.
    return frame.findChild<ZrDatabaseWindows*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

} // namespace zr
