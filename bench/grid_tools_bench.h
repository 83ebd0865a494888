#pragma once
// The parts of the grid tools benchmark. Each returns its figure, or -1 when
// it could not be measured (it then says why on stderr). They use the map
// view benchmark's field (mapbench::MakeField) and the benchmarks' GeoTIFF
// writer; `folder` is the benchmark's scratch folder.
#include <QString>

namespace gridtoolsbench {

// (a) polygon clipping of a 4000 x 4000 grid by a 1,000-vertex polygon file
// through the map's clip path (read the file, clip, write the native grid),
// over gdalwarp -cutline poly.geojson -crop_to_cutline on the same grid as
// a GeoTIFF.
double ClipVsGdalwarp(const QString& folder);
// (b) grid values into a new database from a 2000 x 2000 grid, steps 1
// (4 x 10^6 rows in 2,000 lines, five columns), over the engine's bulk write
// of the same columns.
double GridToDbVsWrite(const QString& folder);

} // namespace gridtoolsbench
