#pragma once
// The GL-free half of a surface layer: from the node arrays of a surface
// (elevations south row first, colour values or an image) to the arrays a
// GL upload sends as they are: float vertices relative to the layer's
// anchor, node normals, texture coordinates and the corner indices of the
// drawn cells. Rows are split over threads; every row is computed alone, so
// the result is the same for any thread count.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/memory/UnfilledAllocator.h"

namespace zr::scene3d {

// Blocks of the large arrays. Those of several megabytes are aligned to
// and advised onto huge pages where the system allows it: their first touch
// then costs a fraction of what it costs page by page. Throws
// std::bad_alloc as operator new does.
void* AllocateSurfaceBlock(std::size_t bytes);
void FreeSurfaceBlock(void* p, std::size_t bytes) noexcept;

// Where the large arrays' blocks come from.
struct SurfaceBlocks {
    static void* Allocate(std::size_t bytes) { return AllocateSurfaceBlock(bytes); }
    static void Free(void* p, std::size_t bytes) noexcept { FreeSurfaceBlock(p, bytes); }
};

// The large arrays' resize leaves new elements uninitialised: they are then
// first touched by the threads that fill them, which spreads the cost of
// fresh pages over the cores.
template <class T>
using SurfaceArray = std::vector<T, zr::UnfilledAllocator<T, SurfaceBlocks>>;

// The value that marks a node without elevation or colour.
inline constexpr double kSurfaceNull = 4294967295.0;

// What the geometry is made from; the arrays are borrowed.
struct SurfaceNodes {
    int rows = 0;
    int columns = 0;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    // Subtracted from every elevation: the layer's anchor height.
    double zAnchor = 0.0;
    const SurfaceArray<double>* elevations = nullptr; // rows × columns, south row first
    // Colour by classes (colour values and boundaries) or by an image.
    bool byClasses = true;
    const SurfaceArray<double>* colourValues = nullptr; // rows × columns, or empty: all grey
    const std::vector<double>* boundaries = nullptr;   // colour count + 1, ascending
    int colourCount = 0;
};

struct SurfaceGeometry {
    SurfaceArray<float> vertices;  // x y z per node, relative to the anchor
    SurfaceArray<float> normals;   // x y z per node, unit length
    // One coordinate per node (the place in the one-row colour strip) when
    // texCoordSize is 1, s and t per node (image) when it is 2.
    SurfaceArray<float> texCoords;
    int texCoordSize = 1;
    // Four corner nodes per drawn cell: (j-1, k-1), (j, k-1), (j, k), (j-1, k).
    SurfaceArray<std::uint32_t> quads;

    bool IsEmpty() const { return quads.empty(); }
    void Clear() { *this = SurfaceGeometry(); }
};

// The unit normal of node (row, column): the sum of the cross products of
// the four neighbour vectors (left, up, right, down, taken relative to the
// node) in turn; a neighbour outside the grid or without elevation counts
// as the node itself. The sum of an upward-facing surface points to -z
// (a flat grid gives (0, 0, -1)). Lengths up to 1e-4 stay unnormalised.
void SurfaceNodeNormal(const SurfaceNodes& nodes, int row, int column, double out[3]);

// The strip coordinate of a colour value among `count` classes: the centre
// of texel l + 1 for the first class l with boundary[l] <= v <= boundary[l + 1],
// the centre of texel 0 (grey) otherwise.
float SurfaceClassCoordinate(double value, const double* boundaries, int count, bool ascending);

// Makes every array, the rows split over the threads of the parallel walks
// (zr::model::ForEachChunk). Node arrays that do not hold rows × columns
// values (or more nodes than 32-bit indices reach) give empty geometry.
void BuildSurfaceGeometry(const SurfaceNodes& nodes, SurfaceGeometry& out);
// Its two halves: the shape (vertices, normals, cells), which needs no
// colours, and the texture coordinates of that shape.
void BuildSurfaceShape(const SurfaceNodes& nodes, SurfaceGeometry& out);
void BuildSurfaceColouring(const SurfaceNodes& nodes, SurfaceGeometry& out);

// Runs body(first, last) over consecutive blocks of the rows [0, count) on
// the threads of the parallel walks.
void ForRowBlocks(int count, const std::function<void(int first, int last)>& body);

} // namespace zr::scene3d
