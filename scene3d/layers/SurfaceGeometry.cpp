#include "scene3d/layers/SurfaceGeometry.h"

#include "map/model/ParallelChunks.h"

#include <algorithm>
#include <cmath>

namespace zr::scene3d {

namespace {

// Rows per block: enough work per block to be worth handing out.
constexpr std::size_t kRowsPerBlock = 16;
// Fewer rows than this run on the calling thread alone.
constexpr std::size_t kRowsToSplit = 64;

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] += a[1] * b[2] - a[2] * b[1];
    out[1] += a[2] * b[0] - a[0] * b[2];
    out[2] += a[0] * b[1] - a[1] * b[0];
}

} // namespace

void ForRowBlocks(int count, const std::function<void(int first, int last)>& body)
{
    if (count <= 0)
        return;
    zr::model::ForEachChunk(std::size_t(count), kRowsPerBlock, kRowsToSplit,
                            [&body](std::size_t, std::size_t begin, std::size_t end) { body(int(begin), int(end)); });
}

void SurfaceNodeNormal(const SurfaceNodes& nodes, int row, int column, double out[3])
{
    const int columns = nodes.columns;
    const double* e = nodes.elevations->data();
    const double c = e[size_t(row) * size_t(columns) + size_t(column)];
    out[0] = 0.0;
    out[1] = 0.0;
    out[2] = 0.0;
    if (c == kSurfaceNull) {
        out[2] = -1.0; // never drawn: any unit vector serves
        return;
    }
    // A neighbour beyond the edge or without elevation is the node itself:
    // its vector is zero and drops out of the sum.
    const auto rise = [&](int r, int k) {
        const double v = e[size_t(r) * size_t(columns) + size_t(k)];
        return v == kSurfaceNull ? std::nan("") : v - c;
    };
    double l[3] = {0, 0, 0}, n[3] = {0, 0, 0}, rr[3] = {0, 0, 0}, p[3] = {0, 0, 0};
    if (column > 0) {
        if (const double dz = rise(row, column - 1); !std::isnan(dz))
            l[0] = -nodes.cellWidth, l[2] = dz;
    }
    if (row + 1 < nodes.rows) {
        if (const double dz = rise(row + 1, column); !std::isnan(dz))
            n[1] = nodes.cellHeight, n[2] = dz;
    }
    if (column + 1 < columns) {
        if (const double dz = rise(row, column + 1); !std::isnan(dz))
            rr[0] = nodes.cellWidth, rr[2] = dz;
    }
    if (row > 0) {
        if (const double dz = rise(row - 1, column); !std::isnan(dz))
            p[1] = -nodes.cellHeight, p[2] = dz;
    }
    Cross(l, n, out);
    Cross(n, rr, out);
    Cross(rr, p, out);
    Cross(p, l, out);
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 1e-4) {
        out[0] /= length;
        out[1] /= length;
        out[2] /= length;
    }
}

float SurfaceClassCoordinate(double value, const double* boundaries, int count, bool ascending)
{
    const double texels = double(count) + 1.0;
    int found = -1;
    if (value != kSurfaceNull && count > 0) {
        if (ascending) {
            // The first boundary not below the value: its class below holds
            // the value, and no earlier class can.
            const double* at = std::lower_bound(boundaries, boundaries + count + 1, value);
            const int i = int(at - boundaries);
            if (i == 0)
                found = boundaries[0] == value ? 0 : -1;
            else if (i <= count)
                found = i - 1;
        } else {
            for (int l = 0; l < count; ++l) {
                if (boundaries[l] <= value && value <= boundaries[l + 1]) {
                    found = l;
                    break;
                }
            }
        }
    }
    return float(found < 0 ? 0.5 / texels : (found + 1.5) / texels);
}

void BuildSurfaceGeometry(const SurfaceNodes& nodes, SurfaceGeometry& out)
{
    out.Clear();
    const int rows = nodes.rows;
    const int columns = nodes.columns;
    if (rows <= 0 || columns <= 0 || !nodes.elevations)
        return;
    const size_t count = size_t(rows) * size_t(columns);
    if (nodes.elevations->size() != count)
        return;
    const double* e = nodes.elevations->data();
    const bool byClasses = nodes.byClasses;
    const double* colour =
        byClasses && nodes.colourValues && nodes.colourValues->size() == count ? nodes.colourValues->data() : nullptr;
    const int classes =
        nodes.boundaries && int(nodes.boundaries->size()) == nodes.colourCount + 1 ? nodes.colourCount : 0;
    const double* bounds = classes > 0 ? nodes.boundaries->data() : nullptr;
    const bool ascending = bounds && std::is_sorted(bounds, bounds + classes + 1);
    const float grey = SurfaceClassCoordinate(kSurfaceNull, bounds, 0, true);

    out.texCoordSize = byClasses ? 1 : 2;
    out.vertices.resize(count * 3);
    out.normals.resize(count * 3);
    out.texCoords.resize(count * size_t(out.texCoordSize));

    // Drawn cells per row (row j joins nodes of rows j - 1 and j), so that
    // the rows can write their quads side by side.
    std::vector<size_t> cellsBefore(size_t(rows) + 1, 0);
    ForRowBlocks(rows, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            float* v = out.vertices.data() + size_t(j) * size_t(columns) * 3;
            float* n = out.normals.data() + size_t(j) * size_t(columns) * 3;
            float* t = out.texCoords.data() + size_t(j) * size_t(columns) * size_t(out.texCoordSize);
            const double y = double(j) * nodes.cellHeight;
            const double* row = e + size_t(j) * size_t(columns);
            for (int k = 0; k < columns; ++k) {
                const double z = row[k];
                v[3 * k] = float(double(k) * nodes.cellWidth);
                v[3 * k + 1] = float(y);
                v[3 * k + 2] = z == kSurfaceNull ? 0.0f : float(z - nodes.zAnchor);
                double normal[3];
                SurfaceNodeNormal(nodes, j, k, normal);
                n[3 * k] = float(normal[0]);
                n[3 * k + 1] = float(normal[1]);
                n[3 * k + 2] = float(normal[2]);
                if (byClasses) {
                    t[k] = colour ? SurfaceClassCoordinate(colour[size_t(j) * size_t(columns) + size_t(k)], bounds,
                                                           classes, ascending)
                                  : grey;
                } else {
                    // Divided by the node counts: the last column and the
                    // northern row stop one image cell short of the edge.
                    t[2 * k] = float(double(k) / double(columns));
                    t[2 * k + 1] = float(1.0 - double(j) / double(rows));
                }
            }
            if (j == 0)
                continue;
            const double* below = row - columns;
            size_t cells = 0;
            for (int k = 1; k < columns; ++k)
                cells += below[k - 1] != kSurfaceNull && row[k - 1] != kSurfaceNull && row[k] != kSurfaceNull &&
                         below[k] != kSurfaceNull;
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

} // namespace zr::scene3d
