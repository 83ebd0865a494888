/*
 * Turns key presses, the right-button menu and double clicks on a section page into edits of the
 * current layer or view. Keys go to the drawing tool bar's selected feature first while graphics
 * are edited, and otherwise act on the layer. A double click either recolours a grid through the
 * colour tool or starts graphic editing, on the current layer or on the one the first click has
 * just deselected. Changes to the page are made inside a MapEditScope on the document, and the
 * view is refreshed afterwards.
 */
#include "section/view/CDlgSecView.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CImgColorToolInterface.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/paths/ZrPath.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/view/CSecDoc.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

// The keyboard, the right-button menu and the double click of a section view.

namespace zr {

namespace {

// One hook shared by all section views. While it is empty, RunColourTool opens the built-in
// dialog, so passing an empty function to SetColourTool brings the dialog back.
CDlgSecView::ColourTool& ColourToolHook()
{
    static CDlgSecView::ColourTool tool;
    return tool;
}

int RunColourTool(CmImage& image, double aspect, QWidget* parent)
{
    const QString folder = WithTrailingSlash(ProcessTools::m_strExePATH) + QStringLiteral("tbl");
    if (ColourToolHook())
        return ColourToolHook()(image, ProcessTools::m_strProjectDir, folder, aspect, parent);
    CImgColorToolInterface tool(&image, ProcessTools::m_strProjectDir, folder, aspect, parent);
    return tool.Show();
}

bool IsGridLayerType(int type) { return type == model::kGroupTypeGrid || type == model::kGroupTypeSectionGrid; }

} // namespace

void CDlgSecView::SetColourTool(ColourTool tool) { ColourToolHook() = std::move(tool); }

// ---- keyboard -----------------------------------------------------------------

bool CDlgSecView::HandleKeyPress(int key, Qt::KeyboardModifiers /*modifiers*/)
{
    // While layers or views are collected for sorting, Ctrl and Alt belong
    // to the clicks (they read the modifiers) and nothing else is done.
    if (IsMultiSelect())
        return false;
    model::CBaseGroup* layer = GetCurrentGroup();
    // Stays null outside graphic editing, so the feature branches below are skipped and the keys
    // act on the layer itself.
    ZrCADToolBar* bar = m_graphicEditing ? CadAttach() : nullptr;
    switch (key) {
    case Qt::Key_Delete:
        if (!layer)
            return false;
        // A selected feature takes the key, so the layer that holds it survives. In graphic
        // editing with no feature selected nothing is deleted, yet the key still counts as
        // handled.
        if (bar && bar->GetSelectedFeature())
            DeleteSelectedFeature();
        else if (m_selectKind != SecSelectKind::GraphicEdit)
            DeleteSelection();
        return true;
    case Qt::Key_Escape:
        if (m_graphicEditing) {
            // Tool first, then the sketch, then drawing itself.
            if (bar->Tool() == kCadSelect)
                FinishDrawing();
            else if (bar->IsSketching())
                bar->CancelSketch();
            else
                bar->SetTool(kCadSelect);
            m_viewport->update();
            return true;
        }
        // SelectLayer and SelectView leave only the drag modes by themselves; a navigation or
        // placement mode has to be ended here.
        SetMouseMode(secmode::kPlain);
        {
            MapEditScope scope(GetSecDoc());
            SelectLayer(nullptr);
        }
        // Needed as well as SelectLayer(nullptr), which clears the current layer but leaves the
        // current view as it was.
        SelectView(-1);
        RefreshView(false);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!layer)
            return false;
        if (bar && bar->GetSelectedFeature())
            return bar->Nudge(key);
        const double dx = key == Qt::Key_Left ? -kLayerNudge : key == Qt::Key_Right ? kLayerNudge : 0.0;
        // Page y grows downwards, so Up is the negative step: Up gives (0, -kLayerNudge) and Right
        // gives (kLayerNudge, 0).
        const double dy = key == Qt::Key_Up ? -kLayerNudge : key == Qt::Key_Down ? kLayerNudge : 0.0;
        // The result is ignored: an arrow key on a layer that is not movable does nothing but is
        // still consumed.
        NudgeLayer(dx, dy);
        return true;
    }
    default:
        return false;
    }
}

