#pragma once
// The parts of the 3-D map benchmark. Each returns its figure (our time over
// the floor it is measured against), or -1 when it could not be measured (it
// then says why on stderr). `folder` is the benchmark's scratch folder.
#include <QString>

namespace scene3dbench {

// (a) one frame of a shaded relief surface of a 708 x 708 grid (10^6
// triangles) with the axis box and the navigation cursor in a 1600 x 1000
// 3-D view with 4x multisampling, over a bare GL widget of the same size
// drawing the same triangles, normals and texture coordinates from one
// vertex buffer with the same lighting.
double FrameVsFloor(const QString& folder);
// (b) building that surface layer from its grid file, over reading the file.
double SurfaceBuildVsRead(const QString& folder);
// (c) saving the 3-D map holding it, over writing and syncing as many bytes.
double SaveVsFsync(const QString& folder);

} // namespace scene3dbench
