/*
 * Runs the widgets that the layer panes share: a tree the page fills through opaque handles, a
 * slider for the current layer's opacity, and a toolbar and context menu of commands. User input
 * arrives as Qt signals and goes on to virtual methods of the derived pane, while the page's own
 * changes raise m_syncing so that the signal handlers ignore them. A handle is an item's address
 * and is looked up in m_live before it is used. A command is run after OnUpdateCommand has enabled
 * it, and SyncSlider then reads slider, label and buttons back from the current layer. The derived
 * pane answers for the active document, view and layer, so none of that is available while this
 * base is being constructed.
 */
#include "map/pane/ZrLayerPaneBase.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "map/model/CBaseGroup.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace zr {

namespace {

// Holds the image number as the page gave it. The drawn icon may have another index, since
// IconIndexOf can map the number, so GetItemImage reads this role and not the icon.
constexpr int kImageRole = Qt::UserRole + 1;

// The pane's colours (the label and slider background, the tree's text).
const QColor kPaneBackground(0xBC, 0xC7, 0xD8);
const QColor kTreeText(0x57, 0x57, 0x56);
const QColor kLabelText(0x0A, 0x0A, 0x0A);

QIcon PaneIcon(const char* theme, QStyle::StandardPixmap fallback) { return zr::ThemedIcon(theme, fallback); }

// The stem "grid" gives the resource path ":/zoral/icons/grid.svg".
QIcon OwnImage(const char* stem)
{
    return QIcon(QStringLiteral(":/zoral/icons/%1.svg").arg(QString::fromLatin1(stem)));
}

// The toolbar: command, image (theme name, style fallback), tooltip; 0 a separator.
struct ToolButton {
    int id;
    const char* theme;
    QStyle::StandardPixmap fallback;
    const char* tip;
};
// The rows stand in toolbar order. Separator rows hold null strings, so code that walks the table
// has to test the id before it uses theme or tip.
const ToolButton kToolButtons[] = {
    {ZrLayerPaneBase::kCmdNewLayer, "document-new", QStyle::SP_FileIcon, "Create a new layer"},
    {ZrLayerPaneBase::kCmdDelete, "edit-delete", QStyle::SP_TrashIcon, "Delete selected layer"},
    {0, nullptr, QStyle::SP_CustomBase, nullptr},
    {ZrLayerPaneBase::kCmdMoveUp, "go-up", QStyle::SP_ArrowUp, "Move selected layer up by one step"},
    {ZrLayerPaneBase::kCmdMoveDown, "go-down", QStyle::SP_ArrowDown, "Move selected layer down by one step"},
    {ZrLayerPaneBase::kCmdTop, "go-top", QStyle::SP_ToolBarVerticalExtensionButton, "Move the selected layer up to top"},
    {0, nullptr, QStyle::SP_CustomBase, nullptr},
    {ZrLayerPaneBase::kCmdMovable, "transform-move", QStyle::SP_TitleBarNormalButton, "The selected layer can be moved"},
    {ZrLayerPaneBase::kCmdEdit, "document-edit", QStyle::SP_FileDialogDetailedView, "The selected layer can be edited"},
    {ZrLayerPaneBase::kCmdHelp, "help-contents", QStyle::SP_DialogHelpButton, "Open Help"},
};

// Typed names go to the page; the item shows what the page made of them.
class GroupNameDelegate : public QStyledItemDelegate {
public:
    // The tree is also the Qt parent and deletes the delegate; setItemDelegate alone would not
    // take ownership.
    GroupNameDelegate(ZrLayerPaneBase* pane, CGroupTreeCtrl* tree) : QStyledItemDelegate(tree), m_pane(pane), m_tree(tree)
    {
    }

    // Replaces the base method, which would write the typed text straight into the item. The model
    // argument is left unused, so the item keeps its old text until the pane changes it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_tree->ItemFromIndex(index);
        // The result of RenameItem is not needed here: after a refusal the typed text is simply
        // dropped with the editor.
        if (line && item)
            m_pane->RenameItem(item, line->text());
    }

private:
    ZrLayerPaneBase* m_pane;
    CGroupTreeCtrl* m_tree;
};

} // namespace

