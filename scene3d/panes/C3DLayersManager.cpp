/*
 * Shows the layer tree of a 3-D scene under a toolbar and turns clicks, menu entries and typed
 * names into changes of that scene. Toolbar, menu and double-click commands pass through
 * OnCommand, which asks OnUpdateCommand first, so they share one set of conditions. Actions fetch
 * a new Context(), empty unless the scene's tree is the model on show, and take their layer from
 * the current tree item. Visibility, rename, delete and move end in AfterChange, which marks the
 * scene and draws. m_syncing is raised while the pane itself changes items, so that OnItemChanged
 * ignores those signals.
 */
#include "scene3d/panes/C3DLayersManager.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogText.h"
#include "map/pane/ZrLayerPaneBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DView.h"

#include <QAction>
#include <QColor>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace zr::scene3d {

namespace {

using zr::mapdlg::Tr;

// The toolbar: command, the plan pane's command drawn alike, tooltip.
struct ToolButton3D {
    // Zero makes a separator, and the other fields are then unused.
    int id;
    // Only picks the icon; the button sends id.
    int planId;
    const char* english;
    const char* chinese;
};
// Listed from left to right. Each nonzero id must occur once, since it is the key in m_actions: a
// repeated one would leave the earlier button out of UpdateActions.
constexpr ToolButton3D kToolButtons[] = {
    {C3DLayersManager::kCmdCreateLayer, ZrLayerPaneBase::kCmdNewLayer, "Create Layer", "创建图层"},
    {C3DLayersManager::kCmdDelete, ZrLayerPaneBase::kCmdDelete, "Delete layer", "删除图层"},
    {0, 0, nullptr, nullptr},
    {C3DLayersManager::kCmdUp, ZrLayerPaneBase::kCmdMoveUp, "Move up layer", "上移图层"},
    {C3DLayersManager::kCmdDown, ZrLayerPaneBase::kCmdMoveDown, "Move down layer", "下移图层"},
    {C3DLayersManager::kCmdTop, ZrLayerPaneBase::kCmdTop, "Layer to top", "图层置顶"},
    {0, 0, nullptr, nullptr},
    {C3DLayersManager::kCmdHelp, ZrLayerPaneBase::kCmdHelp, "Help", "帮助"},
};

// Decides only whether the menu lists the volume command; whether it is enabled is up to
// Has3DLayerCommand.
bool HasVolume(int type)
{
    return type == layer3d::kVoxel || type == layer3d::kThreshold || type == layer3d::kChairClipping;
}

// Properties are offered for surfaces and 3 .. 20, never for symbol plots,
// contours and strata surfaces, which have no dialog of their own.
bool OffersProperties(int type)
{
    // Relies on the type numbers from kVoxel to kNorthArrow running on without a foreign kind
    // between them.
    return type == layer3d::kSurface || (type >= layer3d::kVoxel && type <= layer3d::kNorthArrow);
}

// Compares addresses and never reads through `layer`, so RunProperties can ask about a layer its
// dialog may have replaced.
bool InScene(const Zr3DBase& scene, const C3DLayer* layer)
{
    for (int i = 0; i < scene.GetLayerCount(); ++i)
        if (scene.GetLayer(i) == layer)
            return true;
    return false;
}

// Typed names go to the pane; the item shows what the pane made of them.
class LayerNameDelegate : public QStyledItemDelegate {
public:
    LayerNameDelegate(C3DLayersManager* pane, QObject* parent) : QStyledItemDelegate(parent), m_pane(pane) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        auto* items = qobject_cast<QStandardItemModel*>(model);
        // The model is not written here. RenameLayer sets the item's text once it accepts the
        // name, so a refused name leaves the old text standing.
        if (line && items)
            m_pane->RenameLayer(Zr3DBase::LayerOfItem(items->itemFromIndex(index)), line->text());
    }

private:
    C3DLayersManager* m_pane;
};

} // namespace

Zr3DBase* C3DPaneContext::Scene() const { return owner ? owner->GetScene() : nullptr; }

// ---- the tree ---------------------------------------------------------------------

C3DLayerTreeCtrl::C3DLayerTreeCtrl(C3DLayersManager* pane) : QTreeView(pane), m_pane(pane)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Double click is not an edit trigger because it opens the properties.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new LayerNameDelegate(pane, this));
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(87, 87, 86));
    setPalette(p);
}

