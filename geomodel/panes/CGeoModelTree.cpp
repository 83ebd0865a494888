/*
 * Shows the model library's items in a tree view and turns each user action on them into a call to
 * the library, followed by an update of the model window's views. Clicks and typed labels pass
 * from the delegate through a queued call, so the library may rebuild its items without the view
 * being in the middle of an event on them. Code that calls the library keeps a persistent index
 * and fetches the item again afterwards. Three counters, for restoring, for the tree's own calls
 * and for moving rows, keep programmatic changes from being taken for the user's. Layers are found
 * by comparing a stored address with the layers the model holds, and views are reached through the
 * window of the model's document.
 */
#include "geomodel/panes/CGeoModelTree.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>

#include "app/CMainFrame.h"
#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/panes/GeoModelTreeImages.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::geomodel {

namespace {

using strata::GeoTreeCheck;

// The language is asked on each call, so a text built after a language switch comes out in the new
// one.
QString GeoTreeText(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// One set for the whole program: what SetActions stores applies to every tree. Entries are kept as
// given, empty ones included, and are filled in only when Actions() copies them.
GeoModelTreeActions& GeoTreeActionSlots()
{
    static GeoModelTreeActions given;
    return given;
}

// Item kinds the library does not name but the tree still handles.
constexpr int kGeoTreeLayerNoDelete = 1000;
constexpr int kGeoTreeObject = 1100;
constexpr int kGeoTreeFurtherPoints = 1413;
constexpr int kGeoTreeObject2 = 1600;
constexpr int kGeoTreeOther3D = 5100;
constexpr int kGeoTreeExtra3D = 6100;

// These kinds get Properties in the menu and rename their tab with the label. The first of them is
// refused Delete by ContextMenuFor.
bool GeoTreeIsLayerKind(int kind)
{
    return kind == kGeoTreeLayerNoDelete || kind == strata::kTreePlan || kind == strata::kTreeSection;
}

bool GeoTreeIs3DKind(int kind)
{
    return kind == strata::kTreeInterfaces || kind == strata::kTreeBlock || kind == kGeoTreeExtra3D;
}

// Renaming one of these rebuilds the images of the 2-D views, where a renamed layer only has them
// redrawn.
bool GeoTreeIsObjectKind(int kind)
{
    return kind == kGeoTreeObject || kind == strata::kTreePicture || kind == strata::kTreeGrid ||
           kind == strata::kTreeVector || kind == kGeoTreeObject2;
}

// Hiding or deleting one of these touches points a view may have selected, so both paths clear
// selections in the layer's view.
bool GeoTreeIsStrataKind(int kind)
{
    return kind == strata::kTreeStrataData || kind == strata::kTreeStratumData || kind == strata::kTreeOccurrences ||
           kind == strata::kTreeFeaturePoints;
}

// The defaults of every empty entry: the library, the views, the dialogs.
GeoModelTreeActions GeoTreeWithDefaults(GeoModelTreeActions a)
{
    // The set comes in by value, so filling it leaves the stored one as it was; an entry that is
    // empty there takes the default on each call.
    if (!a.check)
        a.check = [](strata::ZrGeoModelBase& m, const QStandardItem& item, bool checked) {
            return m.ApplyTreeCheck(item, checked);
        };
    if (!a.expanded)
        a.expanded = [](strata::ZrGeoModelBase& m, const QStandardItem& item, bool expanded) {
            m.ApplyTreeExpanded(item, expanded);
        };
    if (!a.canRename)
        a.canRename = [](const strata::ZrGeoModelBase& m, const QStandardItem& item) {
            return m.CanRenameTreeItem(item);
        };
    if (!a.rename)
        a.rename = [](strata::ZrGeoModelBase& m, const QStandardItem& item, const QString& text) {
            return m.ApplyTreeRename(item, text);
        };
    if (!a.deleteItem)
        a.deleteItem = [](strata::ZrGeoModelBase& m, const QStandardItem& item) { return m.DeleteTreeItem(item); };
    // Any kind other than occurrences selects feature points, so callers must check the kind
    // first, as OnSelected and ModifyPoints do.
    if (!a.selectPoints)
        a.selectPoints = [](CGeoModelView& view, int kind, const QString& stratum) {
            if (kind == strata::kTreeOccurrences)
                view.SelectStrataOccurrences(stratum);
            else
                view.SelectStrataFeatures(stratum);
        };
    if (!a.clearSelection)
        a.clearSelection = [](CGeoModelView& view, int which) { view.ClearSelection(which); };
    if (!a.modifyFeatures)
        a.modifyFeatures = GeoModelModifyStrataFeaturePointDlg;
    if (!a.modifyOccurrences)
        a.modifyOccurrences = GeoModelModifyStrataOccurrencePointDlg;
    if (!a.layerProperty)
        a.layerProperty = GeoModelLayerPropertyDlg;
    return a;
}

// Images, the highlight of the active plan and section, check boxes routed
// through the model, and label edits that never write the item themselves.
class GeoTreeDelegate : public QStyledItemDelegate {
public:
    explicit GeoTreeDelegate(CGeoModelTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // Writes nothing to the item model: the old label stays until RenameItem has the model's
    // consent. The text is taken now because the editor closes before the queued rename runs.
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            m_tree->QueueRename(index, line->text());
    }

    // Takes over check box input because the base delegate would flip the state in the item model
    // by itself, before the library could refuse. Returning true marks the event as used; false
    // leaves it to the view, for example to select the row.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) ||
            !index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* me = static_cast<QMouseEvent*>(event);
            // Only a left button event on the box itself counts; one on the label or image returns
            // false and so still selects the row or starts an edit.
            if (me->button() != Qt::LeftButton || !CheckRect(option, index).contains(me->position().toPoint()))
                return false;
            // Press and double click are swallowed; the release decides.
            if (event->type() == QEvent::MouseButtonRelease)
                m_tree->QueueCheckClick(index);
            return true;
        }
        case QEvent::KeyPress: {
            // The keyboard takes the same queued path as the mouse, so both get the same answer
            // from the model.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            m_tree->QueueCheckClick(index);
            return true;
        }
        default:
            return false;
        }
    }

    // The option must be completed first: the style places the box from the features and sizes set
    // there, the item's image among them. Hit tests and CGeoModelTree::CheckBoxRect both use this,
    // so they agree with each other.
    QRect CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        const QVariant image = index.data(strata::kTreeImageRole);
        bool ok = false;
        const int n = image.toInt(&ok);
        // A missing, non-numeric or out-of-range image number leaves the row as the base class set
        // it up.
        if (image.isValid() && ok && n >= 0 && n < kGeoTreeImageCount) {
            opt->icon = m_tree->TreeImage(n);
            opt->features |= QStyleOptionViewItem::HasDecoration;
            opt->decorationSize = QSize(16, 16);
        }
        if (IsHighlighted(index)) {
            // The normal and the selected colours are set alike, so an active plan or section
            // looks the same whether or not its row is selected.
            opt->backgroundBrush = QColor(51, 153, 255);
            opt->palette.setColor(QPalette::Text, Qt::white);
            opt->palette.setColor(QPalette::HighlightedText, Qt::white);
            opt->palette.setColor(QPalette::Highlight, QColor(51, 153, 255));
        }
    }

