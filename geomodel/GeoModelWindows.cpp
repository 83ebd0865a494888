#include "geomodel/GeoModelWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>

#include "app/CMainFrame.h"
#include "app/ZrDocTemplates.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "platform/archive/AtomicFile.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::geomodel {

namespace {

const char* const kGeoWindowsObjectName = "ZrGeoModelWindows";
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
constexpr int kTreeGeoClose = 10609;
constexpr int kTreeGeoDelete = 10610;

QString GeoWinMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

GeoModelNewFileDialog& GeoNewFileDialogSlot()
{
    static GeoModelNewFileDialog dialog;
    return dialog;
}

// The answer given for the backups of one batch of opens: 1 restores the
// rest without asking. Opens outside an explicit batch (the project's, the
// tree's) forget it once the current event is done.
int g_geoBatchAnswer = 0;
bool g_geoBatchEndScheduled = false;
bool g_geoInBatch = false;

void GeoScheduleBatchEnd(CMainFrame& frame)
{
    if (g_geoBatchAnswer == 0 || g_geoBatchEndScheduled)
        return;
    g_geoBatchEndScheduled = true;
    QObject* context = QCoreApplication::instance() ? QCoreApplication::instance() : static_cast<QObject*>(&frame);
    QTimer::singleShot(0, context, [] {
        g_geoBatchEndScheduled = false;
        g_geoBatchAnswer = 0;
    });
}

// Offers the backup beside `path` before it opens; a restore is one rename.
void GeoOfferBackup(CMainFrame& frame, const QString& path, int recoveryMode)
{
    // The backup of a model another program holds is that session's live
    // backup, not the remains of a crash.
    if (ZrDocumentLock::IsHeldAnywhere(path) || !QFileInfo::exists(BackupPath(path)))
        return;
    bool restore = recoveryMode == kGeoRecoveryRestore;
    if (recoveryMode == kGeoRecoveryAsk) {
        restore = g_geoBatchAnswer == 1 ||
                  ZrMessageBox::AskYesNo(GeoWinMsg("\r\n The geological model file was not closed normally last "
                                                   "time. Do you want to open the saved data?",
                                                   "\r\n 地质模型文件上次未正常关闭，是否打开保存的数据？"),
                                         CMainFrame::AppTitle(), &frame);
    }
    if (!restore)
        return;
    QString error;
    if (!RecoverFromBackup(path, &error)) {
        ZrMessageBox::Warning(error, CMainFrame::AppTitle(), &frame);
    } else if (recoveryMode == kGeoRecoveryAsk) {
        g_geoBatchAnswer = 1;
        if (!g_geoInBatch)
            GeoScheduleBatchEnd(frame);
    }
}

CChildFrameGeoModel* GeoSelectedWindow(const CMainFrame& frame)
{
    if (CWorkSpaceBar* bar = frame.WorkspaceBar())
        if (CChildFrameGeoModel* w = CChildFrameGeoModel::From(bar->Tree()->SelectedFrame()))
            return w;
    return CChildFrameGeoModel::From(frame.ActiveChildFrame());
}

std::vector<QPointer<CChildFrameGeoModel>> GeoGuarded(const CMainFrame& frame, bool visibleOnly)
{
    std::vector<QPointer<CChildFrameGeoModel>> out;
    for (CChildFrameGeoModel* w : GeoModelWindows(frame, visibleOnly))
        out.emplace_back(w);
    return out;
}

void GeoRegisterCommands(CMainFrame& f)
{
    const auto withProject = [&f] { return f.IsProjectOpen(); };
    f.RegisterCommand(kCmdNewGeoModel, [&f] { NewGeoModel(f); }, withProject);
    f.RegisterCommand(kCmdOpenGeoModel, [&f] { OnOpenGeoModel(f); }, withProject);
    // Models close from the project tree; the menu item stays disabled.
    f.RegisterCommand(kCmdCloseGeoModel, [] {}, [] { return false; });

    const auto any = [&f] { return !GeoModelWindows(f).empty(); };
    const auto selected = [&f] { return GeoSelectedWindow(f); };
    const auto hasSelected = [selected] { return selected() != nullptr; };
    f.RegisterCommand(kTreeGeoNew, [&f] { NewGeoModel(f); }, withProject);
    f.RegisterCommand(kTreeGeoOpen, [&f] { OnOpenGeoModel(f); }, withProject);
    f.RegisterCommand(kTreeGeoHideAll, [&f] { HideAllGeoModels(f); }, any);
    f.RegisterCommand(kTreeGeoShowAll, [&f] { ShowAllGeoModels(f); }, any);
    f.RegisterCommand(kTreeGeoCloseAll, [&f] { CloseAllGeoModelFrames(f); }, any);
    f.RegisterCommand(kTreeGeoDeleteAll, [&f] { DeleteAllGeoModelFrames(f); }, any);
    f.RegisterCommand(kTreeGeoDuplicate, [selected] {
        if (CChildFrameGeoModel* w = selected())
            w->DuplicateModelFile();
    }, hasSelected);
    f.RegisterCommand(kTreeGeoHide, [&f, selected] {
        if (CChildFrameGeoModel* w = selected())
            HideGeoModel(f, w);
    }, hasSelected);
    f.RegisterCommand(kTreeGeoClose, [selected] {
        if (CChildFrameGeoModel* w = selected())
            w->SaveModifiedAndClose();
    }, hasSelected);
    f.RegisterCommand(kTreeGeoDelete, [selected] {
        if (CChildFrameGeoModel* w = selected())
            w->DeleteModel();
    }, hasSelected);
}

// Makes the model windows' commands, tree hooks, opener and model tree, once.
class GeoModelWindowsInstaller : public QObject {
public:
    explicit GeoModelWindowsInstaller(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
    {
        setObjectName(QLatin1String(kGeoWindowsObjectName));
        ZrDocTemplates::SetFrameMaker(ZrDocKind::GeoModel, [](CMainFrame& main, std::unique_ptr<ZrDocument> document,
                                                              int) -> ZrChildFrame* {
            auto* doc = qobject_cast<CGeoModelDoc*>(document.get());
            if (!doc)
                return nullptr;
            document.release();
            return CChildFrameGeoModel::Create(main, std::unique_ptr<CGeoModelDoc>(doc));
        });
        // Every model document binds its model to this tree.
        m_tree = new QStandardItemModel(this);
        CGeoModelDoc::SetModelTree(m_tree);
        frame.SetDocumentOpener(kProjectGeoModel, [&frame](const QString& path, int recovery) {
            return OpenGeoModelFile(frame, path, recovery);
        });
        GeoRegisterCommands(frame);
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
        if (CGeoModelDoc::ModelTree() == m_tree)
            CGeoModelDoc::SetModelTree(nullptr);
    }

    void HookWorkspace()
    {
        if (m_hooked || !m_frame->WorkspaceBar())
            return;
        auto* host = dynamic_cast<ZrFrameWorkspaceHost*>(m_frame->WorkspaceBar()->Host());
        if (!host)
            return;
        m_hooked = true;
        CMainFrame* f = m_frame;
        host->SetOpener(QLatin1String(kGeoCategory),
                        [f](const QString& path) { return OpenGeoModelFile(*f, path, kGeoRecoveryAsk); });
        host->SetRenamer(QLatin1String(kGeoCategory),
                         [](ZrChildFrame* frame, const QString& name, QString& finalName) {
                             return RenameGeoModel(CChildFrameGeoModel::From(frame), name, finalName);
                         });
    }

private:
    CMainFrame* m_frame;
    QStandardItemModel* m_tree = nullptr;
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
            if (view)
                view->RegisterForRefresh();
            return GeoModelShow3DDisplayParamDlg(model, corner, view);
        });
    auto* existing = frame.findChild<GeoModelWindowsInstaller*>(QLatin1String(kGeoWindowsObjectName),
                                                                Qt::FindDirectChildrenOnly);
    if (existing) {
        existing->HookWorkspace();
        return;
    }
    new GeoModelWindowsInstaller(frame);
}

