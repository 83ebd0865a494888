#include "scene3d/drillholes/DrillTraceExtract.h"

namespace zr::scene3d::drillholes {

QString DrillTraceExtractTitle() { return QStringLiteral("Extract 3D Coordinate of Drillhole Trace"); }

DrillTraceExtractResult ExtractDrillTraceCoordinates(ZrDataBase*, const std::vector<DrillHoleTrace>&,
                                                     const DrillTraceExtractInput&)
{
    return {};
}

} // namespace zr::scene3d::drillholes
