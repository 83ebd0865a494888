#pragma once
// The legend dialogs' rectangle on a section view: the dialog is hidden, the
// user releases the left button at two corners, and the dialog is shown
// again with the two page points; Esc shows it with nothing changed. A
// second corner that lies less than the marquee minimum (3 device pixels)
// from the first along either axis is not taken: the user clicks again, as
// with the view's own marquees.
#include "map/model/Geometry.h"

#include <QString>

#include <functional>
#include <vector>

class QDialog;

namespace zr {
class ZrPageView;
}
namespace zr::model {
class MapDrawContext;
}

namespace zr::section {

using RectanglePicked = std::function<void(const std::vector<model::D2DPoint>& pagePoints)>;

// Starts the pick for `dialog` on `view`; false when it could not start (the
// dialog is shown again).
bool StartSectionRectanglePick(QDialog& dialog, ZrPageView* view, const QString& instruction,
                               RectanglePicked completed);

// Whether a corner is taken after the corners already picked: the first
// always, the second only when it spans the marquee minimum on both axes.
bool AcceptRectangleCorner(const std::vector<model::D2DPoint>& picked, const model::D2DPoint& corner,
                           const model::MapDrawContext& context);

// The rectangle of two page points, sorted; false for fewer than two points
// or one that is not finite.
bool RectangleOfCorners(const std::vector<model::D2DPoint>& points, model::D2DBox& rect);

// Replaces how the pick is started (tests); an empty one restores the pick
// session.
using RectanglePickStarter =
    std::function<bool(QDialog& dialog, ZrPageView* view, const QString& instruction, RectanglePicked completed)>;
void SetSectionRectanglePickStarter(RectanglePickStarter starter);

} // namespace zr::section
