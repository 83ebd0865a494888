/*
 * Ties the 3-D map windows into the main frame. Install3DWindows registers layer kinds, dialog
 * runners and property pages, then makes one installer object that adds the commands, the document
 * opener, the layer pane and the hooks, and follows window activation from then on. Creating and
 * opening a map both go through CChildFrame3D::Create; opening then also applies the loaded view
 * state, builds the layers and clears the modified flag. Layer commands pass through Require3DMap,
 * which first sees to it that a map window is shown and then acts on the first visible one.
 * Hiding, closing, deleting and renaming go to shared file-window functions, with k3DKind
 * describing the 3-D windows.
 */
#include "scene3d/frame/Zr3DWindows.h"

#include <QDockWidget>
#include <QFile>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardItemModel>

#include <memory>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/frame/ZrFileWindowKinds.h"
#include "platform/ui/ZrDocument.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DContourQuick.h"
#include "scene3d/dialogs/CDlg3DLegend.h"
#include "scene3d/dialogs/CDlg3DLoadStrataSurface.h"
#include "scene3d/dialogs/CDlg3DNorthArrow.h"
#include "scene3d/dialogs/CDlg3DSurface.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/CDlgNew3DLayers.h"
#include "scene3d/frame/CDlgNew3DView.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/panes/C3DLayersManager.h"
#include "scene3d/panes/CDlg3DDisplaySettings.h"
#include "scene3d/panes/CDlgDock3DDisplay.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/panes/CDockLayer.h"
#include "scene3d/view/C3DView.h"