void SetGeoModelNewFileDialog(GeoModelNewFileDialog dialog) { GeoNewFileDialogSlot() = std::move(dialog); }

std::vector<CChildFrameGeoModel*> GeoModelWindows(const CMainFrame& frame, bool visibleOnly)
{
    std::vector<CChildFrameGeoModel*> out;
    for (ZrChildFrame* f : frame.ChildFramesInZOrder())
        if (CChildFrameGeoModel* w = CChildFrameGeoModel::From(f); w && (!visibleOnly || frame.IsFrameVisible(w)))
            out.push_back(w);
    return out;
}

CChildFrameGeoModel* FindGeoModelWindowByPath(const CMainFrame& frame, const QString& path, bool visibleOnly)
{
    if (path.isEmpty())
        return nullptr;
    for (CChildFrameGeoModel* w : GeoModelWindows(frame, visibleOnly))
        if (gridplace::SameFile(w->MapPath(), path))
            return w;
    return nullptr;
}

bool NewGeoModel(CMainFrame& frame)
{
    QString path;
    QString surfacePath;
    strata::Box3D box;
    const GeoModelNewFileDialog& slot = GeoNewFileDialogSlot();
    const int result = slot ? slot(path, surfacePath, box, &frame) : GeoModelNewFileDlg(path, surfacePath, box, &frame);
    if (result != 1)
        return false;
    return CreateGeoModel(frame, path, surfacePath, box) != nullptr;
}

