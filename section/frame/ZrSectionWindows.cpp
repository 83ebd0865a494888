/*
 * Opens, creates, hides, closes and deletes the windows of section and integrated maps, and ties
 * these actions to menu commands, the workspace tree and the project's file openers. Opening by
 * path ends in SecOpenFile; creation passes SecClearTarget and then SecCreate; both hand a
 * finished document to SecMakeWindow. Documents, views and first pages come from replaceable
 * makers, which must be set before a map can be opened or made. The makers, the page set-up
 * question and the remembered answers about backups are global to the process, the answers held
 * separately for each kind. InstallSectionWindows connects all this to a main frame through one
 * installer object owned by that frame.
 */
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionPaneInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/ZrDocTemplates.h"
#include "app/commands/ZrNewMapCommands.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/ui/ZrDocument.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/layers/OpenDatabases.h"

namespace zr {

namespace {

const char* const kSecWindowsObjectName = "ZrSectionWindows";

// The workspace tree's entries of one root: the six of the root's menu
// (New, Open, Hide All, Display All, Close All, Delete All) and those of a
// window's menu.
struct SecTreeIds {
    // The two constants below fill these fields by position, so a field added or moved here shifts
    // the command numbers of both roots.
    int newMap, open, hideAll, showAll, closeAll, deleteAll;
    int clone, hide, close, remove, refresh;
};
// Read in field order: 10480 is newMap, 10485 deleteAll, 10486 clone and 10487 hide. Close is
// 10489, so the numbers are not consecutive and cannot be computed from the first one.
constexpr SecTreeIds kSectionTreeIds{10480, 10481, 10482, 10483, 10484, 10485, 10486, 10487, 10489, 10490, 10491};
constexpr SecTreeIds kIntegratedTreeIds{10550, 10551, 10552, 10553, 10554, 10555,
                                        10556, 10557, 10559, 10560, 10561};

// A local static is built on first use, so makers may be set at any time, even during static
// initialisation. Until then the functions in it are empty and have to be tested before a call.
SectionWindowMakers& SecMakers()
{
    static SectionWindowMakers makers;
    return makers;
}

SectionPageSetupAsker& SecPageSetupAsker()
{
    static SectionPageSetupAsker asker;
    return asker;
}

// The batch answer about backups of each kind: 1 once the user chose to
// restore within the current batch of opens.
int g_secBatchAnswer[2] = {0, 0};
// True while OnOpenSectionMaps runs through its files. That loop clears the answer itself, so no
// timer is needed to end the batch.
bool g_secInBatch[2] = {false, false};
// Keeps a single timer pending for each kind, however many files are restored before it fires.
bool g_secBatchEndScheduled[2] = {false, false};

// Index into the batch arrays: 1 for Integrated, 0 for everything else, Unset included.
int SecIndex(SecMapKind kind) { return kind == SecMapKind::Integrated ? 1 : 0; }

QString SecMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Ends a batch of opens that has no visible end, such as files opened one after another by path.
// The zero timer fires when control returns to the event loop, so opens made in one run of code
// share the answer and a later one asks again. Does nothing when there is no answer to forget.
void SecScheduleBatchEnd(CMainFrame& frame, int k)
{
    if (g_secBatchAnswer[k] == 0 || g_secBatchEndScheduled[k])
        return;
    g_secBatchEndScheduled[k] = true;
    // The timer is dropped if its context object dies first. The callback uses only the index and
    // the globals, so it does not depend on the frame being alive.
    QObject* context = QCoreApplication::instance() ? QCoreApplication::instance() : static_cast<QObject*>(&frame);
    QTimer::singleShot(0, context, [k] {
        g_secBatchEndScheduled[k] = false;
        g_secBatchAnswer[k] = 0;
    });
}

// Two paths name one file: the same file on disk when both exist, else
// equal ignoring case.
bool SecSamePath(const QString& a, const QString& b)
{
    // An empty path matches nothing, not even another empty one, so a window without a file is
    // never taken for the one sought.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Canonical paths resolve links and relative parts, so two spellings of one existing file
    // agree. If either file is missing only the text can be compared: D:/a/../b.zsec and D:/B.zsec
    // match after cleaning.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()).compare(QDir::cleanPath(fb.absoluteFilePath()),
                                                           Qt::CaseInsensitive) == 0;
}

// Looks only among windows of the given kind, hidden ones included; a file shown by a window of
// the other kind is not found here.
CChildFrameSec* SecFindWindow(const CMainFrame& frame, const QString& path, SecMapKind kind)
{
    for (CChildFrameSec* w : SectionWindows(frame, kind))
        if (SecSamePath(w->MapPath(), path))
            return w;
    return nullptr;
}

// The window the tree's menu acts on: the tree's selected window of the
// kind, else the active one of the kind.
CChildFrameSec* SecSelected(const CMainFrame& frame, SecMapKind kind)
{
    // A tree selection of the other kind does not end the search: the active window is tried next,
    // and null results only when that is not of the kind either.
    if (CWorkSpaceBar* bar = frame.WorkspaceBar())
        if (CChildFrameSec* w = CChildFrameSec::From(bar->Tree()->SelectedFrame()); w && w->Kind() == kind)
            return w;
    CChildFrameSec* w = CChildFrameSec::From(frame.ActiveChildFrame());
    return w && w->Kind() == kind ? w : nullptr;
}

// Hides a window as the tree's Hide does: out of the maximised or minimised
// state first, so that it comes back normal, then the hidden image.
void SecHideWindow(CChildFrameSec* w)
{
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w->hide();
    w->SetTreeImage(kTreeImageHidden);
}

// Takes over the document and gives it to the new window. The test for a view maker matters to the
// frame maker of the section template, which comes here without checking the makers; a null view
// is then passed on.
CChildFrameSec* SecMakeWindow(CMainFrame& frame, std::unique_ptr<ZrPageDocument> doc, SecMapKind kind)
{
    const auto& makers = SecMakers();
    ZrPageView* view = makers.view ? makers.view() : nullptr;
    return CChildFrameSec::Create(frame, std::move(doc), view, kind);
}

// Works in a fixed order: a window already showing the file, the backup, the load, the window. The
// result is true only for a new window, so activating an existing one counts as false and callers
// can count what they opened.
bool SecOpenFile(CMainFrame& frame, const QString& path, SecMapKind kind, int recoveryMode)
{
    if (path.isEmpty())
        return false;
    // Comes before the backup question, so a map already on screen is never replaced by its own
    // backup.
    if (CChildFrameSec* w = SecFindWindow(frame, path, kind)) {
        if (!frame.IsFrameVisible(w)) {
            w->showNormal();
            w->SetTreeImage(CChildFrameSec::TreeImageOf(kind));
        }
        frame.ActivateChildFrame(w);
        return false;
    }
    const auto& makers = SecMakers();
    if (!makers.document || !makers.view)
        return false;
    const int k = SecIndex(kind);
    // The backup of a map another program (or window) holds is that
    // session's live backup, not the remains of a crash.
    const bool heldElsewhere = ZrDocumentLock::IsHeldAnywhere(path);
    // With kSecRecoveryKeep neither branch sets restore, and the map is opened as it is with the
    // backup left in place.
    if (!heldElsewhere && QFileInfo::exists(ZrPageDocument::BackupPath(path))) {
        bool restore = recoveryMode == kSecRecoveryRestore;
        if (recoveryMode == kSecRecoveryAsk) {
            // A remembered Yes skips the question, but a No is not remembered. With three files
            // that have backups, Yes on the first restores the other two silently, while No on the
            // first makes the second ask again.
            restore = g_secBatchAnswer[k] == 1 ||
                      ZrMessageBox::AskYesNo(SecMsg("\r\n Database file was not closed properly last time. Do you "
                                                    "want to open the saved database?",
                                                    "\r\n 上次文件未正常关闭，是否打开保存的备份？"),
                                             CMainFrame::AppTitle(), &frame);
        }
        if (restore) {
            // The backup is renamed over the map in one step: there is
            // never a moment without either.
            QString error;
            if (!ZrPageDocument::RecoverFromBackup(path, &error)) {
                // A failed restore does not end the open: after the message the file at the path
                // is loaded as it stands.
                ZrMessageBox::Warning(error, CMainFrame::AppTitle(), &frame);
            } else if (recoveryMode == kSecRecoveryAsk) {
                // Remembered only after a restore that succeeded and was asked for; a restore
                // forced by the caller leaves the batch untouched. Outside the file loop a timer
                // has to end the batch.
                g_secBatchAnswer[k] = 1;
                if (!g_secInBatch[k])
                    SecScheduleBatchEnd(frame, k);
            }
        }
    }
    std::unique_ptr<ZrPageDocument> doc = makers.document();
    if (!doc)
        return false;
    if (!doc->OnOpenDocument(path)) {
        // The empty file has been reported by the document itself.
        const QString error = doc->LastError();
        if (!error.isEmpty() && QFileInfo(path).size() != 0)
            ZrMessageBox::Warning(
                SecMsg("Cannot open %1: %2", "无法打开 %1：%2").arg(QDir::toNativeSeparators(path), error),
                CMainFrame::AppTitle(), &frame);
        frame.EndProgress();
        return false;
    }
    return SecMakeWindow(frame, std::move(doc), kind) != nullptr;
}

// The questions about the target of a new map: false when the user or a
// program holding the file refuses it.
bool SecClearTarget(CMainFrame& frame, const QString& path, SecMapKind kind)
{
    const QString caption = SecMsg("New Section Map", "新建剖面图");
    const QString name = QFileInfo(path).fileName();
    if (CChildFrameSec* open = SecFindWindow(frame, path, kind); open && frame.IsFrameVisible(open)) {
        if (ZrMessageBox::Show(SecMsg("File %1 is already open, whether to overwrite it!", "文件%1已打开，是否覆盖！")
                                   .arg(name),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, &frame)
            != QMessageBox::Yes)
            return false;
        // If the window's map is not deleted, nothing new is made. Once the file is gone, the test
        // below finds nothing and the second overwrite question does not appear.
        if (!open->DeleteMapFile())
            return false;
    }
    if (QFileInfo::exists(path)) {
        if (ZrMessageBox::Show(SecMsg("The file already exists. Do you want to overwrite it?",
                                      "文件已存在，是否覆盖？"),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, &frame)
            != QMessageBox::Yes)
            return false;
        // The old file stays as it is until the new map is renamed over it;
        // a file another program holds is not written over at all.
        if (RefuseHeldTarget(path, caption, &frame))
            return false;
    }
    return true;
}

// The handlers look up their window each time they run instead of holding a pointer, so a window
// closed since registration cannot be reached. The last argument, where given, tells whether there
// is a window to act on.
void SecRegisterCommands(CMainFrame& f)
{
    f.RegisterCommand(kSecCmdSave, [&f] {
        if (CChildFrameSec* w = CChildFrameSec::From(f.ActiveChildFrame()))
            w->SaveMap();
    }, [&f] { return CChildFrameSec::From(f.ActiveChildFrame()) != nullptr; });
    f.RegisterCommand(kSecCmdClose, [&f] {
        if (CChildFrameSec* w = CChildFrameSec::From(f.ActiveChildFrame()))
            w->CloseMap();
    }, [&f] { return CChildFrameSec::From(f.ActiveChildFrame()) != nullptr; });
    f.RegisterCommand(kSecCmdOpenSection, [&f] { OnOpenSectionMaps(f, SecMapKind::Section); });
    f.RegisterCommand(kSecCmdOpenIntegrated, [&f] { OnOpenSectionMaps(f, SecMapKind::Integrated); });
    // Copied into the handlers below because this local ends with the function. The page set-up
    // and the creation start only once RunNewMapCommand hands over a path.
    const auto newMap = [&f](SecMapKind kind) {
        RunNewMapCommand(kind == SecMapKind::Integrated ? ZrNewMapKind::Integrated : ZrNewMapKind::Section,
                         f.ProjectDir(), &f, [&f, kind](const QString& path) { NewSectionMapWithPageSetup(f, path, kind); });
    };
    f.RegisterCommand(kSecCmdNewSection, [newMap] { newMap(SecMapKind::Section); });
    f.RegisterCommand(kSecCmdNewIntegrated, [newMap] { newMap(SecMapKind::Integrated); });

    for (const auto& [ids, kind] : {std::pair{kSectionTreeIds, SecMapKind::Section},
                                    std::pair{kIntegratedTreeIds, SecMapKind::Integrated}}) {
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const SecMapKind k = kind;
        const auto any = [&f, k] { return !SectionWindows(f, k).empty(); };
        // Evaluated afresh by the handler and by the enabling test, so both follow the current
        // tree selection.
        const auto selected = [&f, k] { return SecSelected(f, k); };
        const auto hasSelected = [selected] { return selected() != nullptr; };
        f.RegisterCommand(ids.newMap, [newMap, k] { newMap(k); });
        f.RegisterCommand(ids.open, [&f, k] { OnOpenSectionMaps(f, k); });
        f.RegisterCommand(ids.hideAll, [&f, k] { HideSectionFrames(f, k); }, any);
        f.RegisterCommand(ids.showAll, [&f, k] { ShowSectionFrames(f, k); }, any);
        f.RegisterCommand(ids.closeAll, [&f, k] { CloseSectionFrames(f, k); }, any);
        f.RegisterCommand(ids.deleteAll, [&f, k] { DeleteSectionFrames(f, k); }, any);
        f.RegisterCommand(ids.clone, [selected] {
            if (CChildFrameSec* w = selected())
                w->CloneMap();
        }, hasSelected);
        f.RegisterCommand(ids.hide, [&f, selected] {
            CChildFrameSec* w = selected();
            if (!w)
                return;
            // The successor is chosen before w is hidden, since hiding a window can itself change
            // which one is active. Without another visible window nothing is activated.
            ZrChildFrame* next = f.NextVisibleChildFrame(w);
            SecHideWindow(w);
            if (next && !next->isHidden()) {
                next->show();
                f.ActivateChildFrame(next);
            }
        }, hasSelected);
        f.RegisterCommand(ids.close, [selected] {
            if (CChildFrameSec* w = selected())
                w->CloseMap();
        }, hasSelected);
        f.RegisterCommand(ids.remove, [selected] {
            if (CChildFrameSec* w = selected())
                w->DeleteMapFile();
        }, hasSelected);
        f.RegisterCommand(ids.refresh, [selected] {
            if (CChildFrameSec* w = selected())
                if (ZrPageView* view = w->GetPageView())
                    view->RefreshView(true);
        }, hasSelected);
    }
}

void SecHookWorkspace(CMainFrame& f)
{
    if (!f.WorkspaceBar())
        return;
    // Only this type of host takes openers and renamers; with another host the tree is left
    // without them.
    auto* host = dynamic_cast<ZrFrameWorkspaceHost*>(f.WorkspaceBar()->Host());
    if (!host)
        return;
    // The tree's openers are keyed by root name, so a file under each root opens as that root's
    // kind, with the question about the backup.
    host->SetOpener(CChildFrameSec::RootName(SecMapKind::Section),
                    [&f](const QString& path) { return OpenSectionMapFile(f, path, kSecRecoveryAsk); });
    host->SetOpener(CChildFrameSec::RootName(SecMapKind::Integrated),
                    [&f](const QString& path) { return OpenIntegratedMapFile(f, path, kSecRecoveryAsk); });
    for (SecMapKind kind : {SecMapKind::Section, SecMapKind::Integrated}) {
        host->SetRenamer(CChildFrameSec::RootName(kind), [](ZrChildFrame* frame, const QString& name, QString& finalName) {
            CChildFrameSec* w = CChildFrameSec::From(frame);
            if (!w)
                return false;
            // RenameMap works on a copy because it may settle on another name; finalName is
            // written only once the renaming has succeeded.
            QString chosen = name;
            if (!w->RenameMap(chosen))
                return false;
            finalName = chosen;
            return true;
        });
    }
}

// Makes the section windows' commands, tree hooks and openers, once.
class ZrSectionWindowsInstaller : public QObject {
public:
    // The frame is the parent, so the installer lives and dies with it and the references captured
    // below stay valid for the installer's lifetime.
    explicit ZrSectionWindowsInstaller(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
    {
        // InstallSectionWindows finds an earlier installer by this name. The class has no
        // Q_OBJECT, so its type does not tell it from other child objects, and no other direct
        // child of the frame may use the name.
        setObjectName(QLatin1String(kSecWindowsObjectName));
        ZrDocTemplates::SetFrameMaker(ZrDocKind::Section, [](CMainFrame& main, std::unique_ptr<ZrDocument> document,
                                                             int frameKind) -> ZrChildFrame* {
            // The type is tested while the unique_ptr still owns the document, so one of another
            // type is destroyed on return. Ownership is released only after the cast has succeeded
            // and goes straight into the typed pointer.
            auto* doc = qobject_cast<ZrPageDocument*>(document.get());
            if (!doc)
                return nullptr;
            document.release();
            return SecMakeWindow(main, std::unique_ptr<ZrPageDocument>(doc),
                                 frameKind == int(SecMapKind::Integrated) ? SecMapKind::Integrated
                                                                          : SecMapKind::Section);
        });
        frame.SetDocumentOpener(kProjectSection, [&frame](const QString& path, int recovery) {
            return OpenSectionMapFile(frame, path, recovery);
        });
        frame.SetDocumentOpener(kProjectIntegrated, [&frame](const QString& path, int recovery) {
            return OpenIntegratedMapFile(frame, path, recovery);
        });
        SecRegisterCommands(frame);
        // The workspace bar may not exist yet when the installer is made, so every window
        // activation tries the hook again until there is a bar.
        connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            HookWorkspace();
            if (CChildFrameSec* w = CChildFrameSec::From(qobject_cast<ZrChildFrame*>(sub)))
                w->OnChildActivate();
        });
        HookWorkspace();
    }

