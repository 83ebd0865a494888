/*
 * Joins the geological-model documents and windows to the main frame. One installer object per
 * frame registers the commands, the project opener, the pane contents and the tree hooks, and
 * these lead to the free functions further down. Creating runs from the dialog to a filled
 * document, then a window, then the first save; opening runs from a path through the backup offer
 * to a loaded document and its window. In both, the document is complete before its ownership
 * passes to the window. The dialog slot, the backup offers and the document class's static tree,
 * listener and settings opener are shared by the whole process.
 */
#include "geomodel/GeoModelWindows.h"

#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardItemModel>

#include <memory>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/panes/CGeoModelManager.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/frame/ZrFileWindowKinds.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::geomodel {

namespace {

const char* const kGeoWindowsObjectName = "ZrGeoModelWindows";
// Used as it stands as the category key, whatever the language, unlike the titles that go through
// GeoWinMsg.
const char* const kGeoCategory = "Implicit 3D Model";

// The workspace tree's "Implicit 3D Model" entries.
constexpr int kTreeGeoNew = 10600;
constexpr int kTreeGeoOpen = 10601;
constexpr int kTreeGeoHideAll = 10602;
constexpr int kTreeGeoShowAll = 10603;
constexpr int kTreeGeoCloseAll = 10604;
constexpr int kTreeGeoDeleteAll = 10605;
constexpr int kTreeGeoDuplicate = 10606;
constexpr int kTreeGeoHide = 10607;
// The ids skip 10608 here, so a value cannot be found by counting on from the entry before.
constexpr int kTreeGeoClose = 10609;
constexpr int kTreeGeoDelete = 10610;

// Picks the text at each call, so it follows the language in force at that moment. Both literals
// are read as UTF-8, and a placeholder such as %1 has to stand in both.
QString GeoWinMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// A function-local static is built on first use, so the slot can be set at any time without
// depending on the start-up order of other statics. An empty function stands for the built-in
// dialog.
GeoModelNewFileDialog& GeoNewFileDialogSlot()
{
    static GeoModelNewFileDialog dialog;
    return dialog;
}

// Recovery modes are handed on as plain ints without conversion, so the build stops if the two
// sets of values drift apart.
static_assert(kGeoRecoveryAsk == kFileRecoveryAsk && kGeoRecoveryKeep == kFileRecoveryKeep &&
              kGeoRecoveryRestore == kFileRecoveryRestore);

// The model windows: a hidden one closes its display settings first.
constexpr ZrFileWindowKindOf<CChildFrameGeoModel> kGeoKind(
    kTreeImageGeoModel, [](ZrFileFrame* w) { w->CloseDisplaySettingsDialog(); }, &gridplace::SameFile);

// The backup offers of the models' opens.
ZrBackupOffer& GeoBackups()
{
    // One object for the process: the batch begun in OnOpenGeoModel and the offer made in
    // OpenGeoModelFile must meet in the same state.
    static ZrBackupOffer offer;
    return offer;
}

void GeoRegisterCommands(CMainFrame& f)
{
    // Tested anew whenever the command state is asked for, so New and Open follow the project as
    // it opens and closes.
    const auto withProject = [&f] { return f.IsProjectOpen(); };
    f.RegisterCommand(kCmdNewGeoModel, [&f] { NewGeoModel(f); }, withProject);
    f.RegisterCommand(kCmdOpenGeoModel, [&f] { OnOpenGeoModel(f); }, withProject);
    // Models close from the project tree; the menu item stays disabled.
    f.RegisterCommand(kCmdCloseGeoModel, [] {}, [] { return false; });

    // The ids are matched by position, so their order must be kept.
    RegisterFileTreeCommands(f, kGeoKind,
                             {kTreeGeoNew, kTreeGeoOpen, kTreeGeoHideAll, kTreeGeoShowAll, kTreeGeoCloseAll,
                              kTreeGeoDeleteAll, kTreeGeoDuplicate, kTreeGeoHide, kTreeGeoClose, kTreeGeoDelete},
                             [&f] { NewGeoModel(f); }, [&f] { OnOpenGeoModel(f); });
}

// Makes the model windows' commands, tree hooks, opener and model tree, once.
class GeoModelWindowsInstaller : public QObject {
public:
    // Being a child of the frame, the installer is deleted by Qt together with it, so the raw
    // frame pointer needs no clearing.
    explicit GeoModelWindowsInstaller(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
    {
        setObjectName(QLatin1String(kGeoWindowsObjectName));
        SetFileFrameMaker<CGeoModelDoc, CChildFrameGeoModel>(ZrDocKind::GeoModel);
        // Every model document binds its model to this tree.
        m_tree = new QStandardItemModel(this);
        CGeoModelDoc::SetModelTree(m_tree);
        // The model pane: its legend and a view of this tree; the documents
        // tell it which model the tree shows.
        frame.SetPaneContents(kGeoModelPane, [this](QDockWidget* pane) -> QWidget* {
            auto* manager = new CGeoModelManager(pane);
            manager->SetTreeModel(m_tree);
            // The guarded pointer turns null once the frame is gone, and the pane then gets no
            // active window instead of a dangling one.
            manager->SetActiveWindowSource([main = QPointer<CMainFrame>(m_frame)]() -> CChildFrameGeoModel* {
                return main ? CChildFrameGeoModel::From(main->ActiveChildFrame()) : nullptr;
            });
            // The listener is kept in static state and can outlive the pane, hence the guarded
            // pointer to the manager.
            CGeoModelDoc::SetShownModelListener([manager = QPointer<CGeoModelManager>(manager)](
                                                    strata::ZrGeoModelBase* model) {
                if (manager)
                    manager->SetModel(model);
            });
            // The listener reports only later changes; a model shown before the pane was built has
            // to be handed over here.
            manager->SetModel(CGeoModelDoc::ShownModel());
            return manager;
        });
        frame.SetDocumentOpener(kProjectGeoModel, [&frame](const QString& path, int recovery) {
            return OpenGeoModelFile(frame, path, recovery);
        });
        GeoRegisterCommands(frame);
        // Activating window A again leaves its settings dialog open, since was and now are equal;
        // going from A to B closes A's. Activating a window of another kind stores null, so the
        // next model window has no predecessor to close. The installer is the connection's
        // context, so the handler ends with it.
        connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            HookWorkspace();
            // Windows being destroyed (the frame's end) are left alone.
            CChildFrameGeoModel* now = CChildFrameGeoModel::Living(sub);
            CChildFrameGeoModel* was = CChildFrameGeoModel::Living(m_active.data());
            // The display settings belong to the window that was active.
            if (was && was != now)
                was->CloseDisplaySettingsDialog();
            m_active = now;
            if (now)
                now->OnChildActivate();
        });
        HookWorkspace();
    }
    ~GeoModelWindowsInstaller() override
    {
        // Another frame's installer may have bound its own tree since, and that one must stay. The
        // check runs before QObject's destructor deletes m_tree, so the static pointer is cleared
        // while the tree still exists.
        if (CGeoModelDoc::ModelTree() == m_tree)
            CGeoModelDoc::SetModelTree(nullptr);
    }

