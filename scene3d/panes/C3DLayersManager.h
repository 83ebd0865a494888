#pragma once
// The contents of the main frame's 3-D layer pane: a toolbar over a tree of
// the active 3-D map's layers (the scene's own item model: five groups, one
// checkable item per layer). From it the user creates, deletes, renames,
// reorders, shows and hides layers and opens a layer's properties. Every
// command re-reads the active window through the context source, so the
// pane keeps no layer of its own.
#include <QString>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class QAction;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QToolBar;

namespace zr {
struct ZrCommandState;
} // namespace zr

namespace zr::scene3d {

class C3DLayer;
class C3DView;
class CDlgDockLayer;
class Zr3DBase;
class Zr3DSceneOwner;
class C3DLayersManager;

// What the pane acts on: the active 3-D window's document, view and layer
// properties dialog; all null without an active 3-D window.
struct C3DPaneContext {
    Zr3DSceneOwner* owner = nullptr;
    C3DView* view = nullptr;
    CDlgDockLayer* properties = nullptr;
    // "Create Layer" of the document; empty: none.
    std::function<bool()> createLayer;

    Zr3DBase* Scene() const;
};

// The tree: in-place editing of layer items only (the pane renames; the
// model never takes the typed text itself), a context menu asked of the pane.
class C3DLayerTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit C3DLayerTreeCtrl(C3DLayersManager* pane);
    using QTreeView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    C3DLayersManager* m_pane;
};

class C3DLayersManager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCmdCreateLayer = 33064;
    static constexpr int kCmdDelete = 33065;
    static constexpr int kCmdUp = 33066;
    static constexpr int kCmdDown = 33067;
    static constexpr int kCmdTop = 33068;
    static constexpr int kCmdRename = 4;
    static constexpr int kCmdVolume = 33411;
    static constexpr int kCmdVoxelInfo = 33408;
    static constexpr int kCmdProperties = 33407;
    static constexpr int kCmdHelp = 57670;
    static constexpr int kMenuSeparator = 0;
    static constexpr const char* kHelpTopic =
        "help\\Zoral Help.chm::LayerManagementAreaFolder\\3DLayerManagementArea.htm";

    explicit C3DLayersManager(QWidget* parent = nullptr);
    ~C3DLayersManager() override;

    // The tree model the documents fill (not owned; null shows nothing).
    void SetModel(QStandardItemModel* model);
    QStandardItemModel* Model() const { return m_model; }
    // Where the active window comes from (the frame's installer sets it).
    void SetContextSource(std::function<C3DPaneContext()> source) { m_context = std::move(source); }
    C3DPaneContext Context() const;

    // ---- commands ----
    bool OnCommand(int id);
    void OnUpdateCommand(int id, ZrCommandState& state) const;
    // The layer of the selected item when it is a layer item, else null.
    C3DLayer* GetSelectedLayer() const;
    // Selects the item of a layer (tests, and after a move).
    void SelectLayer(const C3DLayer* layer);

    // A click on a layer item (the check box already flipped by the tree):
    // the layer shows in the properties dialog and the view redraws.
    void OnLayerClicked(const QModelIndex& index);
    void OnDoubleClicked(const QModelIndex& index);
    // The end of in-place editing; false when refused or unchanged.
    bool RenameLayer(C3DLayer* layer, const QString& typed);
    bool CanEditLabel(const QModelIndex& index) const;
    // The context menu's entries for an item (id, text); empty: no menu.
    std::vector<std::pair<int, QString>> ContextMenuFor(const QModelIndex& index) const;

    // ---- for inspection ----
    C3DLayerTreeCtrl* Tree() const { return m_tree; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QAction* Action(int id) const;
    // Toolbar buttons from OnUpdateCommand.
    void UpdateActions();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnItemChanged(QStandardItem* item);
    void DeleteSelected();
    void MoveSelected(int id);
    void RunProperties();
    // Volume Estimation and Voxel Information: the selected layer's runner.
    void RunLayerCommand(int id);
    // After a change the map saves: modified, view redrawn.
    void AfterChange(const C3DPaneContext& ctx, bool refit);

    C3DLayerTreeCtrl* m_tree = nullptr;
    QToolBar* m_toolbar = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::function<C3DPaneContext()> m_context;
    std::unordered_map<int, QAction*> m_actions;
    int m_syncing = 0;
};

} // namespace zr::scene3d