namespace zr::scene3d {

namespace {

// The name under which Install3DWindows finds an installer already attached to the frame.
const char* const k3DWindowsObjectName = "Zr3DWindows";

// The workspace tree's "3D Map" entries.
constexpr int kTree3DNew = 10500;
constexpr int kTree3DOpen = 10501;
constexpr int kTree3DHideAll = 10502;
constexpr int kTree3DShowAll = 10503;
constexpr int kTree3DCloseAll = 10504;
constexpr int kTree3DDeleteAll = 10505;
constexpr int kTree3DClone = 10506;
constexpr int kTree3DHide = 10507;
constexpr int kTree3DClose = 10509;
constexpr int kTree3DDelete = 10510;

constexpr int kCmd3DSurfaceDialog = 33058;
constexpr int kCmd3DContourDialog = 33060;

// The 3-D layer commands the menus route to a 3-D map.
constexpr int kRouted3DCommands[] = {33058, 33443, 33060, 33059, 33644, 33392, 33578, 33350, 33412, 33535, 33374,
                                     33441, 33442, 33390, 33373, 33375, 33686, 33410, 33663, 33465, 33483, 33486};

QString WinMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Open3DMapFile hands its recovery mode straight on to the shared backup offer, so the two sets of
// values have to agree; a change on one side alone stops the build.
static_assert(k3DRecoveryAsk == kFileRecoveryAsk && k3DRecoveryKeep == kFileRecoveryKeep &&
              k3DRecoveryRestore == kFileRecoveryRestore);

// The 3-D windows: a hidden one lets go of its activation first.
constexpr ZrFileWindowKindOf<CChildFrame3D> k3DKind(
    kTreeImage3D, [](ZrFileFrame* w) { static_cast<CChildFrame3D*>(w)->OnChildDeactivate(); }, &gridplace::SameFile);

// The backup offers of the 3-D maps' opens.
ZrBackupOffer& Backups3D()
{
    // One object serves all opens, so that a batch begun in OnOpen3DMaps is the one Open3DMapFile
    // makes its offers in.
    static ZrBackupOffer offer;
    return offer;
}

// Stops the spin of the first visible 3-D window before a question.
void StopFirstAnimation(const CMainFrame& frame)
{
    if (C3DView* view = FindActive3DView(frame))
        view->StopAnimation();
}

// Builds every layer of a newly opened map inside a context scope, naming
// each one that fails.
void BuildOpenedLayers(CMainFrame& frame, Zr3DBase& scene)
{
    // Has to live until the loop is over, as the scope is what keeps the scene's context current
    // for the builds.
    Gl3DContextScope scope = scene.MakeCurrent();
    for (int i = 0; i < scene.GetLayerCount(); ++i) {
        C3DLayer* layer = scene.GetLayer(i);
        // A failure is reported and the loop goes on, so one bad layer does not keep the rest from
        // being built. The failed layer stays in the scene.
        if (layer && !layer->Build())
            ZrMessageBox::Show(WinMsg("Failed to open 3D layer %1!", "打开三维图层%1失败！").arg(layer->GetName()),
                               QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, &frame);
    }
}

void Register3DCommands(CMainFrame& f)
{
    // The lambdas here hold the frame by reference, which works because they are registered with
    // that same frame.
    const auto withProject = [&f] { return f.IsProjectOpen(); };
    f.RegisterCommand(kCmdNew3DMap, [&f] { New3DMap(f); }, withProject);
    f.RegisterCommand(kCmdOpen3DMap, [&f] { OnOpen3DMaps(f); }, withProject);
    // A layer command is offered when its dialog exists and a 3-D map can
    // be reached: one is open, or a project to open one from. The others
    // stay listed as not built yet.
    for (const int id : kRouted3DCommands) {
        // Asked at registration, so the runners must be set by then; Install3DWindows therefore
        // sets those for 33058, 33060, 33410, 33663 and others before it makes the installer. A
        // number skipped here is not registered later.
        if (!C3DDoc::HasLayerDialog(id))
            continue;
        f.RegisterCommand(id, [&f, id] { Require3DMap(f, id); }, [&f, id] {
            if (!C3DDoc::HasLayerDialog(id))
                return false;
            // The map the command would act on decides (3D Voxel Relief
            // needs a voxel layer in it).
            const std::vector<CChildFrame3D*> shown = Windows3D(f, true);
            if (!shown.empty()) {
                // Require3DMap takes the first visible window too, so the enabled state is worked
                // out from the map the command would run on.
                const C3DDoc* doc = shown.front()->Get3DDoc();
                return doc && doc->GetScene() && C3DDoc::CanRunLayerDialog(id, *doc->GetScene());
            }
            // Reached only when no map window is visible; Require3DMap then has to bring one up
            // through Ensure3DFrame.
            return f.IsProjectOpen() || !Windows3D(f).empty();
        });
    }

    // The numbers in braces are matched by position, not by name, so their order must stay as it
    // is: swapping two would tie a menu entry to the other's action.
    RegisterFileTreeCommands(f, k3DKind,
                             {kTree3DNew, kTree3DOpen, kTree3DHideAll, kTree3DShowAll, kTree3DCloseAll,
                              kTree3DDeleteAll, kTree3DClone, kTree3DHide, kTree3DClose, kTree3DDelete},
                             [&f] { New3DMap(f); }, [&f] { OnOpen3DMaps(f); });
}

// Makes the 3-D windows' commands, tree hooks, opener and layer tree, once.
class Zr3DWindowsInstaller : public QObject {
public:
    explicit Zr3DWindowsInstaller(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
    {
        setObjectName(QLatin1String(k3DWindowsObjectName));
        // The shell makes 3-D map windows through the 3-D template.
        SetFileFrameMaker<C3DDoc, CChildFrame3D>(ZrDocKind::Scene3D);
        // The 3-D layer pane shows this tree (the pane's view comes with it).
        m_tree = new QStandardItemModel(this);
        // One model serves all maps: the document of an activated window attaches itself to it
        // from OnChildActivate.
        C3DDoc::SetLayerTreeModel(m_tree);
        frame.SetPaneContents(kLayer3DPane, [this](QDockWidget* pane) {
            auto* manager = new C3DLayersManager(pane);
            manager->SetModel(m_tree);
            manager->SetContextSource([main = QPointer<CMainFrame>(m_frame)] {
                return main ? ActivePaneContext(*main) : C3DPaneContext();
            });
            // Stays null until this function has run and turns null again when the pane deletes
            // the manager, so the activation code below tests it first.
            m_manager = manager;
            return manager;
        });
        // A layer the scene deletes leaves every properties dialog showing it.
        Zr3DBase::SetLayerGoingHook([main = QPointer<CMainFrame>(&frame)](C3DLayer* layer) {
            if (!main)
                return;
            // Hidden windows are searched as well, since their dialogs still exist and could go on
            // pointing to the deleted layer.
            for (CChildFrame3D* w : Windows3D(*main, false))
                if (CDockLayer* pane = w->PropertiesPane(); pane && pane->ShownLayer() == layer)
                    pane->LayerDialog()->ShowLayer(nullptr);
        });
        // The hooks set on classes rather than on the frame can outlast it, so they hold it
        // through a QPointer and answer with an empty value once it is gone.
        CDlgNew3DLayers::SetSettingsPathSource([main = QPointer<CMainFrame>(&frame)] {
            return main ? main->Get3DSettingsIniPath() : QString();
        });
        frame.SetDocumentOpener(kProjectScene3D, [&frame](const QString& path, int recovery) {
            return Open3DMapFile(frame, path, recovery);
        });
        // The view's "Layer Management" shows and hides the 3-D layer pane.
        C3DView::SetLayerPaneHooks(
            [main = QPointer<CMainFrame>(&frame)] {
                QDockWidget* pane = main ? main->Pane(kLayer3DPane) : nullptr;
                return pane && !pane->isHidden();
            },
            [main = QPointer<CMainFrame>(&frame)] {
                if (QDockWidget* pane = main ? main->Pane(kLayer3DPane) : nullptr) {
                    pane->setVisible(pane->isHidden());
                    // A pane just shown may share its place with other docked panes, so it is
                    // brought to the front of them.
                    if (!pane->isHidden())
                        pane->raise();
                }
            });
        Register3DCommands(frame);
        connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // Tried again at each activation, because the attempt in the constructor may not
            // succeed; once it has, the call returns at once.
            HookWorkspace();
            CChildFrame3D* now = CChildFrame3D::From(qobject_cast<ZrChildFrame*>(sub));
            // `now` is null when no sub-window is active or when the new one is not a 3-D map, and
            // the last 3-D window is then told to stop as well. Comparing with `now` keeps a
            // repeated signal for the same window from stopping its own animation.
            if (m_active && m_active != now)
                m_active->OnChildDeactivate();
            m_active = now;
            if (now)
                now->OnChildActivate();
            // Comes after the new window has attached its layer tree, so that the pane's actions
            // are judged by the map now shown.
            if (m_manager)
                m_manager->UpdateActions();
        });
        HookWorkspace();
    }
    ~Zr3DWindowsInstaller() override
    {
        // The tree is a child of this object and is deleted right after this body, so the shared
        // pointer must not keep it. The comparison leaves alone a model that was set by someone
        // else in the meantime.
        if (C3DDoc::LayerTreeModel() == m_tree)
            C3DDoc::SetLayerTreeModel(nullptr);
    }

