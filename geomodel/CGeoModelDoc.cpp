#include "geomodel/CGeoModelDoc.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/GeoModelFile.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/StrataFaceFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

namespace zr::geomodel {

namespace {

QString GeoDocMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The model pane's tree, the model it shows and its highlighted items. The
// items are held by persistent index: the model rebuilds its tree whenever
// its layers or its result change, and a rebuilt tree leaves them invalid
// instead of dangling.
struct GeoDocTreeState {
    QPointer<QStandardItemModel> tree;
    strata::ZrGeoModelBase* shown = nullptr;
    QPersistentModelIndex activePlan;
    QPersistentModelIndex activeSection;
    std::function<void(strata::ZrGeoModelBase*)> listener;
};

GeoDocTreeState& GeoDocTree()
{
    static GeoDocTreeState state;
    return state;
}

// Tells the model pane which model the tree now shows (null: none).
void GeoDocNotifyShown()
{
    // A copy: the listener may replace itself.
    if (const std::function<void(strata::ZrGeoModelBase*)> listener = GeoDocTree().listener)
        listener(GeoDocTree().shown);
}

GeoModelDocDialogs& GeoDocDialogSlots()
{
    static GeoModelDocDialogs given;
    return given;
}

GeoModelSettingsOpener& GeoDocSettingsOpener()
{
    static GeoModelSettingsOpener opener;
    return opener;
}

// Every living model document, so that a model's window is found from the
// model alone (the tree pane holds only the model).
std::vector<CGeoModelDoc*>& GeoDocLiving()
{
    static std::vector<CGeoModelDoc*> living;
    return living;
}

// The dialog functions of the model's dialogs, for every empty slot.
GeoModelDocDialogs GeoDocWithDefaults(GeoModelDocDialogs d)
{
    if (!d.createStrata)
        d.createStrata = GeoModelCreateStrataDlg;
    if (!d.faultRelation)
        d.faultRelation = GeoModelFaultRelationDlg;
    if (!d.modifyExtent)
        d.modifyExtent = GeoModelModifyModelSetDlg;
    if (!d.addPicture)
        d.addPicture = GeoModelAddPictureDlg;
    if (!d.addMapGis)
        d.addMapGis = GeoModelAddMapGisDlg;
    if (!d.addGrid)
        d.addGrid = GeoModelAddGridDlg;
    if (!d.compute)
        d.compute = GeoModelComputeDlg;
    if (!d.addPlan)
        d.addPlan = GeoModelAddPlanDlg;
    if (!d.addSection)
        d.addSection = GeoModelAddSectionDlg;
    if (!d.saveModel)
        d.saveModel = GeoModelSaveModelDlg;
    return d;
}

// The tree's item a held index stands for (null once the tree was rebuilt).
QStandardItem* GeoDocHeldItem(const QPersistentModelIndex& slot)
{
    const GeoDocTreeState& state = GeoDocTree();
    if (!state.tree || !slot.isValid() || slot.model() != state.tree.data())
        return nullptr;
    return state.tree->itemFromIndex(slot);
}

void GeoDocSetBold(QStandardItem* item, bool bold)
{
    if (!item)
        return;
    QFont font = item->font();
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    item->setFont(font);
}

// Highlights the active plan or section item of the tree (one of each).
void GeoDocMarkItem(QPersistentModelIndex& slot, QStandardItem* item)
{
    const GeoDocTreeState& state = GeoDocTree();
    if (item && (!state.tree || item->model() != state.tree.data()))
        item = nullptr;
    QStandardItem* held = GeoDocHeldItem(slot);
    if (held != item)
        GeoDocSetBold(held, false);
    slot = item ? QPersistentModelIndex(item->index()) : QPersistentModelIndex();
    GeoDocSetBold(item, true);
}

struct GeoDocEditMode {
    int command;
    int mode;
};
constexpr GeoDocEditMode kGeoDocEditModes[] = {
    {kCmdGeoModeNone, kEditNone},           {kCmdGeoModeRect, kEditRectSelect},
    {kCmdGeoModePolygon, kEditPolygonSelect}, {kCmdGeoModeFeature, kEditAddFeaturePoints},
    {kCmdGeoModeOccurrence, kEditAddOccurrence}, {kCmdGeoModeBoundary, kEditAddBoundary},
};

} // namespace

CGeoModelDoc::CGeoModelDoc(QObject* parent) : ZrFileDocument(parent) { GeoDocLiving().push_back(this); }

CGeoModelDoc::~CGeoModelDoc()
{
    std::vector<CGeoModelDoc*>& living = GeoDocLiving();
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
    // The modeless display settings edit the model: they go before it.
    if (m_model)
        GeoModelClose3DDisplayParamDlg(*m_model);
    ReleaseModelTree();
}

CGeoModelDoc* CGeoModelDoc::OfModel(const strata::ZrGeoModelBase* model)
{
    if (!model)
        return nullptr;
    for (CGeoModelDoc* doc : GeoDocLiving())
        if (doc->GetModel() == model)
            return doc;
    return nullptr;
}

void CGeoModelDoc::ReleaseModelTree()
{
    GeoDocTreeState& state = GeoDocTree();
    if (!m_model || state.shown != m_model.get())
        return;
    GeoDocMarkItem(state.activePlan, nullptr);
    GeoDocMarkItem(state.activeSection, nullptr);
    m_model->SetTreeCtrl(nullptr);
    if (state.tree)
        state.tree->clear();
    state.shown = nullptr;
    GeoDocNotifyShown();
}

void CGeoModelDoc::WatchModelChanges()
{
    // Every change the model makes (points, layers, names, flags) is one
    // the close question must know of.
    QPointer<CGeoModelDoc> self(this);
    m_model->SetModifiedHandler([self] {
        if (self)
            self->SetModifiedFlag(true);
    });
}

void CGeoModelDoc::SetShownModelListener(std::function<void(strata::ZrGeoModelBase*)> listener)
{
    GeoDocTree().listener = std::move(listener);
}

// ---- the tree ----

void CGeoModelDoc::SetModelTree(QStandardItemModel* tree)
{
    GeoDocTreeState& state = GeoDocTree();
    if (state.tree == tree)
        return;
    // The model the old tree showed lets go of it.
    if (state.shown)
        state.shown->SetTreeCtrl(nullptr);
    state.activePlan = QPersistentModelIndex();
    state.activeSection = QPersistentModelIndex();
    const bool had = state.shown != nullptr;
    state.shown = nullptr;
    state.tree = tree;
    if (had)
        GeoDocNotifyShown();
}

QStandardItemModel* CGeoModelDoc::ModelTree() { return GeoDocTree().tree.data(); }

strata::ZrGeoModelBase* CGeoModelDoc::ShownModel() { return GeoDocTree().shown; }

QStandardItem* CGeoModelDoc::ActivePlanItem() { return GeoDocHeldItem(GeoDocTree().activePlan); }

QStandardItem* CGeoModelDoc::ActiveSectionItem() { return GeoDocHeldItem(GeoDocTree().activeSection); }

void CGeoModelDoc::ActivateModelTree()
{
    GeoDocTreeState& state = GeoDocTree();
    if (!m_model || !state.tree)
        return;
    if (state.shown == m_model.get() && m_model->GetTreeCtrl() == state.tree)
        return;
    // Exactly one model is bound to the tree: the one shown before lets go.
    GeoDocMarkItem(state.activePlan, nullptr);
    GeoDocMarkItem(state.activeSection, nullptr);
    state.tree->clear();
    if (state.shown && state.shown != m_model.get())
        state.shown->SetTreeCtrl(nullptr);
    m_model->SetTreeCtrl(state.tree);
    state.shown = m_model.get();
    m_model->RefreshTreeCtrl();
    HighlightActiveItems();
    GeoDocNotifyShown();
}

void CGeoModelDoc::HighlightActiveItems()
{
    GeoDocTreeState& state = GeoDocTree();
    if (!m_model || !state.tree || state.shown != m_model.get())
        return;
    // The tree may have been rebuilt since: the items are found again from
    // the model's active plan and section.
    strata::C2DGMLayer* plan = m_model->Get2DLayerByID(m_model->Get2DPlanActive());
    GeoDocMarkItem(state.activePlan, plan ? plan->treeItem : nullptr);
    strata::C2DGMLayer* section = m_model->Get2DLayerByID(m_model->Get2DSectionActive());
    GeoDocMarkItem(state.activeSection, section ? section->treeItem : nullptr);
}

void CGeoModelDoc::SetActivePlanItem(QStandardItem* item)
{
    GeoDocTreeState& state = GeoDocTree();
    if (m_model && state.tree && state.shown == m_model.get())
        GeoDocMarkItem(state.activePlan, item);
}

void CGeoModelDoc::SetActiveSectionItem(QStandardItem* item)
{
    GeoDocTreeState& state = GeoDocTree();
    if (m_model && state.tree && state.shown == m_model.get())
        GeoDocMarkItem(state.activeSection, item);
}

void CGeoModelDoc::ShowLayer(strata::C2DGMLayer* layer)
{
    if (!layer || (layer->kind != strata::kLayerPlan && layer->kind != strata::kLayerSection))
        return;
    const bool plan = layer->kind == strata::kLayerPlan;
    if (plan)
        SetActivePlanItem(layer->treeItem);
    else
        SetActiveSectionItem(layer->treeItem);
    if (CGeoModelTabView* tabs = plan ? GetPlanTabView() : GetSectionTabView())
        tabs->SelectLayerTab(layer);
    RedrawViews();
}

// ---- the views ----

void CGeoModelDoc::SetFrame(CChildFrameGeoModel* frame) { m_frame = frame; }

CChildFrameGeoModel* CGeoModelDoc::Frame() const { return m_frame; }

CChildFrameGeoModel* CGeoModelDoc::VisibleFrame() const
{
    // The document acts on its own window while it is shown, never on the
    // views of another model.
    if (!m_frame || !m_frame->MainFrame().IsFrameVisible(m_frame))
        return nullptr;
    return m_frame;
}

QWidget* CGeoModelDoc::DialogParent() const
{
    if (m_frame)
        return m_frame;
    return nullptr;
}

CGeoModelTabView* CGeoModelDoc::GetPlanTabView() const
{
    CChildFrameGeoModel* w = VisibleFrame();
    return w ? w->GetPlanTabPane() : nullptr;
}

CGeoModelTabView* CGeoModelDoc::GetSectionTabView() const
{
    CChildFrameGeoModel* w = VisibleFrame();
    return w ? w->GetSectionTabPane() : nullptr;
}

CGeoModelPlanView* CGeoModelDoc::GetActivePlanView() const
{
    CGeoModelTabView* tabs = GetPlanTabView();
    return tabs ? qobject_cast<CGeoModelPlanView*>(tabs->ActiveView()) : nullptr;
}

CGeoModelView* CGeoModelDoc::GetActiveSectionView() const
{
    CGeoModelTabView* tabs = GetSectionTabView();
    return tabs ? tabs->ActiveView() : nullptr;
}

CGeoModel3DView* CGeoModelDoc::GetModel3DView() const
{
    CChildFrameGeoModel* w = VisibleFrame();
    return w ? w->Get3DViewPane() : nullptr;
}

void CGeoModelDoc::SetEditMode(int mode)
{
    m_editMode = mode;
    if (!m_model)
        return;
    // Every 2-D view of the window works in the same mode.
    for (CGeoModelTabView* tabs : {GetPlanTabView(), GetSectionTabView()}) {
        if (!tabs)
            continue;
        for (int i = 0; i < m_model->Get2DLayerCount(); ++i)
            if (CGeoModelView* view = tabs->FindLayerView(m_model->Get2DLayer(i)))
                view->SetEditMode(mode);
    }
}

void CGeoModelDoc::RedrawViews()
{
    if (!VisibleFrame())
        return;
    if (CGeoModelView* plan = GetPlanTabView() ? GetPlanTabView()->ActiveView() : nullptr)
        plan->Redraw(true);
    if (CGeoModelView* section = GetActiveSectionView())
        section->Redraw(true);
    if (CGeoModel3DView* view = GetModel3DView())
        view->Redraw();
}

// ---- the file ----

bool CGeoModelDoc::OnOpenDocument(const QString& path)
{
    // The empty file, the lock and the read-only cases are the file
    // document's; an older model is not written over (SaveRefusal).
    return ZrFileDocument::OnOpenDocument(path);
}

void CGeoModelDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (!m_model)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("The model is missing."));
        strata::SerializeGeoModelFile(ar, *m_model);
        return;
    }
    // Read whole before anything changes (a throw leaves the document).
    auto model = std::make_unique<strata::ZrGeoModelBase>();
    QString reason;
    if (strata::SerializeGeoModelFile(ar, *model) == strata::GeoModelFileRead::UnreadableVersion) {
        // What such a file holds cannot be read: it is shown empty and never
        // saved, so the file keeps what it has.
        reason = GeoDocMsg("This geological model was written by a version that cannot be read.",
                           "此地质模型由无法读取的版本写入。");
    }
    // The settings file lies beside the model file where it is now (a copied
    // or moved model keeps no other file's settings).
    if (!GetPathName().isEmpty())
        model->SetGeoModelIni(GetPathName());
    ReleaseModelTree();
    m_model = std::move(model);
    WatchModelChanges();
    m_readOnlyReason = reason;
    ActivateModelTree();
}