    // Runs at installation and again at each window activation until the hook succeeds; after that
    // it returns at once.
    void HookWorkspace()
    {
        if (m_hooked)
            return;
        // A local copy lets the callbacks capture the frame pointer rather than the installer.
        CMainFrame* f = m_frame;
        m_hooked = HookFileTreeCategory(
            *f, QLatin1String(kGeoCategory),
            [f](const QString& path) { return OpenGeoModelFile(*f, path, kGeoRecoveryAsk); },
            [](ZrChildFrame* frame, const QString& name, QString& finalName) {
                return RenameGeoModel(CChildFrameGeoModel::From(frame), name, finalName);
            });
    }

private:
    CMainFrame* m_frame;
    QStandardItemModel* m_tree = nullptr;
    // Empties itself when the window is destroyed, so the activation handler never sees a stale
    // address.
    QPointer<QObject> m_active;
    bool m_hooked = false;
};

} // namespace

void InstallGeoModelWindows(CMainFrame& frame)
{
    // "3D Display Settings" opens over the window's 3-D view, which repaints
    // as the settings change.
    CGeoModelDoc::SetSettingsOpener(
        [](strata::ZrGeoModelBase& model, CGeoModel3DView* view, const QPoint& corner) -> QWidget* {
            // The view may be null; the dialog then opens without a view to register for
            // repainting.
            if (view)
                view->RegisterForRefresh();
            return GeoModelShow3DDisplayParamDlg(model, corner, view);
        });
    // The class has no Q_OBJECT macro, so its type alone does not tell it from other children; the
    // object name does.
    auto* existing = frame.findChild<GeoModelWindowsInstaller*>(QLatin1String(kGeoWindowsObjectName),
                                                                Qt::FindDirectChildrenOnly);
    if (existing) {
        // A repeated call adds no second set of commands or connections, it only retries the tree
        // hook.
        existing->HookWorkspace();
        return;
    }
    new GeoModelWindowsInstaller(frame);
}

