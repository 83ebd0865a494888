/*
 * Picks a rectangle by two corners on a page view and sorts the picked points into a box.
 * StartSectionRectanglePick hands the work to the installed starter if there is one, otherwise to
 * the shared map pick session. In a session pick, AcceptRectangleCorner decides on each new point
 * before it is kept, and RectangleOfCorners serves to turn the finished points into a box.
 */
#include "section/dialogs/SectionRectanglePick.h"

#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/view/MapPickSession.h"
#include "map/view/ZrPageView.h"

#include <QDialog>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zr::section {

namespace {

RectanglePickStarter& Starter()
{
    // Empty until SetSectionRectanglePickStarter fills it, and shared by every later pick.
    static RectanglePickStarter starter;
    return starter;
}

bool StartWithSession(QDialog& dialog, ZrPageView* view, const QString& instruction, RectanglePicked completed)
{
    MapPickRequest request;
    request.kind = MapPickKind::Rectangle;
    request.instruction = instruction;
    request.view = view;
    // The corners taken so far, for the size of the marquee.
    auto taken = std::make_shared<std::vector<model::D2DPoint>>();
    // Copies of a std::function copy its captures, so the corners sit behind a shared_ptr and all
    // copies see one list. Without a drawing context the size cannot be measured and the corner is
    // taken.
    request.acceptPoint = [taken](const model::D2DPoint& p, ZrPageView& on) {
        const model::MapDrawContext* dc = on.Context();
        if (dc && !AcceptRectangleCorner(*taken, p, *dc))
            return false;
        taken->push_back(p);
        return true;
    };
    request.completed = [completed = std::move(completed)](const std::vector<model::D2DPoint>& points, ZrPageView&) {
        if (completed)
            completed(points);
    };
    return MapPickSession::Instance().Start(dialog, std::move(request));
}

} // namespace

bool StartSectionRectanglePick(QDialog& dialog, ZrPageView* view, const QString& instruction,
                               RectanglePicked completed)
{
    if (Starter())
        return Starter()(dialog, view, instruction, std::move(completed));
    return StartWithSession(dialog, view, instruction, std::move(completed));
}

bool AcceptRectangleCorner(const std::vector<model::D2DPoint>& picked, const model::D2DPoint& corner,
                           const model::MapDrawContext& context)
{
    if (picked.empty())
        return true;
    // The size is compared in device pixels, not page units.
    const QPoint a = context.PageToDevice(picked.front());
    const QPoint b = context.PageToDevice(corner);
    return model::nav::MarqueeRect(a, b).has_value();
}

bool RectangleOfCorners(const std::vector<model::D2DPoint>& points, model::D2DBox& rect)
{
    if (points.size() < 2)
        return false;
    const model::D2DPoint& a = points[0];
    const model::D2DPoint& b = points[1];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    // Corners (8, 2) and (3, 5) give x 3 to 8 and y 2 to 5. On false, rect is untouched.
    rect = model::D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    return true;
}

void SetSectionRectanglePickStarter(RectanglePickStarter starter) { Starter() = std::move(starter); }

} // namespace zr::section
