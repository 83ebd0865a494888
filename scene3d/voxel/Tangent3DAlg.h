#pragma once
// Planar slices and isosurfaces of a voxel model as triangle soups: two
// marching-cubes passes over the cells, the slice pass on the signed
// distance to each cutting plane, the isosurface pass on the cell values.
//
// Index space. Both passes take and emit points of the model's fractional
// index space, where cell i spans [i, i + 1] and its value stands at its
// centre i + 0.5 (VoxelModel.h). The cube of cell (i, j, k) joins the
// centres of the eight cells (i..i+1, j..j+1, k..k+1): its corner c lies at
// (i + 0.5, j + 0.5, k + 0.5) + kCubeCorner[c], each coordinate clamped to
// [0, n] of its axis, so the last cube of an axis ends on the grid's face.
// Plane distances are taken at those corners and every vertex is emitted
// there; a layer draws a vertex (p, q, r) at world x0 + p·dx, y0 + q·dy,
// z0 + r·dz (regular and lithology grids; a rectilinear grid's layer maps
// the points through RegularIndexX/Y/Z afterwards).
//
// Use: construct on the stack, begin the global progress (MapProgress.h),
// call one Compute function, swap the result member into the layer. Each
// pass steps the progress (k, nz) after every layer of cells k and, when
// the user cancels there, ends the progress and returns false with the
// triangles of layers 0 .. k, whole and in order. Both are called from one
// thread (the user-interface thread); the passes split each layer of cells
// over worker threads of their own and give the same triangles in the same
// order for any number of threads.
#include "scene3d/core/Scene3DTypes.h"

#include <cstdint>
#include <vector>

namespace zr::scene3d::voxel {

class VoxelModel;

// The cutting plane a·p + b·q + c·r + d = 0 in index space.
struct IndexPlane {
    double a = 0, b = 0, c = 0, d = 0;
    // 1 / sqrt(a² + b² + c²); exactly 1 while a² + b² + c² (in single
    // precision) is below FLT_EPSILON.
    double inverseNorm = 1;

    // a, b, c and d to 0 (the inverse norm stays).
    void Clear();
    // Sets the inverse norm from a, b and c; returns the norm (1 in the
    // small case).
    double UpdateInverseNorm();
};

// A slice vertex: a point of index space and the voxel value interpolated
// there (kVoxelNull where the model has none).
struct SliceVertex {
    double x = 0, y = 0, z = 0, value = 0;
};

// The colour of a slice vertex without a value; such vertices never reach a
// mesh (their triangles are dropped whole).
inline constexpr std::uint32_t kSliceNoColor = 0x1000000u;

// The slice of one plane: three consecutive vertices form one triangle,
// wound so that its normal (right-handed) points along (a, b, c).
struct SliceMesh {
    double normal[3] = {0, 0, 0}; // a, b, c of the plane
    std::vector<std::uint32_t> colors; // COLORREF (0x00BBGGRR) per vertex: the value's class colour
    std::vector<SliceVertex> vertices;
};

// The isosurface of one value: three consecutive positions form one
// triangle, wound so that its normal (right-handed) points towards lower
// values, as the per-vertex normals (VoxelModel::GetGradient at the
// position: unit length unless the gradient vanishes) do.
struct IsoSurfaceMesh {
    std::uint32_t color = 0; // COLORREF
    std::vector<CVector3f> normals;
    std::vector<CVector3f> positions; // index space
};

// The world normal (x east, y north, z up) of a plane of strike azimuth s
// (degrees clockwise from north) and dip d (degrees from the horizontal):
// (cos s · sin d, −sin s · sin d, cos d).
D3Point StrikeDipNormal(double strikeDeg, double dipDeg);

// The index plane through the index point (p0, q0, r0) whose world normal
// is `worldNormal` on a grid of cells dx × dy × dz: the normal
// (nx·dx, ny·dy, nz·dz), divided by its length when that exceeds 1e-4,
// d = −(a·p0 + b·q0 + c·r0), and the inverse norm updated.
IndexPlane MakeIndexPlane(const D3Point& worldNormal, double dx, double dy, double dz, double p0, double q0,
                          double r0);

class CTangent3DAlg {
public:
    CTangent3DAlg() = default;
    virtual ~CTangent3DAlg() = default;
    CTangent3DAlg(const CTangent3DAlg&) = delete;
    CTangent3DAlg& operator=(const CTangent3DAlg&) = delete;

    // Worker threads of the passes; 0 (the default) takes one per hardware
    // thread. The result does not depend on it.
    void SetThreadCount(int threads) { m_threads = threads; }

    // One mesh per plane, in plane order (empty ones included), each with
    // its plane's normal. A cube yields triangles for a plane when its
    // corners' signed distances (in single precision) differ in sign (0
    // counts as inside); a vertex on edge (u, w) lies at the fraction
    // |su| / (|su| + |sw|) from u, carries InterpolateAt there and the
    // class colour of that value; a triangle with a vertex without a value
    // is dropped. Only cubes within two index units of a plane are visited,
    // found row by row. A mesh's triangles follow the cells in order
    // (k outermost, then j, then i), those of one cube in the table's row
    // order, each with its vertices in the reverse of the table's order.
    // False when the model is null (nothing changed) or on a cancel.
    bool ComputeSlices(const VoxelModel* model, const std::vector<IndexPlane>& planes);

    // One mesh per value, mesh n with colour colors[n] (0 where colors is
    // shorter). The cube of a cell whose own value is null, or with a null
    // corner, yields nothing; corners beyond the last cell of an axis repeat
    // its values. A corner is inside when its value is at or below the
    // surface's value; a vertex on an edge lies where the straight line
    // between its two corner values meets the surface's value. A mesh's
    // triangles follow the cells in order, those of one cube in the table's
    // row order with their vertices in the table's order. Each layer of
    // cells runs on the workers, each taking a contiguous block of rows
    // into buffers of its own; the meshes are put together layer by layer,
    // block by block, which is the order of the cells.
    // False when the model is null (nothing changed) or on a cancel.
    bool ComputeIsosurface(const VoxelModel* model, const std::vector<double>& values,
                           const std::vector<std::uint32_t>& colors);

    // The results; the caller swaps the one it needs out.
    std::vector<SliceMesh> m_sliceMeshes;
    std::vector<IsoSurfaceMesh> m_isoMeshes;

private:
    int workerCount(int rows) const;

    int m_threads = 0;
};

} // namespace zr::scene3d::voxel
