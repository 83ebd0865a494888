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
#include "map/pane/ZrLayerPaneBase.h"

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class CMainFrame;
class QDockWidget;
struct LayerClipboard;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr {

class CDlgMapView;
class CMapDoc;
struct ZrCommandState;

// Where the pane finds the map it works on and the copy buffer.
struct LayerPaneHost {
    // The active map window's view (null: none).
    std::function<CDlgMapView*()> activeView;
    // The active map window's name ("a.map").
    std::function<QString()> windowName;
    std::function<LayerClipboard*()> clipboard;
};

class CViewGroupManagerTools : public ZrLayerPaneBase {
    Q_OBJECT
public:
    explicit CViewGroupManagerTools(LayerPaneHost host, QWidget* parent = nullptr);
    ~CViewGroupManagerTools() override;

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

    // ---- commands ----
    void OnUpdateCommand(int id, ZrCommandState& state) override;

    // ---- user actions (the widgets call these; tests too) ----
    void ToggleCheck(QTreeWidgetItem* item) override;
    bool RenameItem(QTreeWidgetItem* item, const QString& text) override;
    void OnItemDoubleClicked(QTreeWidgetItem* item) override;
    // The item is made current first.
    MenuEntries ContextMenuFor(QTreeWidgetItem* item) override;
    // Layer names only; views keep theirs.
    bool CanEditLabel(QTreeWidgetItem* item) const override;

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

protected:
    void ApplySelection(QTreeWidgetItem* item) override;
    ActiveLayer ActiveCurrentLayer() const override;
    void DeleteSelected() override;
    void MoveSelected(int id) override;
    void ToggleMovable() override;
    void CopySelected() override;
    QString HelpTopic() const override;
    bool RunCommand(int id, const ZrCommandState& state) override;
    int IconIndexOf(int image) const override;

private:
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
    void CloneSelected();
    void GrdPalette();
    void Changed(const ActiveMap& map, bool modified);

    LayerPaneHost m_host;
};

// Puts the pane into the main frame's pane 33052, makes it the tree of every
// map document made from then on and registers "Layer Manager" (33047) and
// the project tree's "Copy Layer" (10413).
void InstallLayerPane(CMainFrame& frame);
// "Layer Manager" (33047) while a window of another kind is active: the
// dock of that kind's layer pane (null: the plan pane's). Set once by the
// installer of that kind of window.
void SetLayerManagerRoute(std::function<QDockWidget*(CMainFrame&)> route);
// The frame's layer pane; null before its panes exist.
CViewGroupManagerTools* LayerPaneOf(CMainFrame& frame);

} // namespace zr