private:
    // The active items are only compared by address, never read, so this holds even while the
    // library is replacing them.
    bool IsHighlighted(const QModelIndex& index) const
    {
        QStandardItemModel* tree = m_tree->TreeModel();
        if (!tree || index.model() != tree)
            return false;
        const QStandardItem* item = tree->itemFromIndex(index);
        return item && (item == CGeoModelDoc::ActivePlanItem() || item == CGeoModelDoc::ActiveSectionItem());
    }

    CGeoModelTree* m_tree;
};

} // namespace

CGeoModelTree::CGeoModelTree(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is left out, so it keeps opening and closing branches. These triggers only
    // ask for an editor; edit() lets the model decide.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(16, 16));
    // CheckBoxRect casts the view's delegate to this type without a check, so another delegate
    // must not be put in its place.
    setItemDelegate(new GeoTreeDelegate(this));
    for (int i = 0; i < kGeoTreeImageCount; ++i)
        m_images[size_t(i)] = GeoModelTreeImage(i);
    // Both signals also come when RestoreBelow expands items; OnExpandedChanged tells the two
    // cases apart by m_restoring.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { OnExpandedChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { OnExpandedChanged(index, false); });
}

CGeoModelTree::~CGeoModelTree() = default;

// Replaces the whole set, so an entry left empty goes back to its default even if an earlier call
// had filled it.
void CGeoModelTree::SetActions(const GeoModelTreeActions& actions) { GeoTreeActionSlots() = actions; }