bool C3DLayerTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The scene files its items read-only; editing is allowed here, item by
    // item, and what is typed goes through the pane's rename.
    auto* items = qobject_cast<QStandardItemModel*>(model());
    // Decided anew at each attempt. Changing the flag makes the model emit itemChanged, which
    // OnItemChanged drops because the check state still matches the layer.
    if (QStandardItem* item = items ? items->itemFromIndex(index) : nullptr)
        item->setEditable(m_pane->CanEditLabel(index));
    return QTreeView::edit(index, trigger, event);
}

void C3DLayerTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // Commands act on the current item, so the clicked row must be current before OnUpdateCommand
    // is asked and before an entry runs.
    setCurrentIndex(index);
    const auto entries = m_pane->ContextMenuFor(index);
    // Group rows give no entries and so no menu.
    if (entries.empty())
        return;
    QMenu menu(this);
    ZrCommandState state;
    for (const auto& [id, text] : entries) {
        if (id == C3DLayersManager::kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(text);
        state = ZrCommandState();
        m_pane->OnUpdateCommand(id, state);
        a->setEnabled(state.enabled);
        // The id is captured by value, as the loop variable is gone when the entry fires.
        connect(a, &QAction::triggered, m_pane, [pane = m_pane, id] { pane->OnCommand(id); });
    }
    menu.exec(event->globalPos());
}

// ---- the pane ---------------------------------------------------------------------

C3DLayersManager::C3DLayersManager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("C3DLayersManager"));
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(1, 1, 1, 1);
    for (const ToolButton3D& b : kToolButtons) {
        if (b.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        const QString tip = Tr(b.english, b.chinese);
        QAction* a = m_toolbar->addAction(ZrLayerPaneBase::CommandIcon(b.planId), tip);
        a->setToolTip(tip);
        a->setObjectName(QStringLiteral("Cmd%1").arg(b.id));
        const int id = b.id;
        // The buttons command the pane itself, not the frame.
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = a;
    }
    m_tree = new C3DLayerTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("C3DLayerTreeCtrl"));
    connect(m_tree, &QTreeView::clicked, this, &C3DLayersManager::OnLayerClicked);
    connect(m_tree, &QTreeView::doubleClicked, this, &C3DLayersManager::OnDoubleClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_tree, 1);
    // With no model set yet, this disables every button but Help.
    UpdateActions();
}

C3DLayersManager::~C3DLayersManager() = default;

void C3DLayersManager::SetModel(QStandardItemModel* model)
{
    // Setting the same model again would connect its signals a second time.
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_tree->setModel(model);
    if (model) {
        connect(model, &QStandardItemModel::itemChanged, this, &C3DLayersManager::OnItemChanged);
        // A map attached or a layer filed shows expanded.
        connect(model, &QAbstractItemModel::rowsInserted, m_tree, [this] { m_tree->expandAll(); });
        connect(model, &QAbstractItemModel::modelReset, m_tree, [this] { m_tree->expandAll(); });
        m_tree->expandAll();
        // The view gets a new selection model with each setModel, so this connection has to be
        // made after that call and again for every model.
        if (m_tree->selectionModel())
            connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this] { UpdateActions(); });
    }
    UpdateActions();
}

C3DPaneContext C3DLayersManager::Context() const
{
    // The callback is asked on every call, so nothing here holds on to an old scene or view. The
    // test for a null m_model matters because a scene without a tree would otherwise match a pane
    // without a model. A context that has an owner therefore also has a scene.
    C3DPaneContext ctx = m_context ? m_context() : C3DPaneContext();
    // Only the scene the tree shows is acted on.
    if (Zr3DBase* scene = ctx.Scene(); !scene || scene->GetLayerTree() != m_model || !m_model)
        return {};
    return ctx;
}

// Null for commands without a button, such as rename and properties.
QAction* C3DLayersManager::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

C3DLayer* C3DLayersManager::GetSelectedLayer() const
{
    if (!m_model)
        return nullptr;
    // The current index counts, not the selection; the context menu and the double click set it
    // before they send a command.
    const QModelIndex index = m_tree->currentIndex();
    // A layer item sits exactly one level below a group.
    if (!index.isValid() || !index.parent().isValid() || index.parent().parent().isValid())
        return nullptr;
    return Zr3DBase::LayerOfItem(m_model->itemFromIndex(index));
}