bool CDlgSecView::NudgeLayer(double dx, double dy)
{
    CSecDoc* doc = GetSecDoc();
    model::CBaseGroup* layer = GetCurrentGroup();
    if (!doc || !layer || !layer->movable)
        return false;
    {
        MapEditScope scope(doc);
        layer->Offset(dx, dy, false);
        // The layer's place is saved with the page; a nudge is not an undo
        // step, but the document must ask before it is closed.
        doc->SetModifiedFlag(true);
    }
    RefreshView(true);
    return true;
}

// ---- right-button menu ------------------------------------------------------

MapMenu CDlgSecView::BuildContextMenu() const
{
    MapMenu menu;
    // These items go in first, but the selection's own items are collected in front and inserted
    // ahead of them at the end. The tool bar's items are appended straight to menu, so they follow
    // the navigation items.
    AppendMapNavigationItems(menu);
    const auto layerManager = [] { return MapMenuCommand(kCmdLayerManagement, "Layer Manager", "图层管理"); };
    MapMenu front;
    // The page's main view and the item views are not deleted on their own.
    const model::ZrSecBasemap* page = GetSectionMap();
    const model::ParentName* view = page ? page->GetViewById(m_currentViewId) : nullptr;
    const bool fixedView = view && (view->nKind == model::kViewKindMain || view->nKind == model::kViewKindItem);
    const auto deleteItem = [&](const char* english, const char* chinese) {
        MapMenuItem item = MapMenuCommand(kMenuDeleteSelection, english, chinese);
        // Needs something to delete, and a fixed view blocks it even then: with the main view
        // current the item is shown but greyed.
        item.enabled = (GetCurrentGroup() != nullptr || view != nullptr) && !fixedView;
        return item;
    };
    const auto layerSelection = [&] {
        front.push_back(layerManager());
        front.push_back(deleteItem("Delete Layer", "删除图层"));
        front.push_back(MapMenuItem::Separator());
        if (GetCurrentGroup())
            front.push_back(MapMenuCommand(kMenuMove, "Move", "移动"));
    };
    switch (m_selectKind) {
    case SecSelectKind::View:
        front.push_back(layerManager());
        front.push_back(deleteItem("Delete View", "删除视图"));
        front.push_back(MapMenuCommand(kMenuMove, "Move", "移动"));
        front.push_back(MapMenuItem::Separator());
        break;
    case SecSelectKind::Layer:
        layerSelection();
        break;
    case SecSelectKind::Cursor:
        front.push_back(layerManager());
        front.push_back(MapMenuItem::Separator());
        break;
    case SecSelectKind::GraphicEdit:
        if (CanEndDrawingTool()) {
            if (ZrCADToolBar* bar = FindCadToolBar())
                bar->AddContextItems(menu);
        } else {
            layerSelection();
        }
        break;
    }
    menu.insert(menu.begin(), front.begin(), front.end());
    menu.push_back(MapPaperBorderItem());
    return menu;
}

void CDlgSecView::ShowContextMenu(QPoint p)
{
    const MapMenu menu = BuildContextMenu();
    RunMapMenuChoice(*this, RunMapMenu(menu, m_viewport->mapToGlobal(p), m_viewport));
}

// ---- double click -------------------------------------------------------------

void CDlgSecView::HandleDoubleClick(QPoint p, Qt::MouseButton button)
{
    // While a dialog collects points a double click is two clicks of the pick.
    if (button != Qt::LeftButton || m_pickMode != MapPickMode::None)
        return;
    // Only plain layer selection, or the move mode the first click of the
    // double click entered on the current movable layer.
    const bool plain = MouseMode() == secmode::kPlain && m_selectKind == SecSelectKind::Layer;
    // Without the move-mode case, double clicking a movable layer that is already current would do
    // nothing, because PlainPress has by then switched from plain to kMoveLayer.
    if (!plain && MouseMode() != secmode::kMoveLayer)
        return;
    model::CBaseGroup* layer = GetCurrentGroup();
    if (layer && IsGridLayerType(layer->type)) {
        // Grids never go on to graphic editing from here, even when RecolourGrid refuses because
        // the image has no data.
        RecolourGrid(layer);
        return;
    }
    if (layer) {
        // Equal anchor and current points make the drag offset zero, so no outline is shown
        // displaced from the layer.
        m_anchor = m_current = p;
        BeginGraphicEdit();
        RefreshView(false);
        ApplyCursor();
        return;
    }
    // Reached when the first click hit no layer. With layer A current, PlainPress stores A as the
    // previous group and clears the selection; the double click then finds no current layer and
    // resumes A.
    ResumeEditing(p);
}