GeoModelTreeActions CGeoModelTree::Actions()
{
    // A copy: a dialog may replace the set while it runs.
    return GeoTreeWithDefaults(GeoTreeActionSlots());
}

const QIcon& CGeoModelTree::TreeImage(int index) const
{
    // The result is a reference, so an index out of range needs an empty icon that outlives the
    // call.
    static const QIcon none;
    return index >= 0 && index < kGeoTreeImageCount ? m_images[size_t(index)] : none;
}

// The order of connections matters, as slots run in the order they were connected: first the row
// counters, then the view's own handlers made by setModel, then the restoring of expansion, which
// needs the view to know the new rows.
void CGeoModelTree::SetTreeModel(QStandardItemModel* tree)
{
    if (m_tree == tree)
        return;
    // Cuts every connection from the old item model to this view, so its later changes neither
    // count rows nor restore expansion here.
    if (m_tree)
        disconnect(m_tree, nullptr, this, nullptr);
    m_tree = tree;
    // The old model's closing signals no longer arrive, so a count left open would block
    // OnSelected for good.
    m_modelChanging = 0;
    if (tree) {
        // Connected before the view's own handlers: the selection model moves
        // the current item off removed rows while they go, and that move
        // (a refill after an edit) is no click of the user's.
        const auto begin = [this] { ++m_modelChanging; };
        // Stops at 0, so an end whose beginning came before the connection cannot make the count
        // negative and hide the next change.
        const auto end = [this] { m_modelChanging = std::max(0, m_modelChanging - 1); };
        connect(tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(tree, &QAbstractItemModel::rowsRemoved, this, end);
        connect(tree, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(tree, &QAbstractItemModel::rowsInserted, this, end);
    }
    setModel(tree);
    if (!tree)
        return;
    // Every refresh of the library rebuilds items: their expansion comes
    // back from what the model stores.
    connect(tree, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) { RestoreBelow(parent, first, last); });
    // A reset reports no inserted rows, so the whole tree has to be restored.
    connect(tree, &QAbstractItemModel::modelReset, this, &CGeoModelTree::RestoreExpansion);
    // setModel gives the view a new selection model each time, so this must come after it and be
    // made again for each item model. Moves by arrow key arrive here as well as clicks.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnSelected(current); });
    RestoreExpansion();
}

// Only the library's model changes here; the items come from SetTreeModel. The repaint also
// refreshes the highlight of the active plan and section.
void CGeoModelTree::SetModel(strata::ZrGeoModelBase* model)
{
    m_model = model;
    RestoreExpansion();
    viewport()->update();
}

// Gives the dialogs their parent. The views are updated through ModelWindow() instead, which does
// not depend on which window is active.
CChildFrameGeoModel* CGeoModelTree::ActiveModelWindow() const
{
    if (!m_model || !m_activeWindow)
        return nullptr;
    CChildFrameGeoModel* window = m_activeWindow();
    // Views of another model are never touched for this one's items.
    CGeoModelDoc* doc = window ? window->GetModelDoc() : nullptr;
    return doc && doc->GetModel() == m_model ? window : nullptr;
}

// The gate for every index from outside: an invalid one, or one of another item model, gives null.
QStandardItem* CGeoModelTree::ItemAt(const QModelIndex& index) const
{
    if (!m_tree || !index.isValid() || index.model() != m_tree)
        return nullptr;
    return m_tree->itemFromIndex(index);
}

// A missing or non-numeric kind gives 0. ContextMenuFor and ShowContextMenu therefore test
// separately whether the kind is there at all.
int CGeoModelTree::ItemKind(const QModelIndex& index)
{
    bool ok = false;
    const int kind = index.data(strata::kTreeKindRole).toInt(&ok);
    return ok ? kind : 0;
}

strata::C2DGMLayer* CGeoModelTree::ItemLayer(const QModelIndex& index) const
{
    if (!m_model || !index.isValid())
        return nullptr;
    // The item carries the layer's address as a plain number. It is turned back into a layer only
    // by matching it against the model's list, so the address of a layer no longer listed gives
    // null.
    const auto raw = index.data(strata::kTreeLayerRole).value<quintptr>();
    // Only a layer the shown model holds is ever dereferenced.
    for (int i = 0; i < m_model->Get2DLayerCount(); ++i) {
        strata::C2DGMLayer* layer = m_model->Get2DLayer(i);
        if (layer && reinterpret_cast<quintptr>(layer) == raw)
            return layer;
    }
    return nullptr;
}

CChildFrameGeoModel* CGeoModelTree::ModelWindow() const
{
    // The model's own window, whichever window is active: its views hold
    // the model's layers.
    CGeoModelDoc* doc = CGeoModelDoc::OfModel(m_model);
    return doc ? doc->Frame() : nullptr;
}

// Every kind other than a section gets the plan tabs; null when the model has no window.
CGeoModelTabView* CGeoModelTree::TabViewFor(int layerKind) const
{
    CChildFrameGeoModel* window = ModelWindow();
    if (!window)
        return nullptr;
    return layerKind == strata::kLayerSection ? window->GetSectionTabPane() : window->GetPlanTabPane();
}

// A null layer is accepted and gives null, so callers may pass on ItemLayer's result unchecked.
// The tab changes only when a view was found.
CGeoModelView* CGeoModelTree::FindLayerViewAndSelect(strata::C2DGMLayer* layer, bool select)
{
    if (!layer)
        return nullptr;
    CGeoModelTabView* tabs = TabViewFor(layer->kind);
    CGeoModelView* view = tabs ? tabs->FindLayerView(layer) : nullptr;
    if (view && select)
        tabs->SelectLayerTab(layer);
    return view;
}

void CGeoModelTree::Repaint3DView()
{
    if (CChildFrameGeoModel* window = ModelWindow())
        if (CGeoModel3DView* view = window->Get3DViewPane())
            view->Redraw();
}

void CGeoModelTree::RedrawAllViews(bool rebuild)
{
    // The model's window may be shown beside the active one.
    CChildFrameGeoModel* window = ModelWindow();
    if (!window)
        return;
    // Only the current tab on each side is redrawn; views on the other tabs are not touched here.
    for (CGeoModelTabView* tabs : {window->GetPlanTabPane(), window->GetSectionTabPane()})
        if (CGeoModelView* view = tabs ? tabs->ActiveView() : nullptr)
            view->Redraw(rebuild);
    Repaint3DView();
}

// ---- check boxes ----

QRect CGeoModelTree::CheckBoxRect(const QModelIndex& index) const
{
    if (!index.isValid() || !index.data(Qt::CheckStateRole).isValid())
        return QRect();
    QStyleOptionViewItem opt;
    // Builds the kind of option the view hands the delegate when it paints, so the box comes out
    // in viewport pixels.
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    auto* delegate = static_cast<GeoTreeDelegate*>(itemDelegate());
    return delegate->CheckRect(opt, index);
}

GeoTreeCheck CGeoModelTree::OnCheckClicked(const QModelIndex& index)
{
    QStandardItem* item = ItemAt(index);
    if (!item || !m_model)
        return GeoTreeCheck::Ignored;
    const int kind = ItemKind(index);
    strata::C2DGMLayer* layer = ItemLayer(index);
    const Qt::CheckState before = item->checkState();
    // A partly checked box counts as not checked, so a click on it asks for checked.
    const bool checked = before != Qt::Checked;
    const QPersistentModelIndex held(index);
    // A refill moves the current item: that is no selection of the user's.
    ++m_busy;
    const GeoTreeCheck result = Actions().check(*m_model, *item, checked);
    --m_busy;
    // The model may have rebuilt its items meanwhile.
    item = held.isValid() ? ItemAt(held) : nullptr;
    // The library may have changed the box before refusing, so the old state is put back. Any
    // other answer, Ignored included, lets the box take the new state below.
    if (result == GeoTreeCheck::Refused) {
        if (item && item->checkState() != before)
            item->setCheckState(before);
        return result;
    }
    if (item && item->isCheckable())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    if (result == GeoTreeCheck::Changed3D) {
        Repaint3DView();
    } else if (result == GeoTreeCheck::Changed2D) {
        // Points just hidden must not stay selected: a delete would take
        // points the user no longer sees.
        if (GeoTreeIsStrataKind(kind) && layer)
            if (CGeoModelView* view = FindLayerViewAndSelect(layer, false))
                Actions().clearSelection(*view, 0);
        RedrawAllViews(true);
    }
    return result;
}

void CGeoModelTree::QueueCheckClick(const QModelIndex& index)
{
    // The model refills the branch it changes, deleting the item: never
    // while the view is still handling the click on it.
    const QPersistentModelIndex held(index);
    // The tree is the context of the call, so it is dropped if the tree is destroyed first. Two
    // quick clicks each read the state when they run: unchecked becomes checked, then unchecked
    // again.
    QMetaObject::invokeMethod(
        this,
        [this, held] {
            if (held.isValid())
                OnCheckClicked(held);
        },
        Qt::QueuedConnection);
}

void CGeoModelTree::QueueRename(const QModelIndex& index, const QString& typed)
{
    const QPersistentModelIndex held(index);
    QMetaObject::invokeMethod(
        this,
        [this, held, typed] {
            if (held.isValid())
                RenameItem(held, typed);
        },
        Qt::QueuedConnection);
}

// ---- expansion ----

void CGeoModelTree::OnExpandedChanged(const QModelIndex& index, bool expanded)
{
    // Without the first test, restoring would send the stored states straight back to the library
    // as if the user had set them.
    if (m_restoring || !m_model)
        return;
    if (QStandardItem* item = ItemAt(index))
        Actions().expanded(*m_model, *item, expanded);
}

void CGeoModelTree::RestoreBelow(const QModelIndex& parent, int first, int last)
{
    if (!m_tree)
        return;
    // A counter rather than a flag, so a restore started inside another does not end the outer
    // one's protection.
    ++m_restoring;
    std::vector<QModelIndex> pending;
    for (int row = first; row <= last; ++row)
        pending.push_back(m_tree->index(row, 0, parent));
    // Walks the branch with its own stack instead of recursion. Children are visited even below a
    // collapsed item, so they already have their stored state when the user opens it.
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        if (!index.isValid())
            continue;
        // Items whose state the model keeps show it; the roots, which keep
        // none, show their contents.
        const QVariant stored = index.data(strata::kTreeExpandedRole);
        // Stored false collapses and stored true expands; an item with nothing stored is expanded.
        setExpanded(index, stored.isValid() ? stored.toBool() : true);
        for (int row = 0; row < m_tree->rowCount(index); ++row)
            pending.push_back(m_tree->index(row, 0, index));
    }
    --m_restoring;
}