QIcon ZrLayerPaneBase::CommandIcon(int id)
{
    // Asking for id 0 would match a separator row and hand its null theme to PaneIcon, hence the
    // second test.
    for (const ToolButton& b : kToolButtons)
        if (b.id == id && id != 0)
            return PaneIcon(b.theme, b.fallback);
    return QIcon();
}

QIcon ZrLayerPaneBase::TreeIcon(int index)
{
    // Page views, item views, plan views, section groups, open folders,
    // sections, layers and grid layers.
    switch (index) {
    case 0:
        return PaneIcon("folder", QStyle::SP_DirIcon);
    case 1:
        return PaneIcon("x-office-document", QStyle::SP_FileIcon);
    case 2:
        return PaneIcon("image-x-generic", QStyle::SP_FileDialogContentsView);
    case 3:
        return OwnImage("section");
    case 4:
        return PaneIcon("folder-open", QStyle::SP_DirOpenIcon);
    case 5:
        return OwnImage("profile");
    case 6:
        return OwnImage("layers");
    case 7:
        return OwnImage("grid");
    default:
        return OwnImage("layers");
    }
}

// ---- tree control ----------------------------------------------------------

CGroupTreeCtrl::CGroupTreeCtrl(ZrLayerPaneBase* pane) : QTreeWidget(pane), m_pane(pane)
{
    setObjectName(QStringLiteral("LayerTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is left out of the triggers because the pane handles it itself in
    // OnItemDoubleClicked.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new GroupNameDelegate(pane, this));
    QPalette p = palette();
    p.setColor(QPalette::Text, kTreeText);
    setPalette(p);
}

// Accepting the event without calling the base keeps the tree still and also stops the wheel from
// passing on to a parent widget.
void CGroupTreeCtrl::wheelEvent(QWheelEvent* event) { event->accept(); }

// The Rename command's editItem comes through this override too, so its label editing is subject
// to CanEditLabel as well.
bool CGroupTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || !m_pane->CanEditLabel(item))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void CGroupTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(viewport()->mapFrom(this, event->pos()));
    if (!item)
        return;
    const auto entries = m_pane->ContextMenuFor(item);
    if (entries.empty())
        return;
    QMenu menu(this);
    // A stack of open menus whose last entry is being filled. With the entries begin "A", 5, end,
    // 6, command 5 lands in submenu "A" and 6 in the outer menu.
    std::vector<QMenu*> menus{&menu};
    for (const auto& [id, text] : entries) {
        QMenu* into = menus.back();
        if (id == ZrLayerPaneBase::kMenuSeparator) {
            into->addSeparator();
        } else if (id == ZrLayerPaneBase::kMenuBegin) {
            // The new submenu is a child of the menu it is added to, so it goes away with the
            // local root menu.
            menus.push_back(into->addMenu(text));
        } else if (id == ZrLayerPaneBase::kMenuEnd) {
            // The root stays on the stack even if there are more ends than begins, so back()
            // always has a menu to return.
            if (menus.size() > 1)
                menus.pop_back();
        } else {
            // A fresh state for each entry keeps one command's text or check mark from carrying
            // over to the next.
            ZrCommandState state;
            m_pane->OnUpdateCommand(id, state);
            // A text set by OnUpdateCommand wins over the entry's own, which lets a title follow
            // the command's state.
            QAction* a = into->addAction(state.text.isEmpty() ? text : state.text);
            a->setData(id);
            a->setEnabled(state.enabled);
            a->setCheckable(state.checkable);
            a->setChecked(state.checked);
        }
    }
    // exec blocks until the menu closes and returns null when it is dismissed. OnCommand asks for
    // the state again before acting on the choice.
    if (QAction* chosen = menu.exec(event->globalPos()))
        m_pane->OnCommand(chosen->data().toInt());
}

// ---- slider ------------------------------------------------------------------