void SetGeoModelNewFileDialog(GeoModelNewFileDialog dialog) { GeoNewFileDialogSlot() = std::move(dialog); }

std::vector<CChildFrameGeoModel*> GeoModelWindows(const CMainFrame& frame, bool visibleOnly)
{
    return kGeoKind.Windows(frame, visibleOnly);
}

CChildFrameGeoModel* FindGeoModelWindowByPath(const CMainFrame& frame, const QString& path, bool visibleOnly)
{
    return kGeoKind.FindByPath(frame, path, visibleOnly);
}

bool NewGeoModel(CMainFrame& frame)
{
    QString path;
    QString surfacePath;
    strata::Box3D box;
    const GeoModelNewFileDialog& slot = GeoNewFileDialogSlot();
    const int result = slot ? slot(path, surfacePath, box, &frame) : GeoModelNewFileDlg(path, surfacePath, box, &frame);
    // Only 1 counts as OK; the paths and the box are ignored for any other result.
    if (result != 1)
        return false;
    return CreateGeoModel(frame, path, surfacePath, box) != nullptr;
}

CChildFrameGeoModel* CreateGeoModel(CMainFrame& frame, const QString& path, const QString& surfaceGridPath,
                                    const strata::Box3D& box)
{
    if (path.isEmpty())
        return nullptr;
    // An open window of the model goes without saving, its file stays until
    // the new model is written over it.
    if (!ClearNewFileTarget(frame, kGeoKind, path,
                            GeoWinMsg("The geological model %1 already exists. Do you want to replace it? ",
                                      "地质模型%1已存在，是否替换？"),
                            GeoWinMsg("Implicit 3D Model", "隐式三维模型"),
                            GeoWinMsg("%1 already exists, do you want to replace it?", "%1已存在，是否替换？"),
                            GeoWinMsg("New Geological Model", "新建地质模型")))
        return nullptr;
    // Until the window takes it, the document belongs to this pointer, so each early return
    // destroys it.
    auto doc = std::make_unique<CGeoModelDoc>();
    if (!doc->OnNewDocument() || !doc->GetModel())
        return nullptr;
    strata::ZrGeoModelBase* model = doc->GetModel();
    // The box and both paths are set first, so they are in place when the default surface plan is
    // added.
    model->Set3DBox(box);
    model->SetGeoModelIni(path);
    model->SetSurfaceGrdPath(surfaceGridPath);
    model->AddDefaultSurfacePlan();
    doc->SetPathName(path);
    // Nothing of this model is on disk yet, so it counts as modified until the save below.
    doc->SetModifiedFlag(true);
    doc->ActivateModelTree();
    // A backup of an earlier model of the name is not this model's.
    QFile::remove(BackupPath(path));
    CChildFrameGeoModel* window = CChildFrameGeoModel::Create(frame, std::move(doc));
    if (!window)
        return nullptr;
    // The surface plan shows the whole box, as it is saved.
    if (CGeoModelView* view = window->GetModelDoc()->GetActivePlanView())
        view->OnResetView();
    SaveNewFileWindow(window, path);
    // A non-null result says that the window exists, not that the save succeeded.
    return window;
}

