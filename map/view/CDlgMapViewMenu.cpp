/*
 * ShowContextMenu drives the work: BuildContextMenu turns the view's modes and the layer tree into
 * a MapMenu, RunMapMenu shows it and gives back an id, and RunMapMenuChoice offers that id to the
 * view, then to the main frame's dispatcher if the view declines it. Items are plain values with
 * their submenus nested inside, so an installed runner can stand in for the QMenu popup. An id of
 * 0 means no choice, and the numbered submenu entries must be counted exactly as SelectFromSubmenu
 * counts them.
 */
#include "map/view/CDlgMapView.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrLayerTree.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/text/ZrLanguage.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <utility>

// The right-button menu of a map view: what it holds follows the view's
// modes; it is built as data, then shown as a popup whose choice runs like
// any other command of the view.

namespace zr {

namespace {

constexpr int kMenuLayerManager = 33047;
constexpr int kMenuDistance = 33159;
constexpr int kMenuAngle = 33160;
constexpr int kMenuPaperBorder = 1000000;
constexpr int kMenuHighlightParameters = 33275;
constexpr int kMenuCompletePolyline = 33145;
constexpr int kMenuDeleteSelection = 69911;
constexpr int kMenuMove = 90113;
// Entry n of the View or Map Layer submenu gets this id plus n, so the last possible one is
// 0x15000 + 1000 = 0x153E8, the end of the range SelectCommand accepts.
constexpr int kMenuSubmenuFirst = 0x15000;
// The entries the submenu's id range holds; further layers are not listed.
constexpr int kMenuSubmenuMax = 1001;
// Shared by all greyed entries. It must not be 0, or MenuFillQMenu would take them for submenus;
// being disabled, they can't come out of RunMapMenu as a choice.
constexpr int kMenuPlaceholder = 1;

// One runner serves every view of the program. It is created on first use and stays empty until
// SetMapMenuRunner fills it, which RunMapMenu takes as the sign to use a QMenu.
MapMenuRunner& MenuRunner()
{
    static MapMenuRunner runner;
    return runner;
}

// The language is read each time an item is made, so a menu built after a switch of language shows
// the new one. Both strings must be UTF-8.
QString MenuText(const char* english, const char* chinese)
{
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

MapMenuItem MenuItem(int id, const char* english, const char* chinese)
{
    return MapMenuCommand(id, english, chinese);
}

// Shown greyed out: the dialogs behind them are not part of this program.
MapMenuItem MenuPlaceholder(const char* english, const char* chinese)
{
    MapMenuItem item = MenuItem(kMenuPlaceholder, english, chinese);
    item.enabled = false;
    return item;
}

// The id is left unset, because MenuFillQMenu tells a submenu from a command by an id of 0.
MapMenuItem MenuSubmenu(const char* english, const char* chinese, std::vector<MapMenuItem> entries)
{
    MapMenuItem item;
    item.text = MenuText(english, chinese);
    item.submenu = std::move(entries);
    return item;
}

void MenuAppendMeasureAndBorder(MapMenu& menu)
{
    menu.push_back(MenuItem(kMenuDistance, "Distance Measurement", "距离测量"));
    menu.push_back(MenuItem(kMenuAngle, "Angle Measurement", "角度测量"));
    menu.push_back(MapPaperBorderItem());
}

// Calls itself for each submenu, so the nesting of the data becomes the nesting of the popup.
// Separators are tested first, ahead of the test for id 0.
void MenuFillQMenu(QMenu& target, const MapMenu& items)
{
    for (const MapMenuItem& item : items) {
        if (item.IsSeparator()) {
            target.addSeparator();
            continue;
        }
        if (item.id == 0) {
            QMenu* sub = target.addMenu(item.text);
            // A submenu without entries, as when the page has no layers, stays visible but can't
            // be opened.
            sub->setEnabled(!item.submenu.empty());
            MenuFillQMenu(*sub, item.submenu);
            continue;
        }
        QAction* a = target.addAction(item.text);
        a->setData(item.id);
        a->setEnabled(item.enabled);
        // Only a checked entry is made checkable, so the others show no empty box. This has to
        // come before setChecked, which has no effect on an action that is not checkable.
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
    }
}

} // namespace

void SetMapMenuRunner(MapMenuRunner runner) { MenuRunner() = std::move(runner); }

MapMenuItem MapMenuCommand(int id, const char* english, const char* chinese)
{
    MapMenuItem item;
    item.id = id;
    item.text = MenuText(english, chinese);
    return item;
}

void AppendMapNavigationItems(MapMenu& menu)
{
    menu.push_back(MenuItem(ZrPageView::kCmdPan, "Pan", "平移"));
    menu.push_back(MenuItem(ZrPageView::kCmdZoomIn, "Zoom In", "放大"));
    menu.push_back(MenuItem(ZrPageView::kCmdZoomOut, "Zoom Out", "缩小"));
    menu.push_back(MenuItem(ZrPageView::kCmdMarqueeZoom, "Zoom in Selected Area", "拉框放大"));
    menu.push_back(MenuItem(ZrPageView::kCmdFullPage, "Fit to Page", "全图显示"));
    menu.push_back(MenuItem(ZrPageView::kCmdLayerCentred, "Zoom to selected area", "图层居中"));
    menu.push_back(MenuItem(ZrPageView::kCmdInteractiveZoom, "Interactive Zoom", "交互缩放"));
}

MapMenuItem MapPaperBorderItem() { return MenuItem(kMenuPaperBorder, "Show/Close Paper Border", "显示/关闭纸张边框"); }

// The view gets the first chance, and the dispatcher runs only what the view returns false for.
// Ids above 0xFFFF are cut to their low 16 bits first: submenu entry 3 is 0x15003 and arrives as
// 0x5003, and Delete, 69911, arrives as 4375. A handler for such an id must therefore know its low
// form.
void RunMapMenuChoice(ZrCommandTarget& target, int chosen)
{
    if (chosen == 0)
        return;
    const int id = chosen > 0xFFFF ? chosen & 0xFFFF : chosen;
    if (target.OnCommand(id))
        return;
    if (CZoralApp* app = CZoralApp::Instance())
        if (CMainFrame* frame = app->MainFrame())
            if (ZrCommandDispatcher* dispatcher = frame->Dispatcher())
                dispatcher->Execute(id);
}

// Searches depth first, each item before its submenu. An id of 0 never matches, so separators and
// submenu titles are not found and a dismissed menu yields null.
const MapMenuItem* FindMapMenuItem(const MapMenu& menu, int id)
{
    for (const MapMenuItem& item : menu) {
        if (item.id != 0 && item.id == id)
            return &item;
        if (const MapMenuItem* inner = FindMapMenuItem(item.submenu, id))
            return inner;
    }
    return nullptr;
}

// Blocks until the user chooses or dismisses the menu. The result is 0 for no choice, which
// RunMapMenuChoice ignores.
int RunMapMenu(const MapMenu& menu, QPoint globalPos, QWidget* parent)
{
    int chosen = 0;
    if (MenuRunner()) {
        chosen = MenuRunner()(menu, globalPos);
    } else {
        QMenu popup(parent);
        MenuFillQMenu(popup, menu);
        if (QAction* a = popup.exec(globalPos))
            chosen = a->data().toInt();
    }
    // The answer is checked against the menu itself, so a runner that returns an id the menu
    // lacks, or that of a disabled entry, also ends as 0.
    const MapMenuItem* item = FindMapMenuItem(menu, chosen);
    return item && item->enabled ? chosen : 0;
}

// The navigation entries form the middle of the menu; the select mode then adds entries before and
// after them. Finishing a polyline and measuring return early, so neither shows any layer entries.
MapMenu CDlgMapView::BuildContextMenu()
{
    MapMenu menu;
    // Collecting a polyline: the only thing to do is to finish it.
    const bool profileLine = m_operation == MapViewOperation::None && m_measureMode == MapMeasureMode::None &&
                             m_gridTool == MapGridTool::ProfileLines;
    if (profileLine || m_pickMode == MapPickMode::Polyline) {
        menu.push_back(MenuItem(kMenuCompletePolyline, "Complete", "完成"));
        return menu;
    }
    AppendMapNavigationItems(menu);

    if (m_measureMode != MapMeasureMode::None) {
        AddPointCollectContextMenu(menu);
        return menu;
    }

    model::ZrBasemap* page = GetPage();
    model::ZrLayerTree* tree = page ? page->GetLayerTree() : nullptr;
    const auto layerManager = [] { return MenuItem(kMenuLayerManager, "Layer Manager", "图层管理"); };
    // Puts a block ahead of what is already in the menu and keeps the block's own order, which is
    // how layer entries end up above the navigation entries.
    const auto front = [&menu](std::vector<MapMenuItem> items) { menu.insert(menu.begin(), items.begin(), items.end()); };

    const auto layerSelectionItems = [&] {
        // Every layer of every view, numbered in tree order.
        std::vector<MapMenuItem> layers;
        model::CBaseGroup* current = GetCurrentGroup();
        int n = 0;
        for (model::ZrTreeItem view = tree ? tree->GetRootItem() : nullptr; view;
             view = tree->GetNextSiblingItem(view)) {
            for (model::ZrTreeItem layer = tree->GetChildItem(view); layer && n < kMenuSubmenuMax;
                 layer = tree->GetNextSiblingItem(layer)) {
                MapMenuItem item;
                // The count runs on across views: if the first view has 3 layers, the first layer
                // of the second gets n = 3 and id 0x15003. Skipping a layer here would shift every
                // later choice in SelectFromSubmenu.
                item.id = kMenuSubmenuFirst + n++;
                item.text = tree->GetItemText(view) + QLatin1Char('/') + tree->GetItemText(layer);
                item.checked = current && tree->GetItemGroup(layer) == current;
                layers.push_back(std::move(item));
            }
        }
        std::vector<MapMenuItem> head = {
            layerManager(),
            MenuSubmenu("Map Layer", "地图图层", std::move(layers)),
            MenuPlaceholder("Layer Coordinate System", "图层坐标系"),
            MenuPlaceholder("Cell Value of Grid", "网格单元值"),
            MenuPlaceholder("Create 3D Map", "创建三维图"),
            MenuItem(kMenuDeleteSelection, "Delete Layer", "删除图层"),
        };
        // Move needs a current layer to act on, so it is left out when there is none.
        if (current)
            head.push_back(MenuItem(kMenuMove, "Move", "移动"));
        head.push_back(MapMenuItem::Separator());
        front(std::move(head));
        menu.push_back(MapMenuItem::Separator());
        menu.push_back(MenuPlaceholder("Rendering Dialog Box", "渲染对话框"));
        menu.push_back(MapMenuItem::Separator());
        menu.push_back(MenuPlaceholder("Data Properties Statistics", "数据属性统计"));
        menu.push_back(MenuPlaceholder("Save Layer", "保存图层"));
        menu.push_back(MenuPlaceholder("Save layer to...", "图层另存为..."));
        menu.push_back(MapMenuItem::Separator());
        MenuAppendMeasureAndBorder(menu);
    };

    // Each mode only adds to the navigation entries already present; GridTool adds nothing.
    switch (m_selectMode) {
    case MapSelectMode::Cursor:
        front({layerManager(), MapMenuItem::Separator()});
        menu.push_back(MapMenuItem::Separator());
        MenuAppendMeasureAndBorder(menu);
        break;
    case MapSelectMode::ViewSelection: {
        std::vector<MapMenuItem> views;
        int n = 0;
        for (model::ZrTreeItem view = tree ? tree->GetRootItem() : nullptr; view && n < kMenuSubmenuMax;
             view = tree->GetNextSiblingItem(view)) {
            MapMenuItem item;
            // Here n counts views, not layers. SelectFromSubmenu makes the same distinction by
            // m_selectMode.
            item.id = kMenuSubmenuFirst + n++;
            item.text = tree->GetItemText(view);
            item.checked = !m_selectedView.isEmpty() && item.text == m_selectedView;
            views.push_back(std::move(item));
        }
        front({layerManager(), MenuSubmenu("View", "视图", std::move(views)),
               MenuPlaceholder("Layer Coordinate System", "图层坐标系"), MenuPlaceholder("Cell Value of Grid", "网格单元值"),
               MenuPlaceholder("Create 3D Map", "创建三维图"), MenuItem(kMenuDeleteSelection, "Delete View", "删除视图"),
               MenuItem(kMenuMove, "Move", "移动"), MapMenuItem::Separator()});
        menu.push_back(MenuPlaceholder("Rendering Dialog Box", "渲染对话框"));
        menu.push_back(MapMenuItem::Separator());
        MenuAppendMeasureAndBorder(menu);
        break;
    }
    case MapSelectMode::CadEditing:
        // The mode can be CadEditing while no editing is under way; the menu is then that of layer
        // selection.
        if (m_cadEditing)
            AddCadContextMenu(menu);
        else
            layerSelectionItems();
        break;
    case MapSelectMode::LayerSelection:
        layerSelectionItems();
        break;
    case MapSelectMode::Linkage: {
        ZrCommandState state;
        // Its settings dialog is installed from above the view.
        if (LinkLayer() && OnUpdateCommand(kMenuHighlightParameters, state)) {
            MapMenuItem item = MenuItem(kMenuHighlightParameters, "Set Highlighted Parameters", "设置高亮参数");
            item.enabled = state.enabled;
            menu.push_back(std::move(item));
        }
        break;
    }
    case MapSelectMode::GridTool:
        break;
    }
    return menu;
}

void CDlgMapView::ShowContextMenu(QPoint p)
{
    // The menu is built anew at each opening, so its checks and layer numbers match the tree of
    // that moment. The point p is in viewport coordinates.
    const MapMenu menu = BuildContextMenu();
    RunMapMenuChoice(*this, RunMapMenu(menu, m_viewport->mapToGlobal(p), m_viewport));
}

} // namespace zr
