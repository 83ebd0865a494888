#pragma once
// The parts of the new-map benchmark. Each returns its ratio (our time over
// the peer's), or -1 when it could not be measured (it then says why on
// stderr); `folder` is the benchmark's scratch folder. Both parts write
// their databases with the engine.
#include <QString>

namespace newmapbench {

// (a) "Scan Data" in lon/lat mode over a UTM 50N database of 500 lines x
// 20,000 points, every point converted, over cs2cs converting the same
// points from a text file.
double ScanVsCs2cs(const QString& folder);
// (b) Point Position Symbol Drawing over 200 lines x 5,000 points with a
// mask column, up to the first finished render of the layer in a 1600 x 1000
// map view, over GMT drawing the same points as 2 mm circles into a
// 1600 x 1000 PNG.
double PointsVsGmt(const QString& folder);

} // namespace newmapbench