bool OpenGeoModelFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    if (path.isEmpty())
        return false;
    // Must come before the backup offer: restoring replaces the file on disk, which must not
    // happen under a window already showing it.
    if (BringFileWindowForward(frame, kGeoKind, path))
        return false;
    // Comes before the load, so that a restored backup is what the document reads.
    GeoBackups().Offer(frame, path, recoveryMode,
                       GeoWinMsg("\r\n The geological model file was not closed normally last "
                                 "time. Do you want to open the saved data?",
                                 "\r\n 地质模型文件上次未正常关闭，是否打开保存的数据？"));
    auto doc = std::make_unique<CGeoModelDoc>();
    if (!doc->OnOpenDocument(path)) {
        ReportFailedOpen(frame, path, doc->LastError(), GeoWinMsg("Cannot open %1: %2", "无法打开 %1：%2"));
        return false;
    }
    // The move below empties doc; this plain pointer is used only after the window, the new owner,
    // is known to exist.
    CGeoModelDoc* d = doc.get();
    CChildFrameGeoModel* window = CChildFrameGeoModel::Create(frame, std::move(doc));
    if (!window)
        return false;
    // The keys go to the active plan, or to the 3-D view without a plan.
    if (CGeoModelView* plan = d->GetActivePlanView())
        plan->setFocus();
    else if (QWidget* view = window->Get3DViewPane())
        view->setFocus();
    // Done last, so that a freshly opened model starts unmodified whatever creating the window or
    // moving the focus did to the flag.
    d->SetModifiedFlag(false);
    return true;
}

bool OnOpenGeoModel(CMainFrame& frame)
{
    const QString path = ZrFilePicker::GetOpenFileName(
        GeoWinMsg("Open Geological Model", "打开地质模型"), frame.ProjectDir(),
        GeoWinMsg("Geological Model (*.zrGModel)", "地质模型 (*.zrGModel)"), &frame);
    if (path.isEmpty())
        return false;
    GeoBackups().BeginBatch();
    // The result is held so that EndBatch runs whether or not the open succeeded; a cancelled
    // picker returns before a batch begins.
    const bool opened = OpenGeoModelFile(frame, path, kGeoRecoveryAsk);
    GeoBackups().EndBatch();
    return opened;
}

// This and the wrappers below supply kGeoKind, which is private to this file, so callers need not
// know the kind.
bool CloseAllGeoModelFrames(CMainFrame& frame) { return CloseAllFileWindows(frame, kGeoKind); }

bool DeleteAllGeoModelFrames(CMainFrame& frame) { return DeleteAllFileWindows(frame, kGeoKind); }

void HideGeoModel(CMainFrame& frame, CChildFrameGeoModel* window) { HideFileWindow(frame, kGeoKind, window); }

void HideAllGeoModels(CMainFrame& frame) { HideAllFileWindows(frame, kGeoKind); }

void ShowAllGeoModels(CMainFrame& frame) { ShowAllFileWindows(frame, kGeoKind); }

bool RenameGeoModel(CChildFrameGeoModel* window, const QString& typed, QString& finalName)
{
    // The name goes to the window's own rename by reference, so that step can change it. The
    // callback uses the window without a null check, so a caller must pass a real one.
    return RenameFileWindow(window, typed, QStringLiteral(".zrGModel"), finalName,
                            [window](QString& name) { return window->RenameModelFile(name); });
}

} // namespace zr::geomodel
