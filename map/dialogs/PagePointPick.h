#pragma once
// The "Location" buttons of the map dialogs: a point picked on the map,
// which the dialog takes in page coordinates.
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CMainFrame;

namespace zr::mapdlg {

using PointPicked = std::function<void(const std::vector<model::D2DPoint>& points, CDlgMapView& view)>;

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
    request.completed = std::move(picked);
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

} // namespace zr::mapdlg