    void HookWorkspace()
    {
        // Lets the hook run once, whether the constructor, an activation or a repeated install
        // gets here first after the bar exists.
        if (m_hooked || !m_frame->WorkspaceBar())
            return;
        m_hooked = true;
        SecHookWorkspace(*m_frame);
    }

private:
    CMainFrame* m_frame;
    bool m_hooked = false;
};

} // namespace

// The makers are read at each open or creation, so a replacement affects later windows and leaves
// existing ones alone.
void SetSectionWindowMakers(SectionWindowMakers makers) { SecMakers() = std::move(makers); }

void SetSectionPageSetupAsker(SectionPageSetupAsker asker) { SecPageSetupAsker() = std::move(asker); }

void InstallSectionWindows(CMainFrame& frame)
{
    // A second call for the same frame only retries the workspace hook; commands, openers and the
    // activation connection are not made twice.
    auto* existing = frame.findChild<ZrSectionWindowsInstaller*>(QLatin1String(kSecWindowsObjectName),
                                                                  Qt::FindDirectChildrenOnly);
    if (existing) {
        existing->HookWorkspace();
        return;
    }
    new ZrSectionWindowsInstaller(frame);
    // ---- section layer pane ----
    InstallSectionLayerPane(frame);
    // ---- end of section layer pane ----
    // Section layers that read their points again at a rebuild find their
    // database among the main window's open ones.
    zr::section::SetOpenDatabaseLookup([main = QPointer<CMainFrame>(&frame)](const QString& path) {
        // The lookup is global and can outlive the frame. The QPointer turns null when the frame
        // is destroyed, and the lookup then finds no database.
        return main ? main->GetDatabaseByName(path) : nullptr;
    });
    // The section page's linked cursor into plan views reads the same databases.
    zr::model::ZrSecBasemap::SetDatabaseLookup(
        [](const QString& path) { return zr::section::FindOpenDatabase(path); });
}

