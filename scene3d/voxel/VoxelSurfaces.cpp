// Relief and clip surfaces from grid files, and clipping by polygons and by
// an elevation range.
//
// A surface value belongs to its column's centre, like a cell value: the
// surfaces are sampled at the column centres, and a surface between columns
// is blended from the 2 × 2 column centres around the point, so a skin
// vertex on a column corner sits exactly on a planar surface.
#include "scene3d/voxel/VoxelModel.h"

#include "libs/linedb/PolygonSet.h"
#include "map/items/GridMatrix.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace zr::scene3d::voxel {

namespace {

// Reads a surface grid and checks that it overlaps the voxel in plan
// (touching edges overlap). False with the message in `error`.
bool OpenSurfaceGrid(const QString& path, const D3DBox& extent, zr::items::GridMatrix& grid, QString& error)
{
    // A file that cannot be opened gets this one message, not the grid reader's as well.
    QFile probe(path);
    // The tests run left to right, so the loader sees only a path that could be opened. A grid
    // that loads but holds nothing counts as a failure too.
    if (!probe.open(QIODevice::ReadOnly) || !grid.LoadGridFile(path, 1) || grid.IsEmpty()) {
        error = QCoreApplication::translate("VoxelModel", "Failed to open grid file %1!").arg(path);
        return false;
    }
    // The last column lies Columns() - 1 steps from the origin: from origin 0, 11 columns of width
    // 10 end at 100, not 110.
    const double gridMaxX = grid.OriginX() + (grid.Columns() - 1) * grid.CellWidth();
    const double gridMaxY = grid.OriginY() + (grid.Rows() - 1) * grid.CellHeight();
    // Only x and y are compared, so a surface wholly above or below the model passes here and is
    // dealt with by the callers.
    if (extent.minX > gridMaxX || extent.minY > gridMaxY || grid.OriginX() > extent.maxX ||
        grid.OriginY() > extent.maxY) {
        error = QCoreApplication::translate("VoxelModel", "3D surface and voxel do not intersect!");
        return false;
    }
    return true;
}

// Floor that always fits an int: results are held to ±1e9, which leaves room for the + 1 that
// blendSurface adds.
int FloorToInt(double v)
{
    const double f = std::floor(v);
    // Written as a negated range test so that NaN fails it as well; NaN then yields -1000000000
    // instead of an undefined cast.
    if (!(f > -1e9 && f < 1e9))
        return f > 0 ? 1000000000 : -1000000000;
    return static_cast<int>(f);
}

} // namespace

// Samples the grid at each column centre and stores the heights as z indices in Relief. No cell
// value changes. The new array is swapped in only when complete, so a grid that fails to open
// leaves the old relief and mode in force.
bool VoxelModel::SetReliefSurface(const QString& gridPath)
{
    m_lastError.clear();
    zr::items::GridMatrix grid;
    if (!OpenSurfaceGrid(gridPath, Extent, grid, m_lastError))
        return false;
    // Negative dimensions become 0 before the cast; as std::size_t they would turn into a huge
    // count.
    std::vector<double> relief(static_cast<std::size_t>(std::max(0, nx)) * static_cast<std::size_t>(std::max(0, ny)));
    for (int j = 0; j < ny; ++j) {
        const double y = IndexToY(j + 0.5);
        for (int i = 0; i < nx; ++i) {
            const double v = grid.SampleIdw(IndexToX(i + 0.5), y, 2);
            // A column without a valid sample gets index 0, not kVoxelNull, so blendSurface still
            // counts it as a column with a surface.
            relief[static_cast<std::size_t>(j) * nx + i] = grid.IsValidValue(v) ? ZToIndex(v) : 0.0;
        }
    }
    Relief.swap(relief);
    SurfaceMode = kReliefSurface;
    return true;
}

