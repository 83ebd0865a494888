/*
 * Answers point queries on a voxel grid: sizing and allocating the cell buffer, sampling values
 * and gradients, mapping values to class colours, and converting between fractional indices and
 * world coordinates. The counts come first, because AllocateValues sizes the buffer from them and
 * the samplers compare that size with CellCount before reading. Sampling floors a fractional index
 * to a cell and then reads Values through Index. Coordinate conversion branches on GridType, using
 * origin and cell size or the node lists. ComputeRange sets the limits that IsValidValue tests, so
 * it has to follow changes to Values.
 */
#include "scene3d/voxel/VoxelModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace zr::scene3d::voxel {

namespace {

bool IsInside(int i, int n)
{
    return i >= 0 && i < n;
}

int ClampIndex(int i, int n)
{
    return std::max(0, std::min(n - 1, i));
}

// floor() of a fractional index as an int; indices beyond the int range
// (or not a number) land far outside every grid.
int FloorIndex(double v)
{
    const double f = std::floor(v);
    // Written as a negated range test because NaN fails both comparisons and so takes this branch
    // too. Half of the int minimum leaves room for callers to add or subtract 1 without overflow.
    if (!(f > -1e9 && f < 1e9))
        return std::numeric_limits<int>::min() / 2;
    return static_cast<int>(f);
}

} // namespace

std::size_t VoxelModel::CellCount() const
{
    std::size_t layer = 0, cells = 0;
    // Zero doubles as the failure result, so callers need no separate overflow flag.
    if (nx <= 0 || ny <= 0 || nz <= 0 ||
        __builtin_mul_overflow(static_cast<std::size_t>(nx), static_cast<std::size_t>(ny), &layer) ||
        __builtin_mul_overflow(layer, static_cast<std::size_t>(nz), &cells))
        return 0;
    return cells;
}

bool VoxelModel::AllocateValues(double fill)
{
    const std::size_t n = CellCount();
    // The max_size test comes before the allocation because a larger count would throw
    // length_error, which the handler below does not catch.
    if (n == 0 || n > Values.max_size())
        return false;
    try {
        // Filled in a temporary and swapped in only on success, so a failed allocation leaves the
        // old cells in place.
        std::vector<double> values(n, fill);
        Values.swap(values);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VoxelModel::UpdateExtent()
{
    // A rectilinear grid with an empty node list falls through to the origin and cell size
    // formula, so the nodes must be set before this call.
    if (IsRectilinear() && !XNodes.empty() && !YNodes.empty() && !ZNodes.empty()) {
        Extent.minX = XNodes.front();
        Extent.maxX = XNodes.back();
        Extent.minY = YNodes.front();
        Extent.maxY = YNodes.back();
        Extent.minZ = ZNodes.front();
        Extent.maxZ = ZNodes.back();
        return;
    }
    Extent.minX = x0;
    Extent.maxX = x0 + nx * dx;
    Extent.minY = y0;
    Extent.maxY = y0 + ny * dy;
    Extent.minZ = z0;
    Extent.maxZ = z0 + nz * dz;
}

double VoxelModel::GetValue(int i, int j, int k) const
{
    if (!IsInside(i, nx) || !IsInside(j, ny) || !IsInside(k, nz) || Values.size() != CellCount())
        return kVoxelNull;
    return Values[Index(i, j, k)];
}

double VoxelModel::InterpolateAt(double p, double q, double r) const
{
    if (GridType == kLithologyGrid) {
        // Codes never blend: the code of the cell holding the point.
        return GetValue(FloorIndex(p), FloorIndex(q), FloorIndex(r));
    }
    // Values stand at the cell centres: shift the point onto the lattice of
    // centres and blend there.
    p -= 0.5;
    q -= 0.5;
    r -= 0.5;
    const int i = FloorIndex(p), j = FloorIndex(q), k = FloorIndex(r);
    const double fx = p - std::floor(p), fy = q - std::floor(q), fz = r - std::floor(r);
    double corner[2][2][2];
    bool allValid = true;
    if (i >= 0 && i + 1 < nx && j >= 0 && j + 1 < ny && k >= 0 && k + 1 < nz && Values.size() == CellCount()) {
        // The eight cells inside the grid: read straight from the rows (the
        // faces of thick slices ask for millions of points).
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 2; ++b) {
                const double* row = Values.data() + Index(i, j + b, k + c);
                for (int a = 0; a < 2; ++a) {
                    corner[c][b][a] = row[a];
                    if (row[a] == kVoxelNull)
                        allValid = false;
                }
            }
    } else {
        // Near the border some corners lie outside; GetValue returns null for them, which sends
        // the point to the distance weighting below.
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a) {
                    const double v = GetValue(i + a, j + b, k + c);
                    corner[c][b][a] = v;
                    if (v == kVoxelNull)
                        allValid = false;
                }
    }
    if (allValid) {
        const double wx[2] = {1.0 - fx, fx}, wy[2] = {1.0 - fy, fy}, wz[2] = {1.0 - fz, fz};
        double sum = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a)
                    sum += corner[c][b][a] * wx[a] * wy[b] * wz[c];
        return sum;
    }
    // Weights the valid cells among the 27 around (i, j, k) by inverse squared distance. Offsets
    // are multiplied by the cell sizes so that flat or long cells count by world distance. With
    // unit cells, fx = 0.25 and fy = fz = 0, cell i weighs 1 / 0.0625 = 16 and cell i + 1 about
    // 1.78.
    double sumW = 0.0, sumWV = 0.0;
    for (int c = -1; c <= 1; ++c)
        for (int b = -1; b <= 1; ++b)
            for (int a = -1; a <= 1; ++a) {
                const double v = GetValue(i + a, j + b, k + c);
                if (v == kVoxelNull)
                    continue;
                const double ex = (fx - a) * dx, ey = (fy - b) * dy, ez = (fz - c) * dz;
                const double d2 = ex * ex + ey * ey + ez * ez;
                // The point is exactly on a valid centre: its value is returned as is, which also
                // avoids dividing by zero.
                if (d2 == 0.0)
                    return v;
                const double w = 1.0 / d2;
                sumW += w;
                sumWV += w * v;
            }
    if (sumW == 0.0)
        return kVoxelNull;
    return sumWV / sumW;
}