    void HookWorkspace()
    {
        if (m_hooked)
            return;
        CMainFrame* f = m_frame;
        // The result is remembered, so a category that was hooked once is not hooked a second
        // time, while a failed try can be repeated by the next activation or the next
        // Install3DWindows call.
        m_hooked = HookFileTreeCategory(
            *f, QStringLiteral("3D Map"), [f](const QString& path) { return Open3DMapFile(*f, path, k3DRecoveryAsk); },
            [](ZrChildFrame* frame, const QString& name, QString& finalName) {
                return Rename3DMap(CChildFrame3D::From(frame), name, finalName);
            });
    }

private:
    CMainFrame* m_frame;
    QStandardItemModel* m_tree = nullptr;
    // The 3-D window activated last; null while a window of another kind is active, and also after
    // the window has been deleted.
    QPointer<CChildFrame3D> m_active;
    QPointer<C3DLayersManager> m_manager;
    bool m_hooked = false;
};

} // namespace

void Install3DWindows(CMainFrame& frame)
{
    auto* existing =
        frame.findChild<Zr3DWindowsInstaller*>(QLatin1String(k3DWindowsObjectName), Qt::FindDirectChildrenOnly);
    // A second call for the same frame only retries the workspace hook, so commands, runners and
    // signal connections are not set up twice.
    if (existing) {
        existing->HookWorkspace();
        return;
    }
    // The layer kinds a map may hold, before any map is read.
    RegisterBuiltin3DLayers();
    drillholes::RegisterDrillHole3DLayers();
    // The layer dialogs that exist; the other layer commands stay disabled.
    C3DDoc::SetLayerDialogRunner(kCmd3DSurfaceDialog, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DSurfaceDialog(parent, scene, nullptr);
    });
    C3DDoc::SetLayerDialogRunner(kCmd3DContourDialog, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DContourDialog(parent, scene);
    });
    C3DView::SetDisplaySettingsRunner([](C3DView& view) { return Run3DDisplaySettings(view, view.window()); });
    C3DDoc::SetLayerDialogRunner(33666, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DLoadStrataSurfaceDialog(parent, scene);
    });
    // The legend and north arrow dialogs need the view besides the scene, so they use the kind of
    // runner that is given both.
    C3DDoc::SetViewLayerDialogRunner(33410, [](Zr3DBase& scene, C3DView* view, QWidget* parent) {
        return Run3DLegendDialog(parent, scene, view, nullptr);
    });
    C3DDoc::SetViewLayerDialogRunner(33663, [](Zr3DBase& scene, C3DView* view, QWidget* parent) {
        return Run3DNorthArrowDialog(parent, scene, view, nullptr);
    });
    RegisterBuiltin3DLayerProperties();
    RegisterOverlay3DLayerProperties();
    // The frame is its parent and deletes it, so the pointer need not be kept. It comes last
    // because its constructor asks which layer dialogs exist.
    new Zr3DWindowsInstaller(frame);
}