ZrSliderCtrl::ZrSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ZrSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kPaneBackground);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QRect channel = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // Cuts the style's groove down to four pixels around its middle: a centre at y = 10 gives rows
    // 8 to 11.
    channel = QRect(channel.left(), channel.center().y() - 2, channel.width(), 4);
    // Darker top and left edges against light bottom and right ones make the channel look sunken;
    // a disabled slider gets a paler dark edge.
    const QColor topLeft = isEnabled() ? QColor(0xB0, 0xB0, 0xB0) : QColor(0xE1, 0xE1, 0xE1);
    const QColor bottomRight(0xFC, 0xFC, 0xFC);
    p.setPen(topLeft);
    p.drawLine(channel.topLeft(), channel.topRight());
    p.drawLine(channel.topLeft(), channel.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(channel.bottomLeft(), channel.bottomRight());
    p.drawLine(channel.topRight(), channel.bottomRight());
    if (isEnabled()) {
        // Limits the style to the thumb. With the groove still included it would paint over the
        // channel drawn above.
        opt.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    }
}

// ---- pane --------------------------------------------------------------------

ZrLayerPaneBase::ZrLayerPaneBase(QWidget* parent) : QWidget(parent)
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(1, 1, 1, 1);
    for (const ToolButton& b : kToolButtons) {
        if (b.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* a = m_toolbar->addAction(PaneIcon(b.theme, b.fallback), QString::fromLatin1(b.tip));
        a->setToolTip(QString::fromLatin1(b.tip));
        // A click flips these two buttons by itself; UpdateActions then sets them to what the
        // command state says.
        a->setCheckable(b.id == kCmdMovable || b.id == kCmdEdit);
        const int id = b.id;
        // Bound to triggered and not toggled, because setChecked in UpdateActions emits toggled
        // and would otherwise start the command again.
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = a;
    }

    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_label->setIndent(4);
    // A label does not paint its Window colour by default, so the background set below would not
    // show without this.
    m_label->setAutoFillBackground(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    m_label->setFont(font);
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::Window, kPaneBackground);
    lp.setColor(QPalette::WindowText, kLabelText);
    m_label->setPalette(lp);

    m_slider = new ZrSliderCtrl(this);
    // The positions are opacity values as the layer stores them, so no conversion is needed in
    // either direction.
    m_slider->setRange(0, 255);
    // Set before valueChanged is connected, so this first value does not reach
    // SetOpacityFromSlider while the derived pane does not exist yet.
    m_slider->setValue(255);
    m_slider->setEnabled(false);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        UpdateTransparencyLabel();
        // Steps by key or by a click on the channel take effect at once;
        // a drag when the thumb is let go.
        if (!m_syncing && !m_slider->isSliderDown())
            SetOpacityFromSlider(value);
    });
    // While the thumb was held, valueChanged updated just the label, so the final position is
    // applied here.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { SetOpacityFromSlider(m_slider->value()); });

    m_tree = new CGroupTreeCtrl(this);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnCurrentItemChanged(item); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
    // Just the label, not SyncSlider: that would call the pure virtual ActiveCurrentLayer from the
    // constructor. The full sync waits for showEvent.
    UpdateTransparencyLabel();
}

ZrLayerPaneBase::~ZrLayerPaneBase()
{
    // Documents still pointing here go back to their own trees.
    ZrPageDocument::ForgetLayerTree(this);
}

QAction* ZrLayerPaneBase::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// ---- tree interface ----------------------------------------------------------

QTreeWidgetItem* ZrLayerPaneBase::ItemOf(model::ZrTreeItem item) const
{
    // The cast alone proves nothing. The pointer is only compared with m_live until it is found
    // there, so the handle of a deleted item is not dereferenced.
    auto* w = reinterpret_cast<QTreeWidgetItem*>(item);
    return w && m_live.count(w) ? w : nullptr;
}

model::ZrTreeItem ZrLayerPaneBase::HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<model::ZrTreeItem>(item);
}

// Builds an item that is in no tree yet. The caller places it and must add it to m_live, or its
// handle resolves to null.
QTreeWidgetItem* ZrLayerPaneBase::MakeItem(const QString& text, int image)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kImageRole, image);
    item->setIcon(0, TreeIcon(IconIndexOf(image)));
    // Whether a label may be edited is asked when editing begins.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