void C3DLayersManager::SelectLayer(const C3DLayer* layer)
{
    // A layer filed in another scene's model is ignored, because its index would mean nothing to
    // this tree.
    if (!m_model || !layer || !layer->TreeItem || layer->TreeItem->model() != m_model)
        return;
    m_tree->setCurrentIndex(layer->TreeItem->index());
    // Called directly as well, since no currentChanged comes when the item was already current.
    UpdateActions();
}

void C3DLayersManager::OnUpdateCommand(int id, ZrCommandState& state) const
{
    const C3DPaneContext ctx = Context();
    // Without an owner the layer stays null, which disables all layer commands below at once.
    C3DLayer* layer = ctx.owner ? GetSelectedLayer() : nullptr;
    const QStandardItem* item = layer ? layer->TreeItem : nullptr;
    switch (id) {
    case kCmdCreateLayer:
        state.enabled = ctx.owner != nullptr && static_cast<bool>(ctx.createLayer);
        break;
    case kCmdDelete:
    case kCmdRename:
    case kCmdProperties:
        state.enabled = layer != nullptr;
        break;
    case kCmdTop:
    case kCmdUp:
        // Row 0 is already the top of its group.
        state.enabled = item && item->row() > 0;
        break;
    case kCmdDown:
        // In a group of three, row 1 may move down (2 < 3) but row 2 may not (3 < 3 fails).
        state.enabled = item && item->parent() && item->row() + 1 < item->parent()->rowCount();
        break;
    case kCmdVolume:
    case kCmdVoxelInfo:
        // Offered for the layer kinds whose code registered the command.
        state.enabled = layer != nullptr && Has3DLayerCommand(id, layer->LayerType);
        break;
    case kCmdHelp:
        state.enabled = true;
        break;
    default:
        state.enabled = false;
        break;
    }
}

void C3DLayersManager::UpdateActions()
{
    for (const auto& [id, action] : m_actions) {
        // A new state for each button, so that nothing carries over from the one before.
        ZrCommandState state;
        OnUpdateCommand(id, state);
        action->setEnabled(state.enabled);
    }
}

bool C3DLayersManager::OnCommand(int id)
{
    ZrCommandState state;
    // Asked again here because a button or menu entry may have been enabled under conditions that
    // no longer hold.
    OnUpdateCommand(id, state);
    if (!state.enabled)
        return false;
    switch (id) {
    case kCmdCreateLayer: {
        const C3DPaneContext ctx = Context();
        if (ctx.createLayer)
            ctx.createLayer();
        break;
    }
    case kCmdDelete:
        DeleteSelected();
        break;
    case kCmdRename:
        // Only opens the editor in the tree. The rename happens later, when the delegate hands the
        // typed text to RenameLayer.
        m_tree->edit(m_tree->currentIndex());
        break;
    case kCmdTop:
    case kCmdUp:
    case kCmdDown:
        MoveSelected(id);
        break;
    case kCmdProperties:
        RunProperties();
        break;
    case kCmdVolume:
    case kCmdVoxelInfo:
        RunLayerCommand(id);
        break;
    case kCmdHelp:
        ZrLayerPaneBase::OpenHelpTopic(QString::fromLatin1(kHelpTopic));
        break;
    default:
        return false;
    }
    // The command may have changed the rows, the current item or the number of layers, on which
    // the button states depend.
    UpdateActions();
    // True means the command was enabled and ran, not that something changed: a deletion answered
    // with No also ends here.
    return true;
}

void C3DLayersManager::AfterChange(const C3DPaneContext& ctx, bool refit)
{
    // The scene is marked even when there is no view to draw.
    if (ctx.owner)
        ctx.owner->MarkSceneModified();
    if (ctx.view) {
        // Hiding or deleting a layer changes the box the camera fits to; a rename or a move does
        // not, so there the user's camera stays.
        if (refit)
            ctx.view->FitAndRedraw();
        else
            ctx.view->Redraw();
    }
}

void C3DLayersManager::OnItemChanged(QStandardItem* item)
{
    C3DLayer* layer = Zr3DBase::LayerOfItem(item);
    // Group rows carry no layer, and the pane's own writes raise m_syncing; neither is a user's
    // tick.
    if (m_syncing || !layer || !item->isCheckable())
        return;
    // A partly checked item counts as visible.
    const int visible = item->checkState() == Qt::Unchecked ? 0 : 1;
    // The signal also comes for changes of text or flags; only a check state that differs from the
    // layer goes on.
    if (layer->Visible == visible)
        return;
    const C3DPaneContext ctx = Context();
    if (!ctx.owner || !InScene(*ctx.Scene(), layer))
        return;
    layer->Visible = visible;
    // The scene's box counts visible layers only: the camera refits.
    AfterChange(ctx, true);
}

