#pragma once
// The position of each survey point along its line, defined once for the
// whole system, and its inverse. Pure geometry on one list of stations: no
// database, window or settings.
#include "section/layers/SectionFrame.h"

#include <cstddef>
#include <vector>

namespace zr::section {

// Replaces every station's distance by its signed distance along the line's
// average direction, measured from the stations' centroid; x and y stay.
// The direction is the line's average azimuth folded into [0, 180), so a
// line and the same line surveyed the other way share one axis and
// distances always grow eastward (northward for a north-south line).
// centre gets (mean x, mean y, 0), angle the axis in radians counter-
// clockwise from +X in (-pi/2, pi/2], startIndex the station with the
// smallest distance (the first of equal ones). With fewer than two stations
// every output is 0 and no station changes.
void ProjectPointsOnLineAxis(std::vector<StationPoint>& stations, StationPoint& centre, double& angle,
                             int& startIndex);

// Fills the geometry's Stations' distances by ProjectPointsOnLineAxis and
// its centre and axis angle; DistanceOffset is left to the caller. Returns
// the start index.
int ProjectLineGeometry(SectionLineGeometry& geometry);

// Survey x and y at distance d along the projected stations: linear
// interpolation on the first segment whose two distances bracket d (either
// order, ends inclusive), else extrapolation from the end segment d lies
// beyond. Fewer than two stations give (d, 0). A segment whose ends have the
// same distance gives its earlier station's x and y.
void InterpolateXYAtStation(const std::vector<StationPoint>& stations, double d, double& x, double& y);
// The interpolation of InterpolateXYAtStation on the segment from station
// `segment` to the next (segment + 1 < stations.size()), for callers that
// find the segment faster themselves.
void InterpolateXYOnSegment(const std::vector<StationPoint>& stations, std::size_t segment, double d, double& x,
                            double& y);

} // namespace zr::section