// Returns a snapshot in the frame's window order. The pointers are plain, so callers that close or
// delete windows wrap them in QPointer first.
std::vector<CChildFrameSec*> SectionWindows(const CMainFrame& frame, SecMapKind kind)
{
    std::vector<CChildFrameSec*> out;
    for (ZrChildFrame* f : frame.ChildFramesInZOrder())
        if (CChildFrameSec* w = CChildFrameSec::From(f); w && (kind == SecMapKind::Unset || w->Kind() == kind))
            out.push_back(w);
    return out;
}

bool OpenSectionMapFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    return SecOpenFile(frame, path, SecMapKind::Section, recoveryMode);
}

bool OpenIntegratedMapFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    return SecOpenFile(frame, path, SecMapKind::Integrated, recoveryMode);
}

int OnOpenSectionMaps(CMainFrame& frame, SecMapKind kind)
{
    const bool integrated = kind == SecMapKind::Integrated;
    const QStringList paths = ZrFilePicker::GetOpenFileNames(
        integrated ? SecMsg("Open Integrated Map", "打开综合图") : SecMsg("Open Section Map", "打开剖面图"),
        frame.ProjectDir(),
        integrated ? QStringLiteral("Integrated Map (*.zmap)") : QStringLiteral("Section (*.zsec)"), nullptr);
    const int k = SecIndex(kind);
    int opened = 0;
    // Keeps SecOpenFile from scheduling a timer; one firing while a message is on screen could
    // otherwise forget the answer in mid-batch.
    g_secInBatch[k] = true;
    // Counts new windows only: of three chosen files with one already shown, the result is 2.
    for (const QString& path : paths)
        if (SecOpenFile(frame, path, integrated ? SecMapKind::Integrated : SecMapKind::Section, kSecRecoveryAsk))
            ++opened;
    g_secInBatch[k] = false;
    // The next Open command asks about backups again, even if it follows at once.
    g_secBatchAnswer[k] = 0;
    frame.update();
    return opened;
}