void C3DLayersManager::OnLayerClicked(const QModelIndex& index)
{
    UpdateActions();
    if (!m_model || !index.isValid() || !index.parent().isValid())
        return;
    C3DLayer* layer = Zr3DBase::LayerOfItem(m_model->itemFromIndex(index));
    const C3DPaneContext ctx = Context();
    if (!layer || !ctx.view || !ctx.properties)
        return;
    // Showing a layer is no edit, so AfterChange is not used and the scene is not marked modified.
    ctx.properties->ShowLayer(layer);
    ctx.view->Redraw();
}

void C3DLayersManager::OnDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || !index.parent().isValid())
        return;
    // OnCommand works on the current item, so the index has to be set first.
    m_tree->setCurrentIndex(index);
    OnCommand(kCmdProperties);
}

// True for layer rows only. The scene is not checked here; RenameLayer does that when the text
// arrives.
bool C3DLayersManager::CanEditLabel(const QModelIndex& index) const
{
    return index.isValid() && index.parent().isValid() && m_model
           && Zr3DBase::LayerOfItem(m_model->itemFromIndex(index)) != nullptr;
}

bool C3DLayersManager::RenameLayer(C3DLayer* layer, const QString& typed)
{
    // Trimmed before the tests, so a name of blanks counts as empty and added blanks alone are no
    // rename.
    const QString text = typed.trimmed();
    const C3DPaneContext ctx = Context();
    Zr3DBase* scene = ctx.Scene();
    if (text.isEmpty() || !layer || !scene || !InScene(*scene, layer) || text == layer->GetName())
        return false;
    // Another layer of the name, in any letter case, refuses it; the layer's
    // own name in another case is a rename like any other.
    const C3DLayer* same = scene->FindLayer(text);
    if (same && same != layer) {
        ZrMessageBox::Show(Tr("This map layer already exists!", "该地图图层已存在！"), CMainFrame::AppTitle(),
                           QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    layer->SetName(text);
    if (layer->TreeItem) {
        // setText emits itemChanged at once, inside this call, so the count must be raised around
        // it.
        ++m_syncing;
        layer->TreeItem->setText(text);
        --m_syncing;
    }
    // Refreshes the properties only if they show this layer, so renaming another one does not
    // switch them. It follows SetName so that they read the new name.
    if (ctx.properties && ctx.properties->ShownLayer() == layer)
        ctx.properties->ShowLayer(layer);
    AfterChange(ctx, false);
    return true;
}

std::vector<std::pair<int, QString>> C3DLayersManager::ContextMenuFor(const QModelIndex& index) const
{
    std::vector<std::pair<int, QString>> menu;
    if (!m_model || !index.isValid() || !index.parent().isValid())
        return menu;
    const C3DLayer* layer = Zr3DBase::LayerOfItem(m_model->itemFromIndex(index));
    if (!layer)
        return menu;
    // Lists entries by layer kind alone; contextMenuEvent greys those that cannot run now. For
    // kinds that add nothing below, the last separator ends the list, and QMenu by default hides a
    // trailing one.
    menu = {{kCmdDelete, Tr("Delete", "删除")},
            {kCmdRename, Tr("Rename", "重命名")},
            {kMenuSeparator, QString()},
            {kCmdTop, Tr("Top", "置顶")},
            {kCmdUp, Tr("Move Up", "上移")},
            {kCmdDown, Tr("Move Down", "下移")},
            {kMenuSeparator, QString()}};
    // A voxel layer gets all three extra entries, a surface only Properties.
    if (HasVolume(layer->LayerType))
        menu.emplace_back(kCmdVolume, Tr("Volume Estimation", "体积估算"));
    if (layer->LayerType == layer3d::kVoxel)
        menu.emplace_back(kCmdVoxelInfo, Tr("Voxel Information", "体素信息"));
    if (OffersProperties(layer->LayerType))
        menu.emplace_back(kCmdProperties, Tr("Properties", "属性"));
    return menu;
}

void C3DLayersManager::DeleteSelected()
{
    const C3DPaneContext ctx = Context();
    C3DLayer* layer = GetSelectedLayer();
    Zr3DBase* scene = ctx.Scene();
    // Checked before the question, so the user is not asked about a deletion that could not
    // follow.
    if (!ctx.view || !layer || !scene)
        return;
    const QString question =
        Tr("Are you sure to delete layer <%1>?", "确定要删除图层<%1>吗？").arg(layer->GetName());
    if (ZrMessageBox::Show(question, Tr("Tip!", "提示！"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    // The pointer is not used after this call; the name was read for the question above.
    scene->RemoveLayer(layer);
    // An empty map starts again from the default camera before the fit.
    if (scene->GetLayerCount() == 0)
        ctx.view->ResetCamera();
    AfterChange(ctx, true);
}

void C3DLayersManager::MoveSelected(int id)
{
    const C3DPaneContext ctx = Context();
    C3DLayer* layer = GetSelectedLayer();
    QStandardItem* item = layer ? layer->TreeItem : nullptr;
    QStandardItem* group = item ? item->parent() : nullptr;
    if (!group || !ctx.owner)
        return;
    const int row = item->row();
    // From row 2, Top gives 0, Up gives 1 and Down gives 3; the test below refuses targets outside
    // the group.
    const int to = id == kCmdTop ? 0 : id == kCmdUp ? row - 1 : row + 1;
    if (to < 0 || to >= group->rowCount() || to == row)
        return;
    // The item itself moves (its layer keeps it in TreeItem); items never
    // leave their group.
    ++m_syncing;
    // takeRow hands the items over without deleting them, and insertRow gives them back to the
    // group. The target counts rows after the removal: moving row 1 of three down leaves two rows
    // and inserts at 2, the end.
    const QList<QStandardItem*> taken = group->takeRow(row);
    group->insertRow(to, taken);
    --m_syncing;
    // Taking the row out moved the tree's current item elsewhere, so the layer is made current
    // again for the next command.
    SelectLayer(layer);
    // Comes after the item is back in its group, so the scene renumbers a complete tree.
    ctx.Scene()->RenumberLayers();
    AfterChange(ctx, false);
}

void C3DLayersManager::RunProperties()
{
    const C3DPaneContext ctx = Context();
    C3DLayer* layer = GetSelectedLayer();
    Zr3DBase* scene = ctx.Scene();
    if (!ctx.view || !layer || !scene)
        return;
    // Stopped before the dialog opens, so the camera does not keep moving behind it.
    if (ctx.view->Camera().Animating)
        ctx.view->StopAnimation();
    bool changed = false;
    {
        // The scene's GL context stays current while the dialog runs; the braces end that before
        // the refit below.
        Gl3DContextScope scope = scene->MakeCurrent();
        // Kinds without a registered dialog skip the call and leave `changed` false.
        changed = Has3DLayerProperties(layer->LayerType)
                  && Run3DLayerProperties(window(), *scene, *layer, ctx.view);
    }
    // The dialog may have replaced the layer: only one still in the scene
    // shows in the properties.
    if (changed && ctx.owner)
        ctx.owner->MarkSceneModified();
    // Runs whatever the dialog returned, so a cancelled dialog refits the camera too.
    ctx.view->FitAndRedraw();
    if (ctx.properties && InScene(*scene, layer))
        ctx.properties->ShowLayer(layer);
}

void C3DLayersManager::RunLayerCommand(int id)
{
    const C3DPaneContext ctx = Context();
    C3DLayer* layer = GetSelectedLayer();
    Zr3DBase* scene = ctx.Scene();
    if (!ctx.view || !layer || !scene)
        return;
    if (ctx.view->Camera().Animating)
        ctx.view->StopAnimation();
    {
        // This scope ends with the command; the refit below opens its own.
        Gl3DContextScope scope = scene->MakeCurrent();
        Run3DLayerCommand(id, window(), *scene, *layer, ctx.view);
    }
    Gl3DContextScope scope = scene->MakeCurrent();
    ctx.view->FitAndRedraw();
}

void C3DLayersManager::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // Child widgets paint over the pane, so the frame lies one pixel outside the tree, in the room
    // left by the layout's margins and spacing of 1. With a tree at x = 1 and w wide, the lines
    // fall at x = 0 and x = w + 1.
    painter.drawRect(m_tree->geometry().adjusted(-1, -1, 0, 0));
}

} // namespace zr::scene3d