bool CGeoModelDoc::OnNewDocument()
{
    if (!m_model) {
        m_model = std::make_unique<strata::ZrGeoModelBase>();
        WatchModelChanges();
        m_readOnlyReason.clear();
    }
    return ZrFileDocument::OnNewDocument();
}

void CGeoModelDoc::OnFileRenamed(const QString& /*oldPath*/, const QString& newPath)
{
    if (!m_model)
        return;
    // The settings file beside the model follows it.
    const QString oldIni = m_model->GetGeoModelIni();
    m_model->SetGeoModelIni(newPath);
    const QString newIni = m_model->GetGeoModelIni();
    if (!oldIni.isEmpty() && oldIni != newIni && QFileInfo::exists(oldIni) && !QFileInfo::exists(newIni))
        QFile::rename(oldIni, newIni);
}

// ---- commands ----

void CGeoModelDoc::SetDialogs(const GeoModelDocDialogs& dialogs) { GeoDocDialogSlots() = dialogs; }

GeoModelDocDialogs CGeoModelDoc::Dialogs()
{
    // A copy: a dialog may replace the set while it runs.
    return GeoDocWithDefaults(GeoDocDialogSlots());
}

void CGeoModelDoc::SetSettingsOpener(GeoModelSettingsOpener opener) { GeoDocSettingsOpener() = std::move(opener); }