bool CloseSectionFrames(CMainFrame& frame, SecMapKind kind)
{
    // Closing may destroy windows, also ones later in the list, so each entry is a QPointer and is
    // tested before use.
    std::vector<QPointer<CChildFrameSec>> windows;
    for (CChildFrameSec* w : SectionWindows(frame, kind))
        windows.emplace_back(w);
    // Windows closed before the refusal stay closed: if the second of three refuses, the first is
    // gone and the third is not asked.
    for (const auto& w : windows)
        if (w && !w->CloseMap())
            return false;
    return true;
}

bool DeleteSectionFrames(CMainFrame& frame, SecMapKind kind)
{
    std::vector<QPointer<CChildFrameSec>> windows;
    for (CChildFrameSec* w : SectionWindows(frame, kind))
        windows.emplace_back(w);
    // Unlike closing, deletion goes on after a refusal: if the second of three stays, the first
    // and third are still deleted and the result is false.
    bool all = true;
    for (const auto& w : windows)
        if (w && !w->DeleteMapFile())
            all = false;
    return all;
}

// Works on a guarded copy of the list, because hiding changes the active window and so runs
// activation handlers between steps. No successor is activated here, unlike the tree's Hide for a
// single window.
void HideSectionFrames(CMainFrame& frame, SecMapKind kind)
{
    std::vector<QPointer<CChildFrameSec>> windows;
    for (CChildFrameSec* w : SectionWindows(frame, kind))
        windows.emplace_back(w);
    for (const auto& w : windows)
        if (w)
            SecHideWindow(w);
}