void CGeoModelTree::RestoreExpansion()
{
    if (m_tree && m_tree->rowCount() > 0)
        RestoreBelow(QModelIndex(), 0, m_tree->rowCount() - 1);
}

// ---- label edits ----

bool CGeoModelTree::CanEditLabel(const QModelIndex& index) const
{
    const QStandardItem* item = ItemAt(index);
    return item && m_model && Actions().canRename(*m_model, *item);
}

bool CGeoModelTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The model decides which labels take an editor, whatever the library
    // marked on the item (the typed text still goes through RenameItem
    // only); the delegate sees the event either way (check boxes).
    if (QStandardItem* item = ItemAt(index)) {
        const bool allowed = CanEditLabel(index);
        // Set only on a difference, because setting it makes the item model report a change. The
        // view calls this for each possible trigger, so the flag is brought up to date just before
        // it is used.
        if (item->isEditable() != allowed)
            item->setEditable(allowed);
    }
    return QTreeView::edit(index, trigger, event);
}

bool CGeoModelTree::StartLabelEdit(const QModelIndex& index)
{
    // This trigger value makes Qt skip the view's own list of edit triggers; the editable flag set
    // in edit() still decides.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool CGeoModelTree::RenameItem(const QModelIndex& index, const QString& typed)
{
    const QString text = typed.trimmed();
    QStandardItem* item = ItemAt(index);
    // A text of blanks only is empty once trimmed and ends here. The permission is asked again
    // because the rename was queued and the model may have changed since.
    if (text.isEmpty() || !item || !m_model || !CanEditLabel(index))
        return false;
    const int kind = ItemKind(index);
    strata::C2DGMLayer* layer = ItemLayer(index);
    const QPersistentModelIndex held(index);
    // The item may be gone after the call (the model refills its branch).
    ++m_busy;
    const bool renamed = Actions().rename(*m_model, *item, text);
    --m_busy;
    if (!renamed)
        return false;
    // If the library rebuilt the row, the new item brings its own label; only a surviving item
    // that still shows something else is written.
    if (held.isValid())
        if (QStandardItem* now = ItemAt(held); now && now->text() != text)
            now->setText(text);
    if (GeoTreeIsLayerKind(kind)) {
        // The layer is read only after the model confirms it still holds it, since the rename ran
        // in between.
        if (layer && m_model->Get2DLayerID(layer) >= 0)
            if (CGeoModelTabView* tabs = TabViewFor(layer->kind))
                tabs->RenameLayerTab(layer);
        RedrawAllViews(false);
    } else if (GeoTreeIsObjectKind(kind)) {
        RedrawAllViews(true);
    } else {
        RedrawAllViews(false);
    }
    return true;
}

// ---- selection ----

void CGeoModelTree::OnSelected(const QModelIndex& index)
{
    // Drops moves that are not the user's: those during a library call, a restore, or the removal
    // or insertion of rows. The last counter is needed because a refill can start from outside
    // this class.
    if (m_busy || m_restoring || m_modelChanging || !m_model || !ItemAt(index))
        return;
    const int kind = ItemKind(index);
    strata::C2DGMLayer* layer = ItemLayer(index);
    if (GeoTreeIsLayerKind(kind)) {
        if (layer)
            FindLayerViewAndSelect(layer, true);
        RedrawAllViews(true);
    } else if (kind == strata::kTreeOccurrences || kind == strata::kTreeFeaturePoints) {
        // The points light up in their layer's view; the tab stays.
        if (CGeoModelView* view = FindLayerViewAndSelect(layer, false))
            Actions().selectPoints(*view, kind, index.data(strata::kTreeObjectRole).toString());
        RedrawAllViews(false);
    }
}

// ---- context menu ----

std::vector<std::pair<int, QString>> CGeoModelTree::ContextMenuFor(const QModelIndex& index) const
{
    // RunMenuCommand uses this list as its permission check too, so a new entry needs its rule
    // here. For example, a plan gets Rename, Delete and Properties, feature points get Delete and
    // Modify, and kind 5100 gets Rename and Delete.
    std::vector<std::pair<int, QString>> menu;
    if (!ItemAt(index) || !index.data(strata::kTreeKindRole).isValid())
        return menu;
    const int kind = ItemKind(index);
    const bool renamable = GeoTreeIsLayerKind(kind) || GeoTreeIsObjectKind(kind) || GeoTreeIs3DKind(kind) ||
                           kind == kGeoTreeOther3D;
    if (renamable)
        menu.emplace_back(kCmdRename, GeoTreeText("Rename", "重命名"));
    if ((renamable && kind != kGeoTreeLayerNoDelete) || GeoTreeIsStrataKind(kind) || kind == kGeoTreeFurtherPoints)
        menu.emplace_back(kCmdDelete, GeoTreeText("Delete", "删除"));
    if (kind == strata::kTreeOccurrences || kind == strata::kTreeFeaturePoints || kind == kGeoTreeFurtherPoints)
        menu.emplace_back(kCmdModify, GeoTreeText("Modify", "修改"));
    if (GeoTreeIsLayerKind(kind))
        menu.emplace_back(kCmdProperties, GeoTreeText("Properties", "属性"));
    return menu;
}

void CGeoModelTree::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}

