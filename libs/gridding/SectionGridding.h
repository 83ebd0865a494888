#pragma once
// Turning one line's station x level matrix into points and a grid frame.
#include "libs/gridding/GridingApi.h"
#include "libs/gridding/Gridder.h"

namespace zr::gridding {

// The points of a section: x = the station's position, y = the level plus the
// station's topography (when there is topography), then the vertical logarithm
// (plain for regular arrays, signed log(1 + |v|) for depth arrays), as the
// section axes show it. Missing values, missing topography and values whose
// logarithm fails are skipped. The grid spans the points' extent with the
// input's cell sizes, from the lowest x and y. False with a message when the
// input is inconsistent, has no values, or asks for an unusable grid.
bool BuildSectionPoints(const SectionGridInput& input, std::vector<DataPoint>& points, GridGeometry& geometry,
                        GridError* error);

} // namespace zr::gridding