bool CGeoModelDoc::HasSettingsOpener() { return static_cast<bool>(GeoDocSettingsOpener()); }

void CGeoModelDoc::AfterModelChanged(int result)
{
    // A dialog may have rebuilt the tree (a new result, a new layer).
    HighlightActiveItems();
    if (result != 1)
        return;
    SetModifiedFlag(true);
    RedrawViews();
}

bool CGeoModelDoc::OnCommand(int id)
{
    for (const GeoDocEditMode& m : kGeoDocEditModes) {
        if (m.command == id) {
            SetEditMode(m.mode);
            return true;
        }
    }
    switch (id) {
    case kCmdGeoSave:
        OnSaveActive();
        return true;
    case kCmdGeoLayerPane:
        OnToggleLayerPane();
        return true;
    case kCmdGeo3DSettings:
        OnDisplaySettings();
        return true;
    default:
        break;
    }
    if (!m_model)
        return false;
    const GeoModelDocDialogs d = Dialogs();
    QWidget* parent = DialogParent();
    switch (id) {
    case kCmdGeoStrata: {
        // The column may have changed even when the dialog was cancelled.
        const int result = d.createStrata(*m_model, parent);
        m_model->RefreshTreeCtrl();
        HighlightActiveItems();
        if (result == 1)
            SetModifiedFlag(true);
        RedrawViews();
        return true;
    }
    case kCmdGeoFaultRelation: AfterModelChanged(d.faultRelation(*m_model, parent)); return true;
    case kCmdGeoExtent: AfterModelChanged(d.modifyExtent(*m_model, parent)); return true;
    case kCmdGeoImage: AfterModelChanged(d.addPicture(*m_model, parent)); return true;
    case kCmdGeoMapGis: AfterModelChanged(d.addMapGis(*m_model, parent)); return true;
    case kCmdGeoGrid: AfterModelChanged(d.addGrid(*m_model, parent)); return true;
    case kCmdGeoCompute: AfterModelChanged(d.compute(*m_model, parent)); return true;
    case kCmdGeoPlane: OnCreatePlane(); return true;
    case kCmdGeoSection: OnCreateSection(); return true;
    case kCmdGeoSaveModel: SaveModelTo3DMap(); return true;
    default: return false;
    }
}