// Pass Section or Integrated, not Unset: the tree image is derived from the argument, not from
// each window's own kind.
void ShowSectionFrames(CMainFrame& frame, SecMapKind kind)
{
    for (CChildFrameSec* w : SectionWindows(frame, kind)) {
        w->showNormal();
        w->SetTreeImage(CChildFrameSec::TreeImageOf(kind));
    }
}

namespace {

// Both callers have already checked the makers and cleared the target, so neither is tested again.
// On every early return the unique_ptr destroys the unfinished document.
ZrPageDocument* SecCreate(CMainFrame& frame, const QString& path, SecMapKind kind, NewSectionPage page)
{
    const auto& makers = SecMakers();
    const QString caption = SecMsg("New Section Map", "新建剖面图");
    const QString name = QFileInfo(path).fileName();
    std::unique_ptr<ZrPageDocument> doc = makers.document();
    if (!doc || !doc->OnNewDocument())
        return nullptr;
    if (page.rootViewName.isEmpty())
        page.rootViewName = name;
    if (!makers.newPage(*doc, path, page))
        return nullptr;
    doc->SetPathName(path);
    doc->SetModifiedFlag(true);
    // The save comes before the window, so a map whose file could not be written is reported and
    // never shown.
    if (!doc->OnSaveDocument(path)) {
        ZrMessageBox::Warning(SecMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                                  .arg(QDir::toNativeSeparators(path), doc->LastError()),
                              caption, &frame);
        return nullptr;
    }
    // Taken before the move empties doc. The window side owns the document from then on, so the
    // caller gets a plain pointer it must not delete, and null if no window was made.
    ZrPageDocument* made = doc.get();
    return SecMakeWindow(frame, std::move(doc), kind) ? made : nullptr;
}

} // namespace