CChildFrameGeoModel* CreateGeoModel(CMainFrame& frame, const QString& path, const QString& surfaceGridPath,
                                    const strata::Box3D& box)
{
    if (path.isEmpty())
        return nullptr;
    const QString name = QFileInfo(path).fileName();
    if (CChildFrameGeoModel* open = FindGeoModelWindowByPath(frame, path)) {
        if (ZrMessageBox::Show(GeoWinMsg("The geological model %1 already exists. Do you want to replace it? ",
                                         "地质模型%1已存在，是否替换？")
                                   .arg(name),
                               GeoWinMsg("Implicit 3D Model", "隐式三维模型"), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Warning, &frame)
            != QMessageBox::Ok)
            return nullptr;
        // The model is replaced: its window goes without saving, its file
        // stays until the new model is written over it.
        if (!open->CloseModel())
            return nullptr;
    } else if (QFileInfo::exists(path)) {
        if (ZrMessageBox::Show(GeoWinMsg("%1 already exists, do you want to replace it?", "%1已存在，是否替换？")
                                   .arg(QDir::toNativeSeparators(path)),
                               GeoWinMsg("New Geological Model", "新建地质模型"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Information, &frame)
            != QMessageBox::Yes)
            return nullptr;
    }
    // A file another program holds is not written over.
    if (RefuseHeldTarget(path, GeoWinMsg("New Geological Model", "新建地质模型"), &frame))
        return nullptr;
    auto doc = std::make_unique<CGeoModelDoc>();
    if (!doc->OnNewDocument() || !doc->GetModel())
        return nullptr;
    strata::ZrGeoModelBase* model = doc->GetModel();
    model->Set3DBox(box);
    model->SetGeoModelIni(path);
    model->SetSurfaceGrdPath(surfaceGridPath);
    model->AddDefaultSurfacePlan();
    doc->SetPathName(path);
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
    // Saved at once: the model exists on disk from its first moment. A save
    // that fails says why and leaves the window with its changes.
    window->SaveMap();
    if (!window->IsMapFileLocked())
        window->LockMapFile(path);
    return window;
}

bool OpenGeoModelFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    if (path.isEmpty())
        return false;
    if (CChildFrameGeoModel* w = FindGeoModelWindowByPath(frame, path)) {
        // One window per file: a hidden one is shown again.
        if (!frame.IsFrameVisible(w)) {
            w->showNormal();
            w->SetTreeImage(kTreeImageGeoModel);
        }
        frame.ActivateChildFrame(w);
        return false;
    }
    GeoOfferBackup(frame, path, recoveryMode);
    auto doc = std::make_unique<CGeoModelDoc>();
    if (!doc->OnOpenDocument(path)) {
        // The empty file has been reported by the document itself.
        const QString error = doc->LastError();
        const QFileInfo info(path);
        if (!error.isEmpty() && info.exists() && info.size() != 0 &&
            error != QStringLiteral("The opened file is empty!"))
            ZrMessageBox::Warning(
                GeoWinMsg("Cannot open %1: %2", "无法打开 %1：%2").arg(QDir::toNativeSeparators(path), error),
                CMainFrame::AppTitle(), &frame);
        return false;
    }
    CGeoModelDoc* d = doc.get();
    CChildFrameGeoModel* window = CChildFrameGeoModel::Create(frame, std::move(doc));
    if (!window)
        return false;
    // The keys go to the active plan, or to the 3-D view without a plan.
    if (CGeoModelView* plan = d->GetActivePlanView())
        plan->setFocus();
    else if (QWidget* view = window->Get3DViewPane())
        view->setFocus();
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
    g_geoInBatch = true;
    const bool opened = OpenGeoModelFile(frame, path, kGeoRecoveryAsk);
    g_geoInBatch = false;
    g_geoBatchAnswer = 0;
    return opened;
}

bool CloseAllGeoModelFrames(CMainFrame& frame)
{
    for (const auto& w : GeoGuarded(frame, false))
        if (w && !w->SaveModifiedAndClose())
            return false;
    return true;
}

bool DeleteAllGeoModelFrames(CMainFrame& frame)
{
    bool all = true;
    for (const auto& w : GeoGuarded(frame, false))
        if (w && !w->DeleteModel())
            all = false;
    return all;
}

void HideGeoModel(CMainFrame& frame, CChildFrameGeoModel* window)
{
    if (!window)
        return;
    ZrChildFrame* next = frame.NextVisibleChildFrame(window);
    window->CloseDisplaySettingsDialog();
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->hide();
    window->SetTreeImage(kTreeImageHidden);
    if (next && !next->isHidden()) {
        next->show();
        frame.ActivateChildFrame(next);
    }
}

void HideAllGeoModels(CMainFrame& frame)
{
    for (const auto& w : GeoGuarded(frame, true)) {
        if (!w)
            continue;
        w->CloseDisplaySettingsDialog();
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        w->hide();
        w->SetTreeImage(kTreeImageHidden);
    }
}

void ShowAllGeoModels(CMainFrame& frame)
{
    for (CChildFrameGeoModel* w : GeoModelWindows(frame)) {
        w->showNormal();
        w->SetTreeImage(kTreeImageGeoModel);
    }
}

bool RenameGeoModel(CChildFrameGeoModel* window, const QString& typed, QString& finalName)
{
    if (!window)
        return false;
    QString name = typed.trimmed();
    if (!HasExtension(name, QStringLiteral(".zrGModel")))
        name += QStringLiteral(".zrGModel");
    if (name.compare(window->MapName(), Qt::CaseInsensitive) == 0) {
        finalName = window->MapName();
        return false;
    }
    if (!window->RenameModelFile(name))
        return false;
    finalName = name;
    return true;
}

} // namespace zr::geomodel
