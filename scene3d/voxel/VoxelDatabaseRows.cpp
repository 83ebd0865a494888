// The database rows of a voxel model, a layer at a time.
#include "scene3d/voxel/VoxelDatabaseRows.h"

#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace zr::scene3d::voxel {

namespace {

// Turns a voxel model into database columns, one line per layer. A caller computes the axis
// centres once with VoxelCentres, sizes four spans to the row count, then fills them layer by
// layer; no state is kept between calls. The check here gates the line count, the centres and the
// filling: it demands a supported grid type and exactly one stored value per cell, so the block
// copy of a layer stays inside Values.
bool HasRows(const VoxelModel& m)
{
    if (m.GridType != kRegularGrid && m.GridType != kLithologyGrid && m.GridType != kRectilinearGrid)
        return false;
    const std::size_t cells = m.CellCount();
    return cells > 0 && m.Values.size() == cells;
}

std::vector<double> AxisCentres(int n, double origin, double size, const std::vector<double>& nodes, bool rectilinear)
{
    std::vector<double> c(static_cast<std::size_t>(n));
    if (rectilinear) {
        // n cells need n + 1 bounding nodes; the loop below reads nodes[i + 1], so any other count
        // gives an empty result. Nodes 0, 2, 6 give centres 1 and 4.
        if (nodes.size() != static_cast<std::size_t>(n) + 1)
            return {};
        for (int i = 0; i < n; ++i)
            c[std::size_t(i)] = (nodes[std::size_t(i)] + nodes[std::size_t(i) + 1]) / 2;
    } else {
        for (int i = 0; i < n; ++i)
            c[std::size_t(i)] = origin + (i + 0.5) * size;
    }
    return c;
}

} // namespace

QStringList VoxelDatabaseColumns()
{
    return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Properties")};
}

VoxelCellCentres VoxelCentres(const VoxelModel& m)
{
    VoxelCellCentres c;
    if (!HasRows(m))
        return c;
    const bool rect = m.IsRectilinear();
    c.x = AxisCentres(m.nx, m.x0, m.dx, m.XNodes, rect);
    c.y = AxisCentres(m.ny, m.y0, m.dy, m.YNodes, rect);
    c.z = AxisCentres(m.nz, m.z0, m.dz, m.ZNodes, rect);
    // One failed axis empties all three, and FillVoxelDatabaseLine then refuses the centres by
    // their sizes.
    if (c.x.empty() || c.y.empty() || c.z.empty())
        return {};
    return c;
}

int VoxelDatabaseLineCount(const VoxelModel& m)
{
    return HasRows(m) && VoxelDatabaseRowCount(m) > 0 ? m.nz : 0;
}

int VoxelDatabaseRowCount(const VoxelModel& m)
{
    if (m.nx <= 0 || m.ny <= 0)
        return 0;
    // Widened before multiplying, since the product can exceed an int: 50000 × 50000 is
    // 2,500,000,000, which gives 0 rows and so no lines.
    const long long rows = static_cast<long long>(m.nx) * static_cast<long long>(m.ny);
    return rows > INT_MAX ? 0 : static_cast<int>(rows);
}

QString VoxelDatabaseLineNumber(int layer)
{
    return QString::asprintf("Z%d", layer + 1);
}

bool FillVoxelDatabaseLine(const VoxelModel& m, const VoxelCellCentres& centres, int layer, std::span<double> x,
                           std::span<double> y, std::span<double> z, std::span<double> value)
{
    const int rows = VoxelDatabaseRowCount(m);
    if (!HasRows(m) || rows <= 0 || layer < 0 || layer >= m.nz || centres.x.size() != std::size_t(m.nx)
        || centres.y.size() != std::size_t(m.ny) || centres.z.size() != std::size_t(m.nz))
        return false;
    const std::size_t n = std::size_t(rows);
    if (x.size() != n || y.size() != n || z.size() != n || value.size() != n)
        return false;
    const std::size_t nx = std::size_t(m.nx);
    for (int j = 0; j < m.ny; ++j) {
        // Start of the block of rows sharing y index j: with nx = 3, j = 2 fills rows 6 to 8.
        const std::size_t row = std::size_t(j) * nx;
        std::memcpy(x.data() + row, centres.x.data(), nx * sizeof(double));
        std::fill_n(y.data() + row, nx, centres.y[std::size_t(j)]);
    }
    std::fill(z.begin(), z.end(), centres.z[std::size_t(layer)]);
    // A layer's cells lie together in the model, y outer and x inner: the
    // order of the rows.
    std::memcpy(value.data(), m.Values.data() + m.Index(0, 0, layer), n * sizeof(double));
    return true;
}

} // namespace zr::scene3d::voxel