bool CGeoModelDoc::OnUpdateCommand(int id, ZrCommandState& state)
{
    for (const GeoDocEditMode& m : kGeoDocEditModes) {
        if (m.command == id) {
            state.enabled = m_model != nullptr;
            state.checkable = true;
            state.checked = m_editMode == m.mode;
            return true;
        }
    }
    switch (id) {
    case kCmdGeoSave:
        state.enabled = m_model != nullptr && !IsReadOnly();
        return true;
    case kCmdGeoLayerPane: {
        QDockWidget* pane = m_frame ? m_frame->MainFrame().Pane(kGeoModelPane) : nullptr;
        state.enabled = pane != nullptr;
        state.checkable = true;
        state.checked = pane && pane->isVisible();
        return true;
    }
    case kCmdGeo3DSettings:
        state.enabled = m_model != nullptr && HasSettingsOpener() && VisibleFrame() != nullptr;
        state.checkable = true;
        state.checked = m_model && m_model->GetDisplayParam()->settingsDialog != nullptr;
        return true;
    case kCmdGeoStrata:
    case kCmdGeoFaultRelation:
    case kCmdGeoExtent:
    case kCmdGeoPlane:
    case kCmdGeoSection:
    case kCmdGeoImage:
    case kCmdGeoMapGis:
    case kCmdGeoGrid:
    case kCmdGeoCompute:
    case kCmdGeoSaveModel:
        state.enabled = m_model != nullptr;
        return true;
    default:
        return false;
    }
}

