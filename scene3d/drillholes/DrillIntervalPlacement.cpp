#include "scene3d/drillholes/DrillIntervalPlacement.h"

#include "scene3d/drillholes/DrillHoleTables.h"

namespace zr::scene3d::drillholes {



bool PlaceIntervalOnTrace(const DrillHoleTrace&, double, double, PlacedInterval&) { return false; }
DrillIntervalPlacement::DrillIntervalPlacement(const std::vector<DrillHoleTrace>& traces) : m_traces(traces) {}
DrillIntervalPlacement::~DrillIntervalPlacement() = default;
bool DrillIntervalPlacement::Place(const QString&, double, double, PlacedInterval&) const { return false; }
double DeepestTraceDepth(const std::vector<DrillHoleTrace>&) { return 0; }
void IntervalRingFrame(const D3Point&, D3Point&, D3Point&) {}
D3Point NormalizedDirection(const D3Point& d) { return d; }

} // namespace zr::scene3d::drillholes
