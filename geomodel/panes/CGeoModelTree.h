#pragma once
// The model tree of the model pane: a view over the item model the model
// library fills (CGeoModelDoc::ModelTree()) for the shown model. It relays
// every event to the library's tree operations (check boxes, expand buttons,
// label edits, deletes) and keeps the views of the model's window in step;
// the items of the model's active plan and section are painted highlighted.
// The items belong to the library: the view holds none of them across a
// call into the model, which may rebuild the tree.
#include <QIcon>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QContextMenuEvent;
class QStandardItem;
class QStandardItemModel;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
enum class GeoTreeCheck;
} // namespace zr::strata

namespace zr::geomodel {

class CChildFrameGeoModel;
class CGeoModelTabView;
class CGeoModelView;

// What the tree calls in the library, the views and the dialogs: those of
// the model, the 2-D views and the model's dialogs unless replaced (tests
// script them); an empty entry puts the default back.
struct GeoModelTreeActions {
    std::function<strata::GeoTreeCheck(strata::ZrGeoModelBase&, const QStandardItem&, bool checked)> check;
    std::function<void(strata::ZrGeoModelBase&, const QStandardItem&, bool expanded)> expanded;
    std::function<bool(const strata::ZrGeoModelBase&, const QStandardItem&)> canRename;
    std::function<bool(strata::ZrGeoModelBase&, const QStandardItem&, const QString&)> rename;
    std::function<bool(strata::ZrGeoModelBase&, const QStandardItem&)> deleteItem;
    // The view selects a stratum's occurrences (kind 1411) or feature points
    // (1412); a view clears a selection (0 both, 1 features, 2 occurrences).
    std::function<void(CGeoModelView&, int kind, const QString& stratum)> selectPoints;
    std::function<void(CGeoModelView&, int which)> clearSelection;
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, QWidget*)> modifyFeatures,
        modifyOccurrences;
    std::function<int(strata::C2DGMLayer&, QWidget*)> layerProperty;
};

class CGeoModelTree : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kCmdRename = 1000;
    static constexpr int kCmdDelete = 1001;
    static constexpr int kCmdModify = 1002;
    static constexpr int kCmdProperties = 1003;

    explicit CGeoModelTree(QWidget* parent = nullptr);
    ~CGeoModelTree() override;

    // The item model the library fills (not owned).
    void SetTreeModel(QStandardItemModel* tree);
    QStandardItemModel* TreeModel() const { return m_tree; }
    // The model whose items the tree shows (not owned; null: none).
    void SetModel(strata::ZrGeoModelBase* model);
    strata::ZrGeoModelBase* GetModel() const { return m_model; }
    // Where the main frame's active model window comes from (the pane sets
    // it); without one no view is updated, the model is still told.
    void SetActiveWindowSource(std::function<CChildFrameGeoModel*()> source) { m_activeWindow = std::move(source); }
    CChildFrameGeoModel* ActiveModelWindow() const;

    static void SetActions(const GeoModelTreeActions& actions);
    static GeoModelTreeActions Actions();

    // ---- events ----
    // A click on an item's check box (the state before the click is the
    // item's). Returns what the model made of it.
    strata::GeoTreeCheck OnCheckClicked(const QModelIndex& index);
    // The same, after the view finished with the event (the model may
    // delete the item it is given).
    void QueueCheckClick(const QModelIndex& index);
    void QueueRename(const QModelIndex& index, const QString& typed);
    // Whether the item's label may be edited.
    bool CanEditLabel(const QModelIndex& index) const;
    // Opens the label editor of an item when the model allows it.
    bool StartLabelEdit(const QModelIndex& index);
    // The end of a label edit: the typed text, trimmed; false when blank or
    // refused (the old label stays).
    bool RenameItem(const QModelIndex& index, const QString& typed);
    // The newly selected item.
    void OnSelected(const QModelIndex& index);
    // The context menu's entries for an item (id, text); empty: no menu.
    std::vector<std::pair<int, QString>> ContextMenuFor(const QModelIndex& index) const;
    // One entry of the context menu chosen for an item.
    void RunMenuCommand(const QModelIndex& index, int id);
    // The context menu at a screen point (the item under it).
    void ShowContextMenu(const QPoint& globalPos);
    // Every item expanded as the model stores it (after each refresh).
    void RestoreExpansion();

    // The view of a layer in its model's window (its tab made current
    // when `select`), or null.
    CGeoModelView* FindLayerViewAndSelect(strata::C2DGMLayer* layer, bool select);
    // The item's layer when it is a layer of the shown model, else null.
    strata::C2DGMLayer* ItemLayer(const QModelIndex& index) const;
    static int ItemKind(const QModelIndex& index);

    // Where an item's check box lies (viewport pixels; empty without one).
    QRect CheckBoxRect(const QModelIndex& index) const;
    // The image of index 0..11.
    const QIcon& TreeImage(int index) const;

    using QTreeView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStandardItem* ItemAt(const QModelIndex& index) const;
    // The window of the tree's model (whether active or not), or null.
    CChildFrameGeoModel* ModelWindow() const;
    // The model window's tab view of a plan (0) or section (1) layer kind.
    CGeoModelTabView* TabViewFor(int layerKind) const;
    // The model window's active plan and section views redrawn (rebuilding
    // their images when asked) and its 3-D view repainted.
    void RedrawAllViews(bool rebuild);
    void Repaint3DView();
    void OnExpandedChanged(const QModelIndex& index, bool expanded);
    void RestoreBelow(const QModelIndex& parent, int first, int last);
    void DeleteItem(const QModelIndex& index);
    void ModifyPoints(const QModelIndex& index);
    void ShowProperties(const QModelIndex& index);

    QStandardItemModel* m_tree = nullptr;
    strata::ZrGeoModelBase* m_model = nullptr;
    std::function<CChildFrameGeoModel*()> m_activeWindow;
    std::array<QIcon, 12> m_images;
    int m_restoring = 0;
    // Selections the tree makes itself (menus, rebuilds) act on no view.
    int m_busy = 0;
    // Rows of the item model are going or coming: current-item moves then
    // are the model's, not the user's.
    int m_modelChanging = 0;
};

} // namespace zr::geomodel