std::vector<CChildFrame3D*> Windows3D(const CMainFrame& frame, bool visibleOnly)
{
    return k3DKind.Windows(frame, visibleOnly);
}

CChildFrame3D* Find3DWindowByPath(const CMainFrame& frame, const QString& path, bool visibleOnly)
{
    return k3DKind.FindByPath(frame, path, visibleOnly);
}

C3DView* FindActive3DView(const CMainFrame& frame)
{
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    // Null when no 3-D window is visible, which callers have to test for; a hidden map is not used
    // in its place.
    return shown.empty() ? nullptr : shown.front()->Get3DView();
}

void ApplyLoaded3DViewState(const CMainFrame& frame)
{
    // The panel takes the loaded values as they are: it shows them without
    // writing a rounded light back into the view.
    if (C3DView* view = FindActive3DView(frame)) {
        view->SetViewState(LoadedViewState());
        view->SyncDisplayPanel();
    }
}

C3DPaneContext ActivePaneContext(const CMainFrame& frame)
{
    C3DPaneContext ctx;
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    CChildFrame3D* window = shown.empty() ? nullptr : shown.front();
    C3DDoc* doc = window ? window->Get3DDoc() : nullptr;
    // Without a visible map the context goes back with its defaults, and that is how the pane
    // learns that there is nothing to act on.
    if (!doc)
        return ctx;
    ctx.owner = doc;
    ctx.view = window->Get3DView();
    ctx.properties = window->PropertiesPane() ? window->PropertiesPane()->LayerDialog() : nullptr;
    // The pane may call this after the map has been closed; the QPointer is null by then and the
    // answer is false.
    ctx.createLayer = [d = QPointer<C3DDoc>(doc)] { return d && d->OnCreateLayer(); };
    return ctx;
}

