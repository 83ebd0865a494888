#pragma once
// The layer pane of plan maps: one tree of the views and layers of the
// active map window's page (every map document shows its page here while
// its window is active), with check boxes that show and hide views and
// layers, in-place renaming of layers, a toolbar, a transparency slider for
// the current layer and the layer commands (delete, reorder, clone, copy,
// movable flag, CAD editing, colour tool of grid layers).
//
// Selecting an item makes that layer (or view) the one the active map view
// works on. The tree's order is the draw order: reordering renumbers it.
#include "map/model/ZrLayerTree.h"

#include <QSlider>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <unordered_set>

class CMainFrame;
class QLabel;
class QToolBar;
class QAction;
struct LayerClipboard;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr {

class CDlgMapView;
class CMapDoc;
struct ZrCommandState;
class CViewGroupManagerTools;

// The tree control: check boxes, in-place editing of layer names (the page
// renames; the tree never takes the typed text itself), no wheel scrolling.
class CGroupTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CGroupTreeCtrl(CViewGroupManagerTools* pane);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CViewGroupManagerTools* m_pane;
};

// The transparency slider, drawn flat on the pane's colour; no thumb while
// disabled.
class ZrSliderCtrl : public QSlider {
    Q_OBJECT
public:
    explicit ZrSliderCtrl(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Where the pane finds the map it works on and the copy buffer.
struct LayerPaneHost {
    // The active map window's view (null: none).
    std::function<CDlgMapView*()> activeView;
    // The active map window's name ("a.map").
    std::function<QString()> windowName;
    std::function<LayerClipboard*()> clipboard;
};

class CViewGroupManagerTools : public QWidget, public model::ZrLayerTree {
    Q_OBJECT
public:
    // Command ids of the toolbar and the context menu.
    static constexpr int kCmdNewLayer = 33044;
    static constexpr int kCmdDelete = 33041;
    static constexpr int kCmdMoveUp = 33043;
    static constexpr int kCmdMoveDown = 33042;
    static constexpr int kCmdTop = 33045;
    static constexpr int kCmdMovable = 33046;
    static constexpr int kCmdEdit = 32853;
    static constexpr int kCmdClone = 33114;
    static constexpr int kCmdGrdPalette = 33115;
    static constexpr int kCmdRename = 4;
    static constexpr int kCmdCopy = 32797;
    static constexpr int kCmdHelp = 57670;

    explicit CViewGroupManagerTools(LayerPaneHost host, QWidget* parent = nullptr);
    ~CViewGroupManagerTools() override;

    // ---- the page's tree ----
    model::ZrTreeItem InsertItem(const QString& text, int image, model::ZrTreeItem parent, bool first) override;
    void DeleteItem(model::ZrTreeItem item) override;
    void DeleteAllItems() override;
    model::ZrTreeItem GetRootItem() const override;
    model::ZrTreeItem GetChildItem(model::ZrTreeItem item) const override;
    model::ZrTreeItem GetNextSiblingItem(model::ZrTreeItem item) const override;
    model::ZrTreeItem GetParentItem(model::ZrTreeItem item) const override;
    QString GetItemText(model::ZrTreeItem item) const override;
    void SetItemText(model::ZrTreeItem item, const QString& text) override;
    int GetItemImage(model::ZrTreeItem item) const override;
    void SetItemImage(model::ZrTreeItem item, int image) override;
    bool GetCheck(model::ZrTreeItem item) const override;
    void SetCheck(model::ZrTreeItem item, bool checked) override;
    void Expand(model::ZrTreeItem item) override;
    // Marks the item selected without acting on the view (the view, or the
    // page, is the one selecting).
    void SelectItem(model::ZrTreeItem item) override;
    void SetItemGroup(model::ZrTreeItem item, model::CBaseGroup* group) override;
    model::CBaseGroup* GetItemGroup(model::ZrTreeItem item) const override;
    void SetItemViewFlag(model::ZrTreeItem item, bool* visible) override;
    bool* GetItemViewFlag(model::ZrTreeItem item) const override;
    // After a rebuild: the view's current layer is selected again.
    void Redraw() override;

    // ---- operations for other windows ----
    // Selects the layer's item and makes it the view's current layer.
    void SelectLayerItem(model::CBaseGroup* group);
    // Selects the view item of that name (case-sensitive) and makes it the
    // view's selected view.
    void SelectViewItem(const QString& view);
    // The layer of the selected item; null for a view item or none.
    model::CBaseGroup* GetSelectedLayer() const;
    // "Transparency:N%" of the slider's position.
    void UpdateTransparencyLabel();

    // ---- commands ----
    bool OnCommand(int id);
    void OnUpdateCommand(int id, ZrCommandState& state);

    // ---- user actions (the widgets call these; tests too) ----
    // A click on an item's check box: the flag becomes the opposite.
    void ToggleCheck(QTreeWidgetItem* item);
    // The end of in-place editing; false when refused or unchanged.
    bool RenameItem(QTreeWidgetItem* item, const QString& text);
    // The slider let go at `position`: the current layer's opacity.
    void SetOpacityFromSlider(int position);
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    // The context menu's entries for an item, as (id, text) with 0 for a
    // separator; the item is made current first.
    std::vector<std::pair<int, QString>> ContextMenuFor(QTreeWidgetItem* item);

    // ---- hooks the program fills ----
    // "New Layer" of the active map document; without it the button is off.
    static void SetNewLayerHandler(std::function<void(CDlgMapView&)> handler);
    // CAD editing of the view's current layer: begin (true) or end (false),
    // and whether the view is editing that layer now. Without them "Edit"
    // is off.
    static void SetCadEditingHandlers(std::function<void(CDlgMapView&, bool begin)> edit,
                                      std::function<bool(const CDlgMapView&)> editingCurrent);
    // Makes a layer (null: none) or a view the view's current one. The
    // defaults keep the choice on the page and switch the view's selection
    // mode.
    static void SetViewSelectionHandlers(std::function<void(CDlgMapView&, model::CBaseGroup*)> selectLayer,
                                         std::function<void(CDlgMapView&, const QString&)> selectView);
    // The grid colour tool on a grid layer of the page; true when the user
    // confirmed new colours (the layer's legends then show them). Layers
    // without grid values are left alone.
    static bool RecolourGrid(CMapDoc* doc, model::ZrBasemap* page, model::CBaseGroup* layer, QWidget* parent);
    // The folder of the colour templates (default: the program's "tbl").
    static void SetColorTemplateFolder(const QString& folder);

    // ---- for inspection ----
    CGroupTreeCtrl* Tree() const { return m_tree; }
    ZrSliderCtrl* Slider() const { return m_slider; }
    QLabel* TransparencyLabel() const { return m_label; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QTreeWidgetItem* ItemOf(model::ZrTreeItem item) const;
    static model::ZrTreeItem HandleOf(QTreeWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ItemData {
        model::CBaseGroup* group = nullptr;
        bool* viewFlag = nullptr;
    };
    struct ActiveMap {
        CDlgMapView* view = nullptr;
        CMapDoc* doc = nullptr;
        model::ZrBasemap* page = nullptr;
        explicit operator bool() const { return view && doc && page; }
    };
    ActiveMap Active() const;
    // The selected item's layer while it is on the active page.
    model::CBaseGroup* SelectedLayerOnPage(const ActiveMap& map) const;
    bool IsLayerItem(QTreeWidgetItem* item) const;
    void OnCurrentItemChanged(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidgetItem* item);
    void ApplySelection(QTreeWidgetItem* item);
    // Slider and label from the view's current layer.
    void SyncSlider();
    void Forget(QTreeWidgetItem* item);
    void MoveSelected(int id);
    void DeleteSelected();
    void CloneSelected();
    void CopySelected();
    void GrdPalette();
    void ToggleMovable();
    void Changed(const ActiveMap& map, bool modified);
    void RunAction(int id);
    void UpdateActions();

    LayerPaneHost m_host;
    CGroupTreeCtrl* m_tree = nullptr;
    QToolBar* m_toolbar = nullptr;
    ZrSliderCtrl* m_slider = nullptr;
    QLabel* m_label = nullptr;
    std::unordered_map<int, QAction*> m_actions;
    std::unordered_set<QTreeWidgetItem*> m_live;
    std::unordered_map<QTreeWidgetItem*, ItemData> m_data;
    int m_syncing = 0; // > 0 while the tree changes by program, not by the user
};

// Puts the pane into the main frame's pane 33052, makes it the tree of every
// map document made from then on and registers "Layer Manager" (33047) and
// the project tree's "Copy Layer" (10413).
void InstallLayerPane(CMainFrame& frame);
// The frame's layer pane; null before its panes exist.
CViewGroupManagerTools* LayerPaneOf(CMainFrame& frame);

} // namespace zr