model::ZrTreeItem ZrLayerPaneBase::InsertItem(const QString& text, int image, model::ZrTreeItem parent, bool first)
{
    // A counter and not a flag, so that guarded calls can nest: the inner decrement leaves the
    // outer guard in place.
    ++m_syncing;
    QTreeWidgetItem* p = ItemOf(parent);
    QTreeWidgetItem* item = MakeItem(text, image);
    // A null or unknown parent puts the item at the top level.
    if (p) {
        if (first)
            p->insertChild(0, item);
        else
            p->addChild(item);
    } else if (first) {
        m_tree->insertTopLevelItem(0, item);
    } else {
        m_tree->addTopLevelItem(item);
    }
    m_live.insert(item);
    --m_syncing;
    return HandleOf(item);
}

model::ZrTreeItem ZrLayerPaneBase::InsertItemAfter(const QString& text, int image, model::ZrTreeItem parent,
                                                   model::ZrTreeItem after)
{
    QTreeWidgetItem* p = ItemOf(parent);
    QTreeWidgetItem* a = ItemOf(after);
    // An item that is no sibling under parent places the new one first.
    const int at = !a ? -1 : (p ? p->indexOfChild(a) : (a->parent() ? -1 : m_tree->indexOfTopLevelItem(a)));
    ++m_syncing;
    QTreeWidgetItem* item = MakeItem(text, image);
    // With the sibling at index 2 the new item goes to 3; with -1, for no usable sibling, it goes
    // to 0.
    if (p)
        p->insertChild(at + 1, item);
    else
        m_tree->insertTopLevelItem(at + 1, item);
    m_live.insert(item);
    --m_syncing;
    return HandleOf(item);
}

// Removes the item and its whole subtree from m_live and m_data, leaving the items themselves and
// the groups and flags they point to untouched.
void ZrLayerPaneBase::Forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    m_live.erase(item);
    m_data.erase(item);
}

void ZrLayerPaneBase::DeleteItem(model::ZrTreeItem handle)
{
    QTreeWidgetItem* item = ItemOf(handle);
    if (!item)
        return;
    ++m_syncing;
    // Has to come before the delete, which destroys the children that Forget walks through.
    Forget(item);
    // Deleting also takes the item out of the tree and may move the current item; the raised guard
    // keeps that from counting as a user's selection.
    delete item;
    --m_syncing;
}

void ZrLayerPaneBase::DeleteAllItems()
{
    ++m_syncing;
    m_tree->clear();
    m_live.clear();
    m_data.clear();
    --m_syncing;
}

// An empty tree has no item 0, so the handle is null.
model::ZrTreeItem ZrLayerPaneBase::GetRootItem() const { return HandleOf(m_tree->topLevelItem(0)); }

model::ZrTreeItem ZrLayerPaneBase::GetChildItem(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    return item ? HandleOf(item->child(0)) : nullptr;
}

model::ZrTreeItem ZrLayerPaneBase::GetNextSiblingItem(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    if (!item)
        return nullptr;
    // Past the last child, child() returns null, which ends a caller's walk over the siblings.
    // Top-level items have no parent and are counted by the tree below.
    if (QTreeWidgetItem* p = item->parent())
        return HandleOf(p->child(p->indexOfChild(item) + 1));
    return HandleOf(m_tree->topLevelItem(m_tree->indexOfTopLevelItem(item) + 1));
}

model::ZrTreeItem ZrLayerPaneBase::GetParentItem(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    return item ? HandleOf(item->parent()) : nullptr;
}

QString ZrLayerPaneBase::GetItemText(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    return item ? item->text(0) : QString();
}

void ZrLayerPaneBase::SetItemText(model::ZrTreeItem handle, const QString& text)
{
    if (QTreeWidgetItem* item = ItemOf(handle)) {
        ++m_syncing;
        item->setText(0, text);
        --m_syncing;
    }
}