// Clears cells by one or two surfaces and keeps the surfaces for drawing. With both, keep 0
// retains what lies between them and any other value what lies outside. With one, keep 0 retains
// what lies below it and any other value what lies above. Cleared cells are overwritten in Values,
// so a later call clips what this one left.
bool VoxelModel::SetClipSurfaces(int keep, const QString& topGridPath, const QString& bottomGridPath)
{
    m_lastError.clear();
    const bool hasTop = !topGridPath.isEmpty(), hasBottom = !bottomGridPath.isEmpty();
    if (!hasTop && !hasBottom) {
        m_lastError = QCoreApplication::translate("VoxelModel", "Please add at least a 3D surface!");
        return false;
    }
    const std::size_t columns = static_cast<std::size_t>(std::max(0, nx)) * static_cast<std::size_t>(std::max(0, ny));
    // Both grids are read before anything changes: a failure leaves the model whole.
    const auto sample = [this, columns](const QString& path, std::vector<double>& out) {
        zr::items::GridMatrix grid;
        if (!OpenSurfaceGrid(path, Extent, grid, m_lastError))
            return false;
        out.assign(columns, kVoxelNull);
        // Surface indices are held to 0 … nz - 1. With nz = 10 a surface at index 12.3 is stored
        // as 9.
        const double top = std::max(0, nz - 1);
        for (int j = 0; j < ny; ++j) {
            const double y = IndexToY(j + 0.5);
            for (int i = 0; i < nx; ++i) {
                const double v = grid.SampleIdw(IndexToX(i + 0.5), y, 2);
                if (grid.IsValidValue(v)) {
                    const double s = ZToIndex(v);
                    // NaN is caught first because std::clamp would pass it on, and the later casts
                    // to int are undefined for it.
                    out[static_cast<std::size_t>(j) * nx + i] = std::isnan(s) ? kVoxelNull : std::clamp(s, 0.0, top);
                }
            }
        }
        return true;
    };
    std::vector<double> topClip, bottomClip;
    if (hasTop && !sample(topGridPath, topClip))
        return false;
    if (hasBottom && !sample(bottomGridPath, bottomClip))
        return false;
    // The swap runs for keep != 0 with only a bottom grid, and for keep == 0 with only a top grid.
    // Afterwards a lone surface is in topClip exactly when keep != 0, which the clearing loop
    // below relies on.
    if (hasTop != hasBottom) {
        // One surface: "Upper" keeps it in the top array, "Lower" in the bottom one.
        if ((keep != 0) == hasBottom)
            topClip.swap(bottomClip);
    }

    const std::size_t layer = columns;
    const auto clear = [this, layer](std::size_t column, int from, int to) { // cells from … to - 1
        from = std::max(from, 0);
        to = std::min(to, nz);
        for (int k = from; k < to; ++k)
            Values[static_cast<std::size_t>(k) * layer + column] = kVoxelNull;
    };
    // Cell ceil(s) itself stays: for s = 3.4 clearing starts at 5 and cell 4 survives.
    // ExtractThickSlices marks that same cell and moves its z-face onto the surface, so the two
    // roundings must change together.
    const auto aboveFrom = [this](double s) { // first cell above s
        const double f = std::ceil(s) + 1.0;
        return f > nz ? nz : static_cast<int>(f);
    };
    // For s = 3.4 cells 0 to 2 go and cell 3, which holds the surface, stays to be marked by
    // ExtractThickSlices.
    const auto belowTo = [](double s) { return static_cast<int>(std::floor(s)); }; // cells 0 … floor(s) - 1
    // When Values does not match the grid size no cell is touched, but the surfaces and the mode
    // are still stored.
    const bool cellsOk = Values.size() == CellCount();
    for (std::size_t c = 0; cellsOk && c < columns; ++c) {
        const double t = topClip.empty() ? kVoxelNull : topClip[c];
        const double b = bottomClip.empty() ? kVoxelNull : bottomClip[c];
        if (hasTop && hasBottom) {
            if (keep == 0) {
                if (t != kVoxelNull)
                    clear(c, aboveFrom(t), nz);
                if (b != kVoxelNull)
                    clear(c, 0, belowTo(b));
            } else {
                // Cells ceil(b) and floor(t) stay as the borders of the gap: b = 2.3 and t = 6.7
                // clear cells 4 and 5 and keep 3 and 6. Surfaces that meet or cross give an empty
                // range, and nothing is cleared.
                const int tf = t == kVoxelNull ? nz : static_cast<int>(std::floor(t));
                const int bc = b == kVoxelNull ? 0 : static_cast<int>(std::ceil(b));
                clear(c, bc + 1, tf);
            }
        } else if (keep != 0) {
            if (t != kVoxelNull)
                clear(c, 0, belowTo(t));
        } else {
            if (b != kVoxelNull)
                clear(c, aboveFrom(b), nz);
        }
    }
    // An unused surface swaps in an empty array, which drops the one from an earlier call.
    TopClip.swap(topClip);
    BottomClip.swap(bottomClip);
    // A single surface is always kClipOutside, whichever side was kept; which array is filled
    // tells the sides apart.
    SurfaceMode = (hasTop && hasBottom && keep == 0) ? kClipBetween : kClipOutside;
    ComputeRange();
    return true;
}