void CGeoModelTree::ShowContextMenu(const QPoint& globalPos)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(globalPos));
    if (!ItemAt(index) || !index.data(strata::kTreeKindRole).isValid())
        return;
    // If the item was not current yet, this passes through OnSelected as a click would, so a
    // layer's tab is already in front when the menu opens.
    setCurrentIndex(index);
    const std::vector<std::pair<int, QString>> entries = ContextMenuFor(index);
    if (entries.empty())
        return;
    // The menu runs its own event loop, in which the tree may be destroyed or the row removed;
    // both are tested before the choice is carried out.
    QPointer<CGeoModelTree> self(this);
    const QPersistentModelIndex held(index);
    QMenu menu(this);
    for (const auto& [id, text] : entries)
        menu.addAction(text)->setData(id);
    QAction* chosen = menu.exec(globalPos);
    if (self && chosen && held.isValid())
        RunMenuCommand(held, chosen->data().toInt());
}

void CGeoModelTree::RunMenuCommand(const QModelIndex& index, int id)
{
    if (!ItemAt(index) || !m_model)
        return;
    // Callers can pass any id, so it must be one the item's own menu offers. Delete for kind 1000,
    // for example, is ignored.
    bool offered = false;
    for (const auto& entry : ContextMenuFor(index))
        offered = offered || entry.first == id;
    if (!offered)
        return;
    switch (id) {
    case kCmdRename:
        StartLabelEdit(index);
        break;
    case kCmdDelete:
        DeleteItem(index);
        break;
    case kCmdModify:
        ModifyPoints(index);
        break;
    case kCmdProperties:
        ShowProperties(index);
        break;
    default:
        break;
    }
}