bool New3DMap(CMainFrame& frame)
{
    StopFirstAnimation(frame);
    // The record of the name goes to the open project's file.
    const QString projectFile = frame.ProjectDir().isEmpty() || frame.ProjectName().isEmpty()
                                    ? QString()
                                    : WithTrailingSlash(frame.ProjectDir()) + frame.ProjectName();
    // The project file path is empty when the folder or the name of the project is missing. The
    // dialog then neither reads nor writes a record, but still asks for a name.
    CDlgNew3DView dialog(frame.ProjectDir(), projectFile, &frame);
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return false;
    return Create3DMap(frame, dialog.GetMapPath()) != nullptr;
}

// Puts a new map together in memory, gives it a window and only then writes its file. The optional
// first layer is moved into the scene before the window exists, so the window starts out with it.
// Null comes back for an empty path, a refused replacement or a document that cannot be set up.
CChildFrame3D* Create3DMap(CMainFrame& frame, const QString& path, std::unique_ptr<C3DLayer> firstLayer)
{
    if (path.isEmpty())
        return nullptr;
    const QString caption = WinMsg("New 3D Map", "新建三维地图");
    // An open window of the map goes without saving, its file stays until
    // the new map is renamed over it.
    if (!ClearNewFileTarget(frame, k3DKind, path,
                            WinMsg("3D map %1 already exists, do you want to replace it?", "三维地图%1已存在，是否替换？"),
                            caption, WinMsg("%1 already exists, do you want to replace it?", "%1已存在，是否替换？"),
                            caption))
        return nullptr;
    auto doc = std::make_unique<C3DDoc>();
    if (!doc->OnNewDocument())
        return nullptr;
    doc->SetScene(std::make_unique<Zr3DBase>());
    if (firstLayer)
        doc->GetScene()->AddLayer(std::move(firstLayer));
    // Must be set before Create, which takes the window's name and the file to lock from it.
    doc->SetPathName(path);
    // Until the save below, the map exists in memory alone, so it counts as modified from the
    // start.
    doc->SetModifiedFlag(true);
    // A backup of an earlier map of the name is not this map's.
    QFile::remove(BackupPath(path));
    CChildFrame3D* window = CChildFrame3D::Create(frame, std::move(doc));
    if (!window)
        return nullptr;
    // The result is not passed on: a non-null return tells the caller that there is a window, not
    // that the file was written.
    SaveNewFileWindow(window, path);
    return window;
}

bool Open3DMapFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    if (path.isEmpty())
        return false;
    // A map that already has a window is brought forward and not loaded again. False therefore
    // means "nothing newly opened", which covers this case as well as a failed load.
    if (BringFileWindowForward(frame, k3DKind, path))
        return false;
    // Has to come before the load, so that a backup the user accepts is what OnOpenDocument reads.
    Backups3D().Offer(frame, path, recoveryMode,
                      WinMsg("\r\n Database file was not closed properly last time. Do you "
                             "want to open the saved database?",
                             "\r\n 上次文件未正常关闭，是否打开保存的备份？"));
    auto doc = std::make_unique<C3DDoc>();
    // No window has been made yet, so a failed load leaves nothing to undo; the document is
    // deleted on return.
    if (!doc->OnOpenDocument(path)) {
        ReportFailedOpen(frame, path, doc->LastError(), WinMsg("Cannot open %1: %2", "无法打开 %1：%2"));
        return false;
    }
    // Kept because `doc` is empty after the move, while the scene and the modified flag are still
    // needed below.
    C3DDoc* d = doc.get();
    CChildFrame3D* window = CChildFrame3D::Create(frame, std::move(doc));
    if (!window)
        return false;
    if (C3DView* view = window->Get3DView())
        view->SetViewState(LoadedViewState());
    if (Zr3DBase* scene = d->GetScene())
        BuildOpenedLayers(frame, *scene);
    // Waits for the builds above, so that the view is fitted to the finished layers.
    if (C3DView* view = window->Get3DView())
        view->FitAndRedraw();
    // Building is not a change of the map.
    d->SetModifiedFlag(false);
    return true;
}