ZrPageDocument* CreateSectionMap(CMainFrame& frame, const QString& path, SecMapKind kind, NewSectionPage page)
{
    const auto& makers = SecMakers();
    // Checked before any question, so the user is not asked to give up an existing map when a new
    // one could not be made anyway.
    if (path.isEmpty() || !makers.document || !makers.view || !makers.newPage)
        return nullptr;
    if (!SecClearTarget(frame, path, kind))
        return nullptr;
    return SecCreate(frame, path, kind, std::move(page));
}

ZrPageDocument* NewSectionMapWithPageSetup(CMainFrame& frame, const QString& path, SecMapKind kind)
{
    const auto& ask = SecPageSetupAsker();
    const auto& makers = SecMakers();
    if (path.isEmpty() || !ask || !makers.document || !makers.view || !makers.newPage)
        return nullptr;
    // The file questions come before the page: a refused file asks nothing more.
    if (!SecClearTarget(frame, path, kind))
        return nullptr;
    // An empty result means cancelled. The call below goes to SecCreate and not to
    // CreateSectionMap, which would ask the file questions a second time.
    std::optional<NewSectionPage> page = ask(frame);
    if (!page)
        return nullptr;
    if (page->rootViewName.isEmpty())
        page->rootViewName = QFileInfo(path).fileName();
    return SecCreate(frame, path, kind, *page);
}

ZrPageDocument* NewSectionMap(CMainFrame& frame)
{
    const QString path = ZrFilePicker::GetSaveFileName(SecMsg("New Section Map", "新建剖面图"), frame.ProjectDir(),
                                                       QStringLiteral("Section (*.zsec)"), &frame);
    if (path.isEmpty())
        return nullptr;
    QString chosen = path;
    // Only a name without a suffix is extended: well3 becomes well3.zsec, while a name that
    // already has one is kept. The root view below gets the name with its suffix.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".zsec");
    NewSectionPage page;
    page.rootViewName = QFileInfo(chosen).fileName();
    return CreateSectionMap(frame, chosen, SecMapKind::Section, page);
}

} // namespace zr