void CGeoModelDoc::OnSaveActive()
{
    if (!m_frame)
        return;
    // The active window's model is saved; its lock is a file of its own, so
    // the model stays held throughout.
    if (auto* w = CChildFrameGeoModel::From(m_frame->MainFrame().ActiveChildFrame()))
        w->SaveMap();
}

void CGeoModelDoc::OnToggleLayerPane()
{
    ActivateModelTree();
    QDockWidget* pane = m_frame ? m_frame->MainFrame().Pane(kGeoModelPane) : nullptr;
    if (!pane)
        return;
    if (pane->isVisible()) {
        pane->hide();
    } else {
        pane->show();
        pane->raise();
    }
}

void CGeoModelDoc::OnDisplaySettings()
{
    CGeoModel3DView* view = GetModel3DView();
    const GeoModelSettingsOpener& opener = GeoDocSettingsOpener();
    if (!m_model || !view || !opener || !m_frame)
        return;
    const QPoint corner = view->mapToGlobal(QPoint(0, 0));
    m_frame->SetDisplaySettingsDialog(opener(*m_model, view, corner));
}

void CGeoModelDoc::OnCreatePlane()
{
    CGeoModelTabView* tabs = GetPlanTabView();
    const QRect rect = tabs ? tabs->rect() : QRect();
    const int result = Dialogs().addPlan(*m_model, rect, DialogParent());
    HighlightActiveItems();
    if (result != 1)
        return;
    SetModifiedFlag(true);
    if (tabs)
        tabs->SyncTabs(*m_model);
    RedrawViews();
}

void CGeoModelDoc::OnCreateSection()
{
    CGeoModelTabView* tabs = GetSectionTabView();
    const QRect rect = tabs ? tabs->rect() : QRect();
    const int result = Dialogs().addSection(*m_model, {}, rect, DialogParent());
    HighlightActiveItems();
    if (result == 2) {
        // The line is drawn on the plan: its view starts a new one.
        if (CGeoModelPlanView* view = GetActivePlanView()) {
            view->ClearSectionLine();
            view->Redraw(true);
        }
        return;
    }
    if (result == 1) {
        SetModifiedFlag(true);
        if (tabs)
            tabs->SyncTabs(*m_model);
    }
    RedrawViews();
}