void CGeoModelTree::DeleteItem(const QModelIndex& index)
{
    QStandardItem* item = ItemAt(index);
    if (!item)
        return;
    const QString question =
        GeoTreeText("Do you want to delete %1 and all its data?", "是否删除%1及其所有数据？").arg(item->text());
    QPointer<CGeoModelTree> self(this);
    const QPersistentModelIndex held(index);
    // The question also runs an event loop: afterwards the tree, the model and the row are tested
    // again, and kind and layer are read only then.
    if (!ZrMessageBox::AskYesNo(question, CMainFrame::AppTitle(), this) || !self || !m_model || !held.isValid())
        return;
    item = ItemAt(held);
    if (!item)
        return;
    const int kind = ItemKind(held);
    strata::C2DGMLayer* layer = ItemLayer(held);
    ++m_busy;
    if (kind == strata::kTreePlan || kind == strata::kTreeSection) {
        // The layer's view goes before the layer it draws; a layer whose
        // view cannot be taken away stays (the view would draw freed data).
        if (layer) {
            CGeoModelTabView* tabs = TabViewFor(layer->kind);
            if (tabs)
                tabs->RemoveLayerTab(layer);
            // With a tab view, the layer must no longer be found in it. Without one, the layer may
            // go only if the model has no window at all.
            const bool viewGone = tabs ? tabs->FindLayerView(layer) == nullptr : ModelWindow() == nullptr;
            if (viewGone)
                m_model->Delete2DLayer(layer);
        }
    } else if (GeoTreeIsStrataKind(kind)) {
        const bool deleted = Actions().deleteItem(*m_model, *item);
        // The view's selections may point at the points gone.
        if (deleted && layer && m_model->Get2DLayerID(layer) >= 0) {
            // Picks the narrowest selection to clear: 2 for occurrences, 1 for feature points and
            // 0, both, for a whole stratum or the strata data.
            const int which = kind == strata::kTreeOccurrences   ? 2
                              : kind == strata::kTreeFeaturePoints ? 1
                                                                   : 0;
            if (CGeoModelView* view = FindLayerViewAndSelect(layer, false))
                Actions().clearSelection(*view, which);
        }
    } else {
        // Drawing objects and 3-D layers; what else the model cannot delete
        // it leaves alone. It rebuilds the items it changed.
        Actions().deleteItem(*m_model, *item);
    }
    --m_busy;
    // Runs even if nothing was deleted. The counter is already back down, so selections count as
    // the user's again.
    RedrawAllViews(true);
}

