#pragma once
// The parts of the 3-D map layers benchmark. Each returns its figure (our
// time over the floor or peer it is measured against), or -1 when it could
// not be measured (it then says why on stderr). `folder` is the benchmark's
// scratch folder.
#include <QString>

namespace scene3dlayersbench {

// (a) 3-D contours of a 2000 x 2000 grid, 50 levels, heights sampled from
// the same grid, over the command-line contour generator making the same
// lines into a shapefile from the grid as GeoTIFF.
double Contour3DVsGdal(const QString& folder);
// (b) a frame of a 3-D view with a labelled contour layer of 10^6 vertices
// and the axis box with its tick labels (1600 x 1000, 4x multisampling),
// over a bare GL widget drawing the same polylines from one vertex buffer.
double ContourFrameVsFloor(const QString& folder);
// (c) reading a stratigraphic interface file of 10^6 triangles, over
// fread of the same file.
double FaceReadVsFread(const QString& folder);

} // namespace scene3dlayersbench