float VoxelModel::GetGradient(CVector3f& out, double p, double q, double r) const
{
    out = CVector3f{};
    if (nx <= 0 || ny <= 0 || nz <= 0 || Values.size() != CellCount())
        return 0.0f;
    // The cell holding the point (values at cell centres).
    const int i = ClampIndex(FloorIndex(p), nx), j = ClampIndex(FloorIndex(q), ny), k = ClampIndex(FloorIndex(r), nz);
    const auto v = [this](int a, int b, int c) { return Values[Index(a, b, c)]; };
    // Lower minus upper neighbour, so values 5 and 9 give -4, towards the smaller one. At the
    // border the clamp substitutes the cell itself, leaving a one-sided difference; an axis with
    // one cell gives 0.
    out.x = static_cast<float>(v(ClampIndex(i - 1, nx), j, k) - v(ClampIndex(i + 1, nx), j, k));
    out.y = static_cast<float>(v(i, ClampIndex(j - 1, ny), k) - v(i, ClampIndex(j + 1, ny), k));
    out.z = static_cast<float>(v(i, j, ClampIndex(k - 1, nz)) - v(i, j, ClampIndex(k + 1, nz)));
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // Shorter vectors stay unnormalised, which avoids dividing by a length near zero.
    if (length > 1e-4f) {
        out.x /= length;
        out.y /= length;
        out.z /= length;
    }
    return length;
}

namespace {

// The first class c with breaks[c] <= v <= breaks[c + 1]; -1 for none.
int FindClass(const std::vector<std::uint32_t>& colours, const std::vector<double>& breaks, double v)
{
    if (v == kVoxelNull || colours.empty())
        return -1;
    // Limits c so that breaks[c + 1] exists even when the lists disagree in length; the empty test
    // keeps size() - 1 from wrapping around.
    const std::size_t n = std::min(colours.size(), breaks.empty() ? 0 : breaks.size() - 1);
    for (std::size_t c = 0; c < n; ++c)
        if (breaks[c] <= v && v <= breaks[c + 1])
            return static_cast<int>(c);
    return -1;
}

} // namespace

std::uint32_t VoxelModel::GetClassColor(double v) const
{
    const int c = FindClass(ClassColors, ClassBreaks, v);
    return c < 0 ? 0xFFFFFFu : ClassColors[static_cast<std::size_t>(c)];
}

double VoxelModel::GetClassTexCoord(double v) const
{
    const int c = FindClass(ClassColors, ClassBreaks, v);
    // The middle of the class's band in the colour table: class 1 of 4 gives 0.375.
    return c < 0 ? -1.0 : (c + 0.5) / static_cast<double>(ClassColors.size());
}

double VoxelModel::indexToCoord(double index, int n, double origin, double size,
                                const std::vector<double>& nodes) const
{
    if (GridType == kRegularGrid || GridType == kLithologyGrid)
        return origin + index * size;
    // Past this test there is at least one cell and n + 1 nodes, so nodes[0], nodes[1], nodes[n -
    // 1] and nodes[n] can be read.
    if (GridType != kRectilinearGrid || n <= 0 || nodes.size() != static_cast<std::size_t>(n) + 1)
        return kVoxelNull;
    // Outside the grid the end cell's width carries on. With nodes 0, 2, 5, index -0.5 gives -1
    // and index 3 gives 8.
    if (index < 0)
        return nodes[0] + (nodes[1] - nodes[0]) * index;
    if (index > n)
        return nodes[n - 1] + (nodes[n] - nodes[n - 1]) * (index - (n - 1));
    // NaN passes both comparisons above and must be stopped before the cast to int.
    if (!(index == index))
        return kVoxelNull;
    const int k = static_cast<int>(std::floor(index));
    // On a node, or within 1e-7 above it, the node itself is returned. This also covers index ==
    // n, where nodes[k + 1] would lie past the end.
    if (index - k <= 1e-7 || k >= n)
        return nodes[k];
    return nodes[k] + (nodes[k + 1] - nodes[k]) * (index - k);
}