// Shows the points in their view while the dialog edits them, then refills the layer's branch if
// the dialog returned 1.
void CGeoModelTree::ModifyPoints(const QModelIndex& index)
{
    const int kind = ItemKind(index);
    strata::C2DGMLayer* layer = ItemLayer(index);
    if (!layer || (kind != strata::kTreeOccurrences && kind != strata::kTreeFeaturePoints))
        return;
    const QString stratum = index.data(strata::kTreeObjectRole).toString();
    // One copy serves the whole edit, so the selections before and after the dialog come from the
    // same set even if it is replaced meanwhile.
    const GeoModelTreeActions actions = Actions();
    QPointer<CGeoModelView> view(FindLayerViewAndSelect(layer, true));
    // The view may go while the dialog runs: the refresh is switched off
    // all the same.
    bool refreshing = false;
    if (view) {
        actions.selectPoints(*view, kind, stratum);
        // The target view is set before the callback is enabled, and taken away after it is
        // disabled below, so the callback is not enabled before its view is set.
        SetGeoModelRefreshView(view);
        strata::EnableViewRefresh(GeoModelViewRefreshCallback);
        refreshing = true;
    }
    QPointer<CGeoModelTree> self(this);
    strata::ZrGeoModelBase* model = m_model;
    QWidget* parent = ActiveModelWindow() ? static_cast<QWidget*>(ActiveModelWindow()) : this;
    const int result = kind == strata::kTreeOccurrences ? actions.modifyOccurrences(*model, *layer, stratum, parent)
                                                         : actions.modifyFeatures(*model, *layer, stratum, parent);
    if (refreshing) {
        strata::DisableViewRefresh();
        SetGeoModelRefreshView(nullptr);
    }
    // The pane may have moved on to another model (or none) meanwhile.
    if (!self || m_model != model || model->Get2DLayerID(layer) < 0)
        return;
    if (result == 1) {
        // Selects the stratum's points again, as the edit may have changed which points there are.
        if (view)
            actions.selectPoints(*view, kind, stratum);
        ++m_busy;
        // Refills the layer's items; the counter keeps the resulting moves of the current item
        // from acting on the views.
        m_model->Set2DLayerTreeCtrl(layer);
        --m_busy;
        RedrawAllViews(true);
    } else {
        RedrawAllViews(false);
    }
}

// Unlike ModifyPoints, leaves the tree's items as they are and updates only the tab and the views.
void CGeoModelTree::ShowProperties(const QModelIndex& index)
{
    strata::C2DGMLayer* layer = ItemLayer(index);
    if (!layer)
        return;
    QPointer<CGeoModelTree> self(this);
    strata::ZrGeoModelBase* model = m_model;
    QWidget* parent = ActiveModelWindow() ? static_cast<QWidget*>(ActiveModelWindow()) : this;
    const int result = Actions().layerProperty(*layer, parent);
    if (!self || m_model != model || model->Get2DLayerID(layer) < 0)
        return;
    // The dialog may have renamed the layer: its tab follows.
    if (result == 1)
        if (CGeoModelTabView* tabs = TabViewFor(layer->kind))
            tabs->RenameLayerTab(layer);
    // The images are rebuilt whatever the dialog returned.
    RedrawAllViews(true);
}

} // namespace zr::geomodel
