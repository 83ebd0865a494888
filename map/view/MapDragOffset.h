#pragma once
// How far a drag by `delta` device pixels moves a layer: in page units for
// layers placed on the paper, in map units (y growing upward) for the
// others. False when the transform gives no finite distance.
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"

#include <QPoint>

#include <cmath>

namespace zr {

inline bool LayerDragOffset(const model::CBaseGroup& layer, const model::MapDrawContext& dc, QPoint delta,
                            double& dx, double& dy)
{
    if (layer.GetCoordKind() == model::kCoordPageUnits) {
        dx = dc.DeviceLengthXToPage(delta.x());
        dy = dc.DeviceLengthYToPage(delta.y());
    } else {
        // Data y grows upward.
        dx = delta.x() / dc.GetDevicePerMapUnitX();
        dy = -delta.y() / dc.GetDevicePerMapUnitY();
    }
    return std::isfinite(dx) && std::isfinite(dy);
}

} // namespace zr