void CDlgSecView::ResumeEditing(QPoint p)
{
    model::ZrSecBasemap* page = GetSectionMap();
    // PreviousGroup looks the stored pointer up among the page's groups and gives null if the
    // layer has since been removed.
    model::CBaseGroup* previous = PreviousGroup();
    // A hidden layer, or one in a hidden view, is not resumed.
    if (!page || !previous || !page->IsGroupShown(previous))
        return;
    {
        MapEditScope scope(GetSecDoc());
        SelectLayer(previous); // its item in the layer pane too
    }
    m_anchor = m_current = p;
    BeginGraphicEdit();
    RefreshView(false);
    ApplyCursor();
}

bool CDlgSecView::RecolourGrid(model::CBaseGroup* layer)
{
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    auto* grid = dynamic_cast<model::ZrGrid*>(layer);
    CmImage* image = grid ? grid->GetImage() : nullptr;
    if (!doc || !page || !image || !layer || !IsGridLayerType(layer->type) || !image->GetGrdData().GetOrigData())
        return false;
    model::D2DBox extent;
    layer->GetDataExtent(&extent);
    const double width = extent.xmax - extent.xmin;
    // Height over width: an extent 200 wide and 50 high gives 0.25. A zero width would divide by
    // zero, so it falls back to 1.0.
    const double aspect = width != 0.0 ? (extent.ymax - extent.ymin) / width : 1.0;
    // Name and view id are copied now because the layer pointer may not outlive the tool; they are
    // used to find the layer again afterwards.
    const QString name = layer->GetName();
    const int viewId = layer->GetViewId();
    QPointer<CDlgSecView> self(this);
    QPointer<CSecDoc> guarded(doc);
    int answer = 0;
    {
        // The tool changes the image the render draws.
        MapEditScope scope(doc);
        answer = RunColourTool(*image, aspect, this);
    }
    // Either object may be destroyed while the tool is open. Nothing of the view or the document
    // may be touched then, only the local answer.
    if (!self || !guarded)
        return answer == 1;
    if (answer == 1) {
        MapEditScope scope(doc);
        // The page was the user's while the tool ran.
        layer = page->FindGroupInView(name, viewId);
        if (layer && layer->type == model::kGroupTypeGrid) {
            // Colour-bar legends bound to this grid of this view follow it.
            for (int i = 0; i < page->GetGroupCount(); ++i) {
                auto* legend = dynamic_cast<items::CLegend*>(page->GetGroupAt(i));
                // The view id must match too: grids of the same name in two views keep separate
                // legends. Names are compared without regard to case.
                if (!legend || legend->type != model::kGroupTypeLegend ||
                    legend->GridName.compare(name, Qt::CaseInsensitive) != 0 || legend->LinkedViewId != viewId)
                    continue;
                legend->FollowGridImage(*image);
            }
        } else if (auto* section = dynamic_cast<section::CSectionGrid*>(layer)) {
            std::vector<std::int32_t> colours;
            for (const CLRRGB& c : image->GetColors())
                colours.push_back(std::int32_t(c.red) | (std::int32_t(c.green) << 8) | (std::int32_t(c.blue) << 16));
            // Copied, not moved, because the legend below still needs the list.
            section->LegendColors = colours;
            if (auto* legend =
                    dynamic_cast<section::CSectionLegend*>(page->FindGroupInView(QStringLiteral("Legend"), viewId))) {
                legend->Colors = std::move(colours);
                legend->Rebuild();
            }
        }
        doc->SetModifiedFlag(true);
    }
    // Runs for any answer, not only for 1.
    RefreshView(true);
    return answer == 1;
}

} // namespace zr
