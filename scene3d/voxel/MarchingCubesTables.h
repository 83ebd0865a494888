#pragma once
// The marching-cubes case tables of the slice and isosurface passes: the
// published 256-case edge and triangle tables (public domain). Bit c of a
// case number is set when corner c is inside; bit e of kCubeEdgeMask[n] is
// set when edge e joins an inside corner with an outside one in case n, and
// row n of kCubeTriangles lists up to five triangles as triples of edge
// numbers, ended by -1. Corners and edges are numbered as below.
#include <cstdint>

namespace zr::scene3d::voxel {

// Offset (p, q, r) of each corner from corner 0.
inline constexpr int kCubeCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// First and second corner of each edge; the direction runs from the first.
inline constexpr int kCubeEdgeCorner[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

extern const std::uint16_t kCubeEdgeMask[256];
extern const std::int8_t kCubeTriangles[256][16];

} // namespace zr::scene3d::voxel
