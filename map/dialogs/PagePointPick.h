#pragma once
// The "Location" buttons of the map dialogs: a point picked on the map,
// which the dialog takes in page coordinates; and the rectangle a dialog
// has the user pick on the map ("Specify Location"), taken on the page.
#include "map/dialogs/MapDialogText.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"

#include <QDialog>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class CMainFrame;

namespace zr::mapdlg {

using PointPicked = std::function<void(const std::vector<model::D2DPoint>& points, CDlgMapView& view)>;

// A plan dialog's completion as the session calls it: the page view it
// picked on is the plan view it asked for.
inline std::function<void(const std::vector<model::D2DPoint>&, ZrPageView&)> PlanPick(PointPicked picked)
{
    return [picked = std::move(picked)](const std::vector<model::D2DPoint>& points, ZrPageView& view) {
        picked(points, PlanViewOf(view));
    };
}

// Starts a point pick for `dialog` on `view` (raising `frame`); `picked`
// gets the point in map coordinates and the view it was picked on.
inline bool StartPointPick(QDialog& dialog, CDlgMapView* view, CMainFrame* frame, const QString& instruction,
                           PointPicked picked)
{
    MapPickRequest request;
    request.kind = MapPickKind::Point;
    request.instruction = instruction;
    request.view = view;
    request.frame = frame;
    request.completed = PlanPick(std::move(picked));
    return MapPickSession::Instance().Start(dialog, std::move(request));
}

// The first of `points` (map coordinates on `view`) in page coordinates;
// false when there is none or the view's page cannot convert it.
inline bool FirstPointOnPage(const std::vector<model::D2DPoint>& points, CDlgMapView& view, model::D2DPoint& at)
{
    const model::ZrBasemap* page = view.GetPage();
    const model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr;
    if (points.empty() || !dc)
        return false;
    at = dc->MapToPage(points.front());
    return true;
}

// Starts a rectangle pick for `dialog` on `view` (raising `frame`): the
// user clicks two corners; `picked` gets them in map coordinates, in click
// order, and the view they were picked on. `instruction` is what the user is
// told first (empty: the general two-corner text).
inline bool StartRectanglePick(QDialog& dialog, CDlgMapView* view, CMainFrame* frame, PointPicked picked,
                               const QString& instruction = {})
{
    MapPickRequest request;
    request.kind = MapPickKind::Rectangle;
    request.instruction = instruction.isEmpty()
                              ? Tr("Select two points to determine the rectangle.", "选择两点确定矩形。")
                              : instruction;
    request.view = view;
    request.frame = frame;
    request.completed = PlanPick(std::move(picked));
    return MapPickSession::Instance().Start(dialog, std::move(request));
}

// The page rectangle spanned by the first two of `points` (map coordinates
// on `view`), whichever corners they are; false when there are fewer or the
// view's page cannot convert them.
inline bool TwoCornersOnPage(const std::vector<model::D2DPoint>& points, CDlgMapView& view, model::D2DBox& rect)
{
    const model::ZrBasemap* page = view.GetPage();
    const model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr;
    if (points.size() < 2 || !dc)
        return false;
    const model::D2DPoint a = dc->MapToPage(points[0]);
    const model::D2DPoint b = dc->MapToPage(points[1]);
    rect.xmin = std::min(a.x, b.x);
    rect.xmax = std::max(a.x, b.x);
    rect.ymin = std::min(a.y, b.y);
    rect.ymax = std::max(a.y, b.y);
    return true;
}

} // namespace zr::mapdlg