double VoxelModel::coordToIndex(double c, int n, double origin, double size, const std::vector<double>& nodes) const
{
    if (GridType == kRegularGrid || GridType == kLithologyGrid)
        return (c - origin) / size;
    if (GridType != kRectilinearGrid || n <= 0 || nodes.size() != static_cast<std::size_t>(n) + 1)
        return kVoxelNull;
    // Mirrors the extrapolation in indexToCoord, so the two conversions invert each other outside
    // the grid too: with nodes 0, 2, 5, coordinate 8 gives index 3.
    if (c < nodes[0])
        return (c - nodes[0]) / (nodes[1] - nodes[0]);
    if (c > nodes[n])
        return (n - 1) + (c - nodes[n - 1]) / (nodes[n] - nodes[n - 1]);
    if (!(c == c))
        return kVoxelNull;
    // Nodes increase: the first interval [N[k], N[k+1]] holding c is the one
    // whose upper node is the first not below c, so a coordinate on a node
    // falls into the lower of the two cells sharing it.
    const auto upper = std::lower_bound(nodes.begin() + 1, nodes.end(), c);
    const int k = static_cast<int>(upper - (nodes.begin() + 1));
    return k + (c - nodes[k]) / (nodes[k + 1] - nodes[k]);
}

double VoxelModel::IndexToX(double index) const
{
    return indexToCoord(index, nx, x0, dx, XNodes);
}
double VoxelModel::IndexToY(double index) const
{
    return indexToCoord(index, ny, y0, dy, YNodes);
}
double VoxelModel::IndexToZ(double index) const
{
    return indexToCoord(index, nz, z0, dz, ZNodes);
}
double VoxelModel::XToIndex(double x) const
{
    return coordToIndex(x, nx, x0, dx, XNodes);
}
double VoxelModel::YToIndex(double y) const
{
    return coordToIndex(y, ny, y0, dy, YNodes);
}
double VoxelModel::ZToIndex(double z) const
{
    return coordToIndex(z, nz, z0, dz, ZNodes);
}
double VoxelModel::RegularIndexX(double index) const
{
    // With nodes 0, 2, 5 and a mean dx of 2.5, node index 1 lies at 2 and becomes 0.8 on the
    // regular lattice.
    return IsRectilinear() ? (IndexToX(index) - x0) / dx : index;
}
double VoxelModel::RegularIndexY(double index) const
{
    return IsRectilinear() ? (IndexToY(index) - y0) / dy : index;
}
double VoxelModel::RegularIndexZ(double index) const
{
    return IsRectilinear() ? (IndexToZ(index) - z0) / dz : index;
}

void VoxelModel::ComputeRange()
{
    // Starts inverted: when no value is found Min stays above Max, and IsValidValue then accepts
    // nothing.
    double lo = 3.4e38, hi = -3.4e38;
    for (const double v : Values) {
        if (v == kVoxelNull)
            continue;
        // The argument order matters: with the running limit first, a NaN compares false and
        // leaves the limit unchanged.
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    Min = lo;
    Max = hi;
}

QString VoxelReadMessage(VoxelReadResult result, const QString& path)
{
    // With no default label, compilers that check enum switches can report a result added later.
    // Ok and Cancelled yield an empty string, meaning there is nothing to show.
    switch (result) {
    case VoxelReadResult::NotFound:
        return QCoreApplication::translate("VoxelModel", "The voxel file not found\n%1").arg(path);
    case VoxelReadResult::NotVoxel:
    case VoxelReadResult::Damaged:
        return QCoreApplication::translate("VoxelModel", "The voxel file %1 is damaged.").arg(path);
    case VoxelReadResult::Ok:
    case VoxelReadResult::Cancelled:
        break;
    }
    return QString();
}

QString VoxelWriteMessage(const QString& path)
{
    // The path is inserted after translation, so a translated text must keep the %1 marker. The
    // source text is the lookup key; changing it detaches existing translations.
    return QCoreApplication::translate("VoxelModel", "The voxel file %1 could not be written.").arg(path);
}

QString LithologyLegendMessage(const QString& path)
{
    return QCoreApplication::translate("VoxelModel", "The lithology legend %1 cannot be read.").arg(path);
}

} // namespace zr::scene3d::voxel
