#pragma once
// The parts of the map import benchmark. Each returns its ratio (our time
// over the floor's or peer's), or -1 when it could not be measured (it then
// says why on stderr); `folder` is the benchmark's scratch folder, where each
// part writes its own input files.
#include <QString>

namespace importbench {

// (a) ImportVectorFile of a shapefile of 10^5 polylines (10^6 vertices) and
// one of 10^5 polygons, over a loop in the same process making the same OGR
// calls and only copying each feature's points into a vector.
double OgrVsWalk(const QString& folder);
// (b) ReadWmapTextFile of a MapGIS line file of 10^6 vertices, over reading
// the same file's lines and parsing two numbers per line with from_chars.
double MapgisVsParse(const QString& folder);
// (c) RectifyImageByGcps of a 6000 x 4000 three-band picture with 20 control
// points, over gdalwarp -tps -et 0 -r near to the same size and extent.
double RectifyVsGdalwarp(const QString& folder);

} // namespace importbench
