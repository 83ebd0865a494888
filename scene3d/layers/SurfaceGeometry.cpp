#include "scene3d/layers/SurfaceGeometry.h"

#include "map/model/ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace zr::scene3d {

namespace {

// Rows per block: enough work per block to be worth handing out.
constexpr std::size_t kRowsPerBlock = 16;
// Fewer rows than this run on the calling thread alone.
constexpr std::size_t kRowsToSplit = 64;


// Blocks from this size on are put on huge pages.
constexpr std::size_t kHugeBlock = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void* AllocateSurfaceBlock(std::size_t bytes)
{
    if (bytes < kHugeBlock)
        return ::operator new(bytes);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, bytes) != 0 || !p)
        throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE); // only advice: without huge pages the block works as it is
    return p;
}

void FreeSurfaceBlock(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kHugeBlock)
        ::operator delete(p);
    else
        std::free(p);
}

void ForRowBlocks(int count, const std::function<void(int first, int last)>& body)
{
    if (count <= 0)
        return;
    zr::model::ForEachChunk(std::size_t(count), kRowsPerBlock, kRowsToSplit,
                            [&body](std::size_t, std::size_t begin, std::size_t end) { body(int(begin), int(end)); });
}

namespace {

// The normal of a node of elevation c (not null) from its four neighbours'
// elevations (l left, n up, r right, p down; kSurfaceNull for a neighbour
// beyond the edge or without elevation). The four cross products written
// out: with L = (-w, 0, dl), N = (0, h, dn), R = (w, 0, dr), P = (0, -h, dp)
//   L x N = (-h dl, w dn, -w h)    N x R = (h dr, w dn, -w h)
//   R x P = (h dr, -w dp, -w h)    P x L = (-h dl, -w dp, -w h)
// and a pair with a missing vector (the node itself: zero) adds nothing.
inline void NodeNormal(double c, double l, double n, double r, double p, double w, double h, double out[3])
{
    const bool hasL = l != kSurfaceNull, hasN = n != kSurfaceNull, hasR = r != kSurfaceNull,
               hasP = p != kSurfaceNull;
    const double dl = l - c, dn = n - c, dr = r - c, dp = p - c;
    double x = 0, y = 0, z = 0;
    if (hasL && hasN)
        x -= h * dl, y += w * dn, z -= w * h;
    if (hasN && hasR)
        x += h * dr, y += w * dn, z -= w * h;
    if (hasR && hasP)
        x += h * dr, y -= w * dp, z -= w * h;
    if (hasP && hasL)
        x -= h * dl, y -= w * dp, z -= w * h;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > 1e-4) {
        const double k = 1.0 / length;
        x *= k, y *= k, z *= k;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The node's normal from the elevation rows around it (below: row - 1,
// above: row + 1; null for a row outside the grid).
inline void RowNodeNormal(const double* below, const double* row, const double* above, int column, int columns,
                          double w, double h, double out[3])
{
    const double c = row[column];
    if (c == kSurfaceNull) {
        out[0] = out[1] = 0.0;
        out[2] = -1.0; // never drawn: any unit vector serves
        return;
    }
    NodeNormal(c, column > 0 ? row[column - 1] : kSurfaceNull, above ? above[column] : kSurfaceNull,
               column + 1 < columns ? row[column + 1] : kSurfaceNull, below ? below[column] : kSurfaceNull, w, h,
               out);
}

} // namespace

void SurfaceNodeNormal(const SurfaceNodes& nodes, int row, int column, double out[3])
{
    const size_t columns = size_t(nodes.columns);
    const double* e = nodes.elevations->data();
    const double* here = e + size_t(row) * columns;
    RowNodeNormal(row > 0 ? here - columns : nullptr, here, row + 1 < nodes.rows ? here + columns : nullptr, column,
                  nodes.columns, nodes.cellWidth, nodes.cellHeight, out);
}

namespace {

// The first class l with boundary[l] <= value <= boundary[l + 1]; -1 for none.
int ClassOf(double value, const double* boundaries, int count, bool ascending)
{
    if (value == kSurfaceNull || count <= 0)
        return -1;
    if (ascending) {
        // The first boundary not below the value: its class below holds
        // the value, and no earlier class can.
        const double* at = std::lower_bound(boundaries, boundaries + count + 1, value);
        const int i = int(at - boundaries);
        if (i == 0)
            return boundaries[0] == value ? 0 : -1;
        return i <= count ? i - 1 : -1;
    }
    for (int l = 0; l < count; ++l)
        if (boundaries[l] <= value && value <= boundaries[l + 1])
            return l;
    return -1;
}

} // namespace

float SurfaceClassCoordinate(double value, const double* boundaries, int count, bool ascending)
{
    const int found = ClassOf(value, boundaries, count, ascending);
    return float((found + 1.5) / (double(count) + 1.0));
}

namespace {

// The node count the geometry can hold (indices are 32-bit), 0 when the
// node arrays do not fit the sizes.
size_t NodeCount(const SurfaceNodes& nodes)
{
    if (nodes.rows <= 0 || nodes.columns <= 0 || !nodes.elevations)
        return 0;
    const size_t count = size_t(nodes.rows) * size_t(nodes.columns);
    if (nodes.elevations->size() != count || count > size_t(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return count;
}

} // namespace

void BuildSurfaceShape(const SurfaceNodes& nodes, SurfaceGeometry& out)
{
    out.Clear();
    const size_t count = NodeCount(nodes);
    if (count == 0)
        return;
    const int rows = nodes.rows;
    const int columns = nodes.columns;
    const double* e = nodes.elevations->data();
    out.vertices.resize(count * 3);
    out.normals.resize(count * 3);

    // Drawn cells per row (row j joins nodes of rows j - 1 and j), so that
    // the rows can write their quads side by side.
    std::vector<size_t> cellsBefore(size_t(rows) + 1, 0);
    ForRowBlocks(rows, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            float* v = out.vertices.data() + size_t(j) * size_t(columns) * 3;
            float* n = out.normals.data() + size_t(j) * size_t(columns) * 3;
            const double y = double(j) * nodes.cellHeight;
            const double* row = e + size_t(j) * size_t(columns);
            const double* rowBelow = j > 0 ? row - columns : nullptr;
            const double* rowAbove = j + 1 < rows ? row + columns : nullptr;
            for (int k = 0; k < columns; ++k) {
                const double z = row[k];
                v[3 * k] = float(double(k) * nodes.cellWidth);
                v[3 * k + 1] = float(y);
                v[3 * k + 2] = z == kSurfaceNull ? 0.0f : float(z - nodes.zAnchor);
                double normal[3];
                RowNodeNormal(rowBelow, row, rowAbove, k, columns, nodes.cellWidth, nodes.cellHeight, normal);
                n[3 * k] = float(normal[0]);
                n[3 * k + 1] = float(normal[1]);
                n[3 * k + 2] = float(normal[2]);
            }
            if (j == 0)
                continue;
            size_t cells = 0;
            for (int k = 1; k < columns; ++k)
                cells += rowBelow[k - 1] != kSurfaceNull && row[k - 1] != kSurfaceNull && row[k] != kSurfaceNull &&
                         rowBelow[k] != kSurfaceNull;
            cellsBefore[size_t(j) + 1] = cells;
        }
    });
    for (int j = 1; j <= rows; ++j)
        cellsBefore[size_t(j)] += cellsBefore[size_t(j) - 1];
    out.quads.resize(cellsBefore[size_t(rows)] * 4);
    ForRowBlocks(rows, [&](int first, int last) {
        for (int j = std::max(first, 1); j < last; ++j) {
            std::uint32_t* q = out.quads.data() + cellsBefore[size_t(j)] * 4;
            const double* row = e + size_t(j) * size_t(columns);
            const double* below = row - columns;
            const std::uint32_t base = std::uint32_t(size_t(j) * size_t(columns));
            const std::uint32_t baseBelow = base - std::uint32_t(columns);
            for (int k = 1; k < columns; ++k) {
                if (below[k - 1] == kSurfaceNull || row[k - 1] == kSurfaceNull || row[k] == kSurfaceNull ||
                    below[k] == kSurfaceNull)
                    continue;
                q[0] = baseBelow + std::uint32_t(k - 1);
                q[1] = base + std::uint32_t(k - 1);
                q[2] = base + std::uint32_t(k);
                q[3] = baseBelow + std::uint32_t(k);
                q += 4;
            }
        }
    });
}

void BuildSurfaceColouring(const SurfaceNodes& nodes, SurfaceGeometry& out)
{
    const size_t count = NodeCount(nodes);
    const bool byClasses = nodes.byClasses;
    out.texCoordSize = byClasses ? 1 : 2;
    out.texCoords.clear();
    if (count == 0)
        return;
    const int rows = nodes.rows;
    const int columns = nodes.columns;
    const double* colour =
        byClasses && nodes.colourValues && nodes.colourValues->size() == count ? nodes.colourValues->data() : nullptr;
    const int classes =
        nodes.boundaries && int(nodes.boundaries->size()) == nodes.colourCount + 1 ? nodes.colourCount : 0;
    const double* bounds = classes > 0 ? nodes.boundaries->data() : nullptr;
    const bool ascending = bounds && std::is_sorted(bounds, bounds + classes + 1);
    const float grey = SurfaceClassCoordinate(kSurfaceNull, bounds, classes, ascending);
    out.texCoords.resize(count * size_t(out.texCoordSize));
    // The strip coordinate of each texel: grey, then class l at l + 1.
    std::vector<float> texel(size_t(classes) + 1);
    for (int l = 0; l <= classes; ++l)
        texel[size_t(l)] = float((l + 0.5) / (classes + 1.0));
    ForRowBlocks(rows, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            float* t = out.texCoords.data() + size_t(j) * size_t(columns) * size_t(out.texCoordSize);
            if (!byClasses) {
                // Divided by the node counts: the last column and the
                // northern row stop one image cell short of the edge.
                const float tj = float(1.0 - double(j) / double(rows));
                for (int k = 0; k < columns; ++k) {
                    t[2 * k] = float(double(k) / double(columns));
                    t[2 * k + 1] = tj;
                }
                continue;
            }
            if (!colour) {
                std::fill(t, t + columns, grey);
                continue;
            }
            const double* v = colour + size_t(j) * size_t(columns);
            if (!ascending) {
                for (int k = 0; k < columns; ++k)
                    t[k] = SurfaceClassCoordinate(v[k], bounds, classes, false);
                continue;
            }
            // Neighbouring nodes mostly share a class: the class of the node
            // before is tried first. A value in class l >= 1 lies above its
            // lower boundary (on it, the class below is the first to hold
            // it); class 0 holds its lower boundary too.
            int previous = -1;
            for (int k = 0; k < columns; ++k) {
                const double value = v[k];
                if (!(previous > 0 ? (bounds[previous] < value && value <= bounds[previous + 1])
                                   : (previous == 0 && bounds[0] <= value && value <= bounds[1])))
                    previous = ClassOf(value, bounds, classes, true);
                t[k] = texel[size_t(previous + 1)];
            }
        }
    });
}

void BuildSurfaceGeometry(const SurfaceNodes& nodes, SurfaceGeometry& out)
{
    BuildSurfaceShape(nodes, out);
    BuildSurfaceColouring(nodes, out);
}

} // namespace zr::scene3d