int OnOpen3DMaps(CMainFrame& frame)
{
    StopFirstAnimation(frame);
    const QStringList paths = ZrFilePicker::GetOpenFileNames(WinMsg("Open 3D Map", "打开三维地图"), frame.ProjectDir(),
                                                             WinMsg("3D Map (*.zr3d)", "三维地图 (*.zr3d)"), &frame);
    int opened = 0;
    // Begin and end enclose the whole loop, so that the backup offers for files chosen together
    // belong to one batch; PromptOpen3DMap does the same for its single file.
    Backups3D().BeginBatch();
    for (const QString& path : paths)
        if (Open3DMapFile(frame, path, k3DRecoveryAsk))
            ++opened;
    Backups3D().EndBatch();
    // Counts only maps that were newly opened: of three chosen files, with one already in a window
    // and one unreadable, the result is 1.
    return opened;
}

bool PromptOpen3DMap(CMainFrame& frame)
{
    StopFirstAnimation(frame);
    const QString path = ZrFilePicker::GetOpenFileName(WinMsg("Open 3D Map", "打开三维地图"), frame.ProjectDir(),
                                                       WinMsg("3D Map (*.zr3d)", "三维地图 (*.zr3d)"), &frame);
    if (path.isEmpty())
        return false;
    Backups3D().BeginBatch();
    const bool opened = Open3DMapFile(frame, path, k3DRecoveryAsk);
    Backups3D().EndBatch();
    return opened;
}

// Tries the least disturbing way first: a 3-D window that is active and visible is kept, otherwise
// the first visible one is activated, and only when there is none is the user asked for a file.
// False means that no 3-D window could be brought up.
bool Ensure3DFrame(CMainFrame& frame)
{
    if (CChildFrame3D* active = CChildFrame3D::From(frame.ActiveChildFrame()); active && frame.IsFrameVisible(active))
        return true;
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    if (!shown.empty()) {
        frame.ActivateChildFrame(shown.front());
        return true;
    }
    if (!PromptOpen3DMap(frame))
        return false;
    return CChildFrame3D::From(frame.ActiveChildFrame()) != nullptr;
}

bool Require3DMap(CMainFrame& frame, int commandId)
{
    // The dialog is tested first, so that the user is not asked to open a map for a command that
    // could not run anyway.
    if (!C3DDoc::HasLayerDialog(commandId) || !Ensure3DFrame(frame))
        return false;
    // Asked only now, because Ensure3DFrame may just have opened the window.
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    if (shown.empty())
        return false;
    CChildFrame3D* window = shown.front();
    // Activated before the command runs, so that the layer tree and the status panes already
    // belong to the map the dialog changes.
    frame.ActivateChildFrame(window);
    C3DDoc* doc = window->Get3DDoc();
    return doc && doc->RunLayerCommand(commandId);
}

// The five functions from here to ShowAll3DMaps add nothing but k3DKind; what happens to the
// windows and files is decided in the shared file-window code, so a change there reaches the 3-D
// maps too.
bool CloseAll3DMaps(CMainFrame& frame) { return CloseAllFileWindows(frame, k3DKind); }

bool DeleteAll3DMapFiles(CMainFrame& frame) { return DeleteAllFileWindows(frame, k3DKind); }

void Hide3DMap(CMainFrame& frame, CChildFrame3D* window) { HideFileWindow(frame, k3DKind, window); }

void HideAll3DMaps(CMainFrame& frame) { HideAllFileWindows(frame, k3DKind); }

void ShowAll3DMaps(CMainFrame& frame) { ShowAllFileWindows(frame, k3DKind); }

bool Rename3DMap(CChildFrame3D* window, const QString& typed, QString& finalName)
{
    // The shared routine gets the typed text, the map extension and the window's own RenameMap as
    // the step that does the renaming; `finalName` is how the caller learns the resulting name.
    return RenameFileWindow(window, typed, QStringLiteral(".zr3d"), finalName,
                            [window](QString& name) { return window->RenameMap(name); });
}

} // namespace zr::scene3d