int ZrLayerPaneBase::GetItemImage(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    // Returns the page's number, or -1 for a handle that is not live.
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void ZrLayerPaneBase::SetItemImage(model::ZrTreeItem handle, int image)
{
    if (QTreeWidgetItem* item = ItemOf(handle)) {
        // Both the role and the icon raise itemChanged, so both are set under the guard.
        ++m_syncing;
        item->setData(0, kImageRole, image);
        item->setIcon(0, TreeIcon(IconIndexOf(image)));
        --m_syncing;
    }
}

bool ZrLayerPaneBase::GetCheck(model::ZrTreeItem handle) const
{
    QTreeWidgetItem* item = ItemOf(handle);
    return item && item->checkState(0) == Qt::Checked;
}

void ZrLayerPaneBase::SetCheck(model::ZrTreeItem handle, bool checked)
{
    if (QTreeWidgetItem* item = ItemOf(handle))
        SetCheckSilently(item, checked);
}

void ZrLayerPaneBase::SetCheckSilently(QTreeWidgetItem* item, bool checked)
{
    ++m_syncing;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    --m_syncing;
}

void ZrLayerPaneBase::Expand(model::ZrTreeItem handle)
{
    if (QTreeWidgetItem* item = ItemOf(handle))
        item->setExpanded(true);
}

void ZrLayerPaneBase::SelectItem(model::ZrTreeItem handle)
{
    ++m_syncing;
    // A null or unknown handle clears the current item.
    m_tree->setCurrentItem(ItemOf(handle));
    --m_syncing;
    // The guard kept ApplySelection from running, so the slider and buttons are brought up to date
    // here.
    SyncSlider();
}

// Stores a bare pointer that ItemFlag later reads through. The group must outlive the item or be
// replaced here first.
void ZrLayerPaneBase::SetItemGroup(model::ZrTreeItem handle, model::CBaseGroup* group)
{
    if (QTreeWidgetItem* item = ItemOf(handle))
        m_data[item].group = group;
}

model::CBaseGroup* ZrLayerPaneBase::GetItemGroup(model::ZrTreeItem handle) const
{
    const ItemData* data = DataOf(ItemOf(handle));
    return data ? data->group : nullptr;
}

// The flag stays with the caller and is read through this address at a later click, so it must
// remain valid as long as the item holds it.
void ZrLayerPaneBase::SetItemViewFlag(model::ZrTreeItem handle, bool* visible)
{
    if (QTreeWidgetItem* item = ItemOf(handle))
        m_data[item].viewFlag = visible;
}

bool* ZrLayerPaneBase::GetItemViewFlag(model::ZrTreeItem handle) const
{
    const ItemData* data = DataOf(ItemOf(handle));
    return data ? data->viewFlag : nullptr;
}

void ZrLayerPaneBase::SetItemViewId(model::ZrTreeItem handle, int viewId)
{
    // The first setter called for an item creates its record; the fields not yet set keep their
    // defaults of null, null and -1.
    if (QTreeWidgetItem* item = ItemOf(handle))
        m_data[item].viewId = viewId;
}

int ZrLayerPaneBase::GetItemViewId(model::ZrTreeItem handle) const
{
    // A handle that is not live becomes null, which is no key in m_data, so DataOf needs no check
    // of its own.
    const ItemData* data = DataOf(ItemOf(handle));
    return data ? data->viewId : -1;
}

const ZrLayerPaneBase::ItemData* ZrLayerPaneBase::DataOf(QTreeWidgetItem* item) const
{
    const auto it = m_data.find(item);
    return it == m_data.end() ? nullptr : &it->second;
}

// ---- user actions ------------------------------------------------------------------

void ZrLayerPaneBase::OnCurrentItemChanged(QTreeWidgetItem* item)
{
    // The item is null when the tree loses its current item; there is then nothing to apply.
    if (m_syncing || !item)
        return;
    ApplySelection(item);
}

bool ZrLayerPaneBase::ItemFlag(QTreeWidgetItem* item) const
{
    const ItemData* data = DataOf(item);
    if (!data)
        return false;
    // A group takes precedence over a view flag. An item with neither counts as unchecked.
    return data->group ? data->group->visible : (data->viewFlag && *data->viewFlag);
}

void ZrLayerPaneBase::OnItemChanged(QTreeWidgetItem* item)
{
    // itemChanged reports text, icon and check state alike, so the handler has to work out below
    // which one changed.
    if (m_syncing || !IsLive(item))
        return;
    // For a visible layer whose box was just cleared, was is true and now is false. The box goes
    // back to checked and ToggleCheck then turns off flag and box together, so a toggle that
    // changes nothing leaves both in agreement.
    const bool was = ItemFlag(item);
    const bool now = item->checkState(0) == Qt::Checked;
    if (now == was)
        return; // not the check box (a text change)
    // The box was flipped by the click: undo it, the toggle sets it again.
    SetCheckSilently(item, was);
    ToggleCheck(item);
}

void ZrLayerPaneBase::UpdateTransparencyLabel()
{
    const int span = m_slider->maximum() - m_slider->minimum();
    // Position 128 of 0 to 255 gives 50.196 and is shown as 50%; position 255 gives 100%. An empty
    // range gives 0 and avoids the division.
    const double percent = span > 0 ? m_slider->value() * 100.0 / span : 0.0;
    m_label->setText(QString::asprintf("Transparency:%0.0lf%%", percent));
}

void ZrLayerPaneBase::UpdateActions()
{
    // Buttons and menu entries both take their state from OnUpdateCommand, so a rule changed there
    // reaches both.
    for (auto& [id, action] : m_actions) {
        ZrCommandState state;
        OnUpdateCommand(id, state);
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

// ---- what both panes do alike ------------------------------------------------------

void ZrLayerPaneBase::SyncSlider()
{
    // Without a current layer the slider is off at fully opaque.
    const model::CBaseGroup* current = ActiveCurrentLayer().current;
    // Without the guard, setValue would raise valueChanged and write the opacity back to the layer
    // as if the user had moved the slider.
    ++m_syncing;
    m_slider->setValue(current ? current->GetOpacity() : 255);
    m_slider->setEnabled(current != nullptr);
    --m_syncing;
    UpdateTransparencyLabel();
    UpdateActions();
}

void ZrLayerPaneBase::SetOpacityFromSlider(int position)
{
    const ActiveLayer active = ActiveCurrentLayer();
    model::CBaseGroup* current = active.current;
    // A non-null current layer implies a document and a view, as ActiveLayer promises; both are
    // used below without a check, so a derived pane must keep to that.
    if (!current)
        return;
    // Letting go of the thumb where it started neither opens an edit scope nor marks the page
    // modified.
    if (current->GetOpacity() != position) {
        // The scope lasts to the end of this block and so covers the change and the modified flag,
        // but not the refresh.
        MapEditScope scope(active.doc);
        current->SetOpacity(position);
        // The opacity is saved with the page.
        active.doc->SetModifiedFlag(true);
    }
    UpdateTransparencyLabel();
    active.view->RefreshView(true);
}

bool ZrLayerPaneBase::OnCommand(int id)
{
    // Asked anew at each call, because a button or menu may show a state that has since changed.
    ZrCommandState state;
    OnUpdateCommand(id, state);
    if (!state.enabled)
        return false;
    switch (id) {
    case kCmdRename:
        // Just opens the editor. The new name arrives later through the delegate and RenameItem,
        // after this command has returned.
        m_tree->editItem(m_tree->currentItem(), 0);
        break;
    case kCmdDelete:
        DeleteSelected();
        break;
    case kCmdMoveUp:
    case kCmdMoveDown:
    case kCmdTop:
        MoveSelected(id);
        break;
    case kCmdMovable:
        ToggleMovable();
        break;
    case kCmdCopy:
        CopySelected();
        break;
    case kCmdHelp:
        OpenHelpTopic(HelpTopic());
        break;
    default:
        // New layer, edit, clone and palette end up here. An id the derived pane does not know
        // returns false and skips the sync.
        if (!RunCommand(id, state))
            return false;
        break;
    }
    SyncSlider();
    return true;
}

void ZrLayerPaneBase::AfterChange(ZrPageDocument* doc, ZrPageView* view, bool modified)
{
    if (modified && doc)
        doc->SetModifiedFlag(true);
    // The view is refreshed even when modified is false, for changes that are shown but not saved.
    if (view)
        view->RefreshView(true);
    SyncSlider();
}

void ZrLayerPaneBase::OpenHelpTopic(const QString& topic)
{
    const QString file = CZoralDialogEx::ResolveHelpFile(ProcessTools::m_strExePATH, topic);
    // An empty result means there is no file to show, and the command then does nothing.
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void ZrLayerPaneBase::SetEditCommandState(ZrCommandState& state, bool enabled, bool editing)
{
    state.enabled = enabled;
    state.checkable = true;
    state.checked = editing;
    // The context menu prefers this text to its own entry, so a pane that fills the edit state
    // here shows it in place of "Edit".
    state.text = editing ? QStringLiteral(" Editing") : QStringLiteral("Start Editing");
}

QString ZrLayerPaneBase::PaneText(const char* english, const char* chinese)
{
    // Both texts are read as UTF-8, which the Chinese literals need; Latin-1 would garble them.
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

ZrLayerPaneBase::MenuEntries ZrLayerPaneBase::LayerMenuHead(bool editable)
{
    MenuEntries menu;
    if (editable) {
        menu.push_back({kCmdEdit, PaneText("Edit", "编辑")});
        // Added together with "Edit", so the menu of a layer that is not editable does not begin
        // with a separator.
        menu.push_back({kMenuSeparator, QString()});
    }
    menu.insert(menu.end(), {{kCmdCopy, PaneText("Copy", "复制")},
                             {kCmdMovable, PaneText("Move", "移动")},
                             {kCmdDelete, PaneText("Delete", "删除")},
                             {kCmdClone, PaneText("Clone", "克隆")},
                             {kCmdGrdPalette, PaneText("GRD Palette", "网格调色板")}});
    return menu;
}

ZrLayerPaneBase::MenuEntries ZrLayerPaneBase::RenameAndOrderMenu()
{
    return {{kCmdRename, PaneText("Rename", "重命名")},
            {kMenuSeparator, QString()},
            {kCmdTop, PaneText("Top", "置顶")},
            {kCmdMoveUp, PaneText("Move Up", "上移")},
            {kCmdMoveDown, PaneText("Move Down", "下移")}};
}

bool ZrLayerPaneBase::ConfirmDelete(const QString& question)
{
    // Any answer other than Yes counts as a refusal.
    return ZrMessageBox::Show(question, PaneText("Tip!", "提示！"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Warning, this)
           == QMessageBox::Yes;
}

void ZrLayerPaneBase::WarnLayerExists()
{
    ZrMessageBox::Show(PaneText("This map layer already exists!", "该地图图层已存在！"), CMainFrame::AppTitle(),
                       QMessageBox::Ok, QMessageBox::Warning, this);
}

// ---- layout -------------------------------------------------------------------------

void ZrLayerPaneBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The toolbar's preferred height also serves as the height of the label and slider row, so the
    // tree starts below two rows.
    const int t = m_toolbar->sizeHint().height();
    // 80 pixels, or what "Transparency:100%" needs in the installed face.
    const int text = m_label->fontMetrics().horizontalAdvance(QStringLiteral("Transparency:100%"));
    const int l = std::max(80, text + 4 + m_label->indent());
    m_toolbar->setGeometry(0, 0, w, t);
    m_label->setGeometry(0, t, l, t);
    m_slider->setGeometry(l, t, std::max(0, w - l), t);
    // Leaves a one-pixel border. At 300 by 400 with t = 24 the tree gets x 1, y 49, width 298 and
    // height 350. The lower bound of 0 keeps a tiny pane from asking for negative sizes.
    m_tree->setGeometry(1, 2 * t + 1, std::max(0, w - 2), std::max(0, h - 2 * t - 2));
}

void ZrLayerPaneBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The derived pane is complete by now, so its virtual methods can be called, and the current
    // layer may have changed while the pane was hidden.
    SyncSlider();
}

void ZrLayerPaneBase::keyPressEvent(QKeyEvent* event)
{
    // Reached when the child with the focus left the key unhandled. Return moves the focus to the
    // tree and is accepted, so it does not travel on to the parent window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_tree->setFocus();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zr