bool CGeoModelDoc::SaveModelTo3DMap()
{
    if (!m_model || !m_frame)
        return false;
    CMainFrame& main = m_frame->MainFrame();
    QWidget* parent = DialogParent();
    bool newMap = false;
    QString voxelPath;
    QString legendPath;
    QString interfacePath;
    if (Dialogs().saveModel(*m_model, newMap, voxelPath, legendPath, interfacePath, parent) != 1)
        return false;
    if (newMap && !scene3d::New3DMap(main))
        return false;
    auto* window = scene3d::CChildFrame3D::From(main.Find3DFrame(1));
    scene3d::C3DDoc* doc = window ? window->Get3DDoc() : nullptr;
    scene3d::Zr3DBase* scene = doc ? doc->GetScene() : nullptr;
    if (!scene)
        return false;

    // A running animation would move the camera while layers change.
    if (scene3d::C3DView* view = window->Get3DView())
        view->StopAnimation();

    bool ok = true;
    if (!voxelPath.isEmpty()) {
        // The question comes before anything is read, for a layer of any
        // kind under that name, and No ends the whole command; so the voxel
        // helpers' placement (which asks only after loading, and not for a
        // voxel layer) does not fit here, their loading does.
        const QString name = scene3d::voxel::VoxelResultLayerName(voxelPath);
        if (scene->FindLayer(name) && !scene3d::AskReplace3DLayer(name, parent))
            ok = false;
        if (ok) {
            scene3d::voxel::VoxelLayerSetup setup;
            setup.name = name;
            setup.voxelPath = voxelPath;
            setup.renderMethod = 0;
            setup.colorPath = legendPath;
            setup.smoothing = 0;
            QString error;
            // The old layer goes only once the new one has loaded.
            std::unique_ptr<scene3d::voxel::C3DVoxel> layer = scene3d::voxel::LoadVoxelLayer(*scene, setup, error);
            if (!layer) {
                if (!error.isEmpty())
                    ZrMessageBox::Warning(error, CMainFrame::AppTitle(), parent);
                ok = false;
            } else {
                if (scene3d::C3DLayer* existing = scene->FindLayer(name))
                    scene->RemoveLayer(existing);
                scene->AddLayer(std::move(layer));
                doc->MarkSceneModified();
            }
        }
    }
    if (ok && !interfacePath.isEmpty()) {
        const QString name = QFileInfo(QString(interfacePath).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                 .completeBaseName();
        scene3d::C3DLayer* existing = scene->FindLayer(name);
        if (existing && !scene3d::AskReplace3DLayer(name, parent))
            ok = false;
        if (ok) {
            auto layer = std::make_unique<scene3d::C3DStrataSurface>();
            layer->SetName(name);
            const scene3d::FaceFileRead read = layer->ReadFaceFile(interfacePath);
            if (read != scene3d::FaceFileRead::Ok) {
                ZrMessageBox::Warning(read == scene3d::FaceFileRead::CannotOpen
                                          ? GeoDocMsg("The stratigraphic interface file %1 cannot be opened.",
                                                      "无法打开地层界面文件 %1。")
                                                .arg(QDir::toNativeSeparators(interfacePath))
                                          : scene3d::DamagedFaceFileMessage(interfacePath),
                                      CMainFrame::AppTitle(), parent);
                ok = false;
            } else {
                scene3d::Gl3DContextScope scope = scene->MakeCurrent();
                layer->CalcExtent();
                if ((existing = scene->FindLayer(name)))
                    scene->RemoveLayer(existing);
                scene->AddLayer(std::move(layer));
                doc->MarkSceneModified();
            }
        }
    }
    if (!ok)
        return false;
    if (scene3d::C3DView* view = scene3d::FindActive3DView(main))
        view->FitAndRedraw();
    return true;
}

} // namespace zr::geomodel