// Height of a surface at grid position (p, q), as the mean of up to four surrounding column
// centres weighted by inverse squared distance. Distances and heights are taken in map units, so
// unequal cell sizes are respected. The result is a map z for relief and a z index otherwise, or
// kVoxelNull when no column contributes.
double VoxelModel::blendSurface(const std::vector<double>& surface, double p, double q, bool relief) const
{
    // An absent surface is an empty array and leaves here.
    if (nx <= 0 || ny <= 0 || surface.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
        return kVoxelNull;
    const double px = IndexToX(p), py = IndexToY(q);
    // The column centres around the point: i + 0.5 <= p < i + 1.5.
    const int fi = FloorToInt(p - 0.5), fj = FloorToInt(q - 0.5);
    // At the model's edge both indices fall on the same column: p = 0 gives fi = -1, so i0 = i1 =
    // 0 and that column is counted once, not twice.
    const int i0 = std::max(0, std::min(nx - 1, fi)), i1 = std::max(0, std::min(nx - 1, fi + 1));
    const int j0 = std::max(0, std::min(ny - 1, fj)), j1 = std::max(0, std::min(ny - 1, fj + 1));
    double sumW = 0.0, sumWE = 0.0;
    for (int j = j0; j <= j1; ++j) {
        const double ey = IndexToY(j + 0.5) - py;
        for (int i = i0; i <= i1; ++i) {
            const double s = surface[static_cast<std::size_t>(j) * nx + i];
            // A column without surface takes no part.
            if (s == kVoxelNull)
                continue;
            const double ex = IndexToX(i + 0.5) - px;
            const double d2 = ex * ex + ey * ey;
            // Exactly on a centre the weight would divide by zero, so the column's own value is
            // the answer.
            if (d2 == 0.0)
                return relief ? IndexToZ(s) : s;
            // Heights 10 and 20 at distances 1 and 2 get weights 1 and 0.25, which gives 15 / 1.25
            // = 12.
            const double w = 1.0 / d2;
            sumW += w;
            sumWE += w * IndexToZ(s);
        }
    }
    if (sumW == 0.0)
        return kVoxelNull;
    return relief ? sumWE / sumW : ZToIndex(sumWE / sumW);
}

// Returns a map z, unlike the two clip getters, which return z indices. Outside relief mode it
// gives 0.0 and not kVoxelNull, so check the mode before using the result.
double VoxelModel::GetReliefZ(double p, double q) const
{
    if (SurfaceMode != kReliefSurface)
        return 0.0;
    return blendSurface(Relief, p, q, true);
}

double VoxelModel::GetTopClipZ(double p, double q) const
{
    if (SurfaceMode != kClipBetween && SurfaceMode != kClipOutside)
        return kVoxelNull;
    const double t = blendSurface(TopClip, p, q, false);
    // kVoxelNull is tested first so that std::min cannot turn it into a height.
    return t == kVoxelNull ? t : std::min(t, static_cast<double>(nz));
}

double VoxelModel::GetBottomClipZ(double p, double q) const
{
    if (SurfaceMode != kClipBetween && SurfaceMode != kClipOutside)
        return kVoxelNull;
    return blendSurface(BottomClip, p, q, false);
}

bool VoxelModel::ClipByPolygonFile(int removeInside, const QString& plyPath)
{
    PolygonSet polygons;
    polygons.Read(plyPath); // an unreadable file holds no polygons
    return ClipByPolygons(removeInside, polygons);
}

// Decides per column, by its centre, and applies the decision to all layers. A model without cells
// is not an error and returns true.
bool VoxelModel::ClipByPolygons(int removeInside, const PolygonSet& polygons)
{
    if (Values.size() != CellCount() || Values.empty())
        return true;
    const std::size_t layer = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // One mask for a single layer: the polygon test runs once per column instead of once per cell.
    std::vector<std::uint8_t> remove(layer, 0);
    bool any = false;
    for (int j = 0; j < ny; ++j) {
        const double y = IndexToY(j + 0.5);
        for (int i = 0; i < nx; ++i) {
            const bool inside = polygons.PolygonCount() > 0 && polygons.ContainsAny(IndexToX(i + 0.5), y);
            // A column goes when its side matches the request. With removeInside 0 that is each
            // column outside, so an empty polygon set removes the whole model; with any other
            // value it removes nothing.
            const bool r = inside == (removeInside != 0);
            remove[static_cast<std::size_t>(j) * nx + i] = r ? 1 : 0;
            any = any || r;
        }
    }
    if (!any)
        return true;
    for (int k = 0; k < nz; ++k) {
        double* values = Values.data() + static_cast<std::size_t>(k) * layer;
        for (std::size_t c = 0; c < layer; ++c)
            if (remove[c])
                values[c] = kVoxelNull;
    }
    ComputeRange();
    return true;
}

// Removes whole layers, judged by the elevation of their centres with both limits included. For
// layers 10 high starting at 0, the range 10 to 30 holds the centres 15 and 25, so layers 1 and 2
// are inside. If zLow exceeds zHigh, no layer is inside.
bool VoxelModel::ClipByElevation(int removeInside, double zLow, double zHigh)
{
    if (Values.size() != CellCount() || Values.empty())
        return true;
    const std::size_t layer = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    bool any = false;
    for (int k = 0; k < nz; ++k) {
        const double z = IndexToZ(k + 0.5);
        const bool inside = zLow <= z && z <= zHigh;
        if (inside != (removeInside == 0)) {
            // The cells of a layer are contiguous in Values, so one fill clears it.
            std::fill_n(Values.begin() + static_cast<std::ptrdiff_t>(k * layer), layer, kVoxelNull);
            any = true;
        }
    }
    if (any)
        ComputeRange();
    return true;
}

} // namespace zr::scene3d::voxel
