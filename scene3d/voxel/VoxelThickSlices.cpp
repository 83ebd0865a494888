// One slab of a voxel model as the skin of its valid cells.
//
// Everything is done over the slab's own cells: its flags, the passes that
// remove shared faces, the count and the emission. Cells outside a slab
// never carry a face, so the faces and their order are those of a walk over
// the whole grid, at the cost of the slab instead of the model (a series of
// twenty slabs over 10^7 cells would otherwise walk 2 × 10^8 cells).
//
// Vertices go straight into the caller's lists, which grow geometrically
// over a series; a cancel cuts them back to their old length.
#include "scene3d/voxel/VoxelClassCoordinates.h"
#include "scene3d/voxel/VoxelModel.h"

#include "map/model/MapProgress.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace zr::scene3d::voxel {

namespace {

// Faces by number: offsets of the four corners, in vertex order.
struct SlabFace {
    std::uint8_t bit;
    int axis; // 0 x-face, 1 y-face, 2 z-face
    int corner[4][3];
};

constexpr SlabFace kSlabFaces[6] = {
    {kFaceLowX, 0, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
    {kFaceHighX, 0, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    {kFaceLowY, 1, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
    {kFaceHighY, 1, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {kFaceLowZ, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {kFaceHighZ, 2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
};

// The cells of one axis a slab touches, and the grid lines bounding them:
// lines[m] is grid line first + m, the outermost two moved to the slab's ends.
struct AxisCut {
    int first = 0, last = -1;
    std::vector<double> lines;
    int Count() const { return last - first + 1; }
};

AxisCut CutAxis(double a, double b, int n)
{
    AxisCut cut;
    cut.first = 0;
    cut.last = n - 1;
    if (a != 0) {
        // floor(a) held to the grid, without an int overflow for far ends.
        cut.first = a <= 0 ? 0 : a >= n - 1 ? n - 1 : static_cast<int>(std::floor(a));
    }
    if (b != n) {
        const double e = std::ceil(b) - 1;
        cut.last = e <= 0 ? 0 : e >= n - 1 ? n - 1 : static_cast<int>(e);
    }
    if (cut.last < cut.first)
        return cut;
    const int count = cut.Count();
    cut.lines.resize(static_cast<std::size_t>(count) + 1);
    for (int m = 0; m <= count; ++m)
        cut.lines[static_cast<std::size_t>(m)] = cut.first + m;
    if (a != 0)
        cut.lines.front() = a;
    if (b != n)
        cut.lines.back() = b;
    return cut;
}

// Room for `add` more vertices; doubling, so that a series of slabs does
// not copy its lists once per slab.
void MakeRoom(std::vector<VoxelFaceVertex>& list, std::size_t add)
{
    const std::size_t need = list.size() + add;
    if (need > list.capacity())
        list.reserve(std::max(need, 2 * list.capacity()));
}

// f of the progress table: base + span · k / (count − 1), the base for a
// single layer.
double Fraction(double base, double span, int k, int count)
{
    return count > 1 ? base + span * k / (count - 1) : base;
}

// The flags of a slab's cells (valid cells with their six faces), less the
// faces two valid cells of the slab share; `report(f)` after each layer or
// row of the passes, false to stop.
template <typename Report>
bool SlabFlags(const VoxelModel& m, const AxisCut& cx, const AxisCut& cy, const AxisCut& cz,
               std::vector<std::uint8_t>& flags, Report report)
{
    const int lx = cx.Count(), ly = cy.Count(), lz = cz.Count();
    const std::size_t row = static_cast<std::size_t>(lx);
    const std::size_t layer = row * static_cast<std::size_t>(ly);
    const auto at = [row, layer](int i, int j, int k) {
        return static_cast<std::size_t>(k) * layer + static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
    };
    // Flags of the slab's cells: every valid cell with its six faces.
    flags.assign(layer * static_cast<std::size_t>(lz), 0);
    for (int k = 0; k < lz; ++k)
        for (int j = 0; j < ly; ++j) {
            const double* v = m.Values.data() + m.Index(cx.first, cy.first + j, cz.first + k);
            std::uint8_t* f = flags.data() + at(0, j, k);
            for (int i = 0; i < lx; ++i)
                f[i] = v[i] != kVoxelNull ? kFaceAll : 0;
        }

    // Faces shared by two valid cells of the slab.
    for (int k = 0; k < lz; ++k) {
        for (int j = 0; j < ly; ++j) {
            std::uint8_t* f = flags.data() + at(0, j, k);
            for (int i = 0; i + 1 < lx; ++i)
                if ((f[i + 1] & kFaceLowX) && (f[i] & kFaceHighX)) {
                    f[i + 1] &= static_cast<std::uint8_t>(~kFaceLowX);
                    f[i] &= static_cast<std::uint8_t>(~kFaceHighX);
                }
        }
        if (!report(Fraction(0.0, 0.1, k, lz)))
            return false;
    }
    for (int k = 0; k < lz; ++k) {
        for (int j = 0; j + 1 < ly; ++j) {
            std::uint8_t* a = flags.data() + at(0, j, k);
            std::uint8_t* b = a + row;
            for (int i = 0; i < lx; ++i)
                if ((b[i] & kFaceLowY) && (a[i] & kFaceHighY)) {
                    b[i] &= static_cast<std::uint8_t>(~kFaceLowY);
                    a[i] &= static_cast<std::uint8_t>(~kFaceHighY);
                }
        }
        if (!report(Fraction(0.1, 0.1, k, lz)))
            return false;
    }
    for (int j = 0; j < ly; ++j) {
        for (int k = 0; k + 1 < lz; ++k) {
            std::uint8_t* a = flags.data() + at(0, j, k);
            std::uint8_t* b = a + layer;
            for (int i = 0; i < lx; ++i)
                if ((b[i] & kFaceLowZ) && (a[i] & kFaceHighZ)) {
                    b[i] &= static_cast<std::uint8_t>(~kFaceLowZ);
                    a[i] &= static_cast<std::uint8_t>(~kFaceHighZ);
                }
        }
        if (!report(Fraction(0.2, 0.1, j, ly)))
            return false;
    }

    return true;
}

// Four vertices per face bit of the slab's cells: x, y and z lists.
template <typename Report>
bool CountFaces(const std::vector<std::uint8_t>& flags, std::size_t layer, int lz, std::size_t count[3], Report report)
{
    for (int k = 0; k < lz; ++k) {
        const std::uint8_t* f = flags.data() + static_cast<std::size_t>(k) * layer;
        std::size_t cx = 0, cy = 0, cz = 0;
        for (std::size_t c = 0; c < layer; ++c) {
            const unsigned b = f[c];
            cx += (b & 1u) + ((b >> 1) & 1u);
            cy += ((b >> 2) & 1u) + ((b >> 3) & 1u);
            cz += ((b >> 4) & 1u) + ((b >> 5) & 1u);
        }
        count[0] += 4 * cx;
        count[1] += 4 * cy;
        count[2] += 4 * cz;
        if (!report(Fraction(0.3, 0.05, k, lz)))
            return false;
    }
    return true;
}

} // namespace

VoxelFaceCounts VoxelModel::CountThickSliceVertices(const VoxelSlab& slab) const
{
    VoxelFaceCounts counts;
    const std::size_t cells = CellCount();
    if (cells == 0 || Values.size() != cells)
        return counts;
    for (double end : {slab.xStart, slab.xEnd, slab.yStart, slab.yEnd, slab.zStart, slab.zEnd})
        if (std::isnan(end))
            return counts;
    const AxisCut cx = CutAxis(slab.xStart, slab.xEnd, nx);
    const AxisCut cy = CutAxis(slab.yStart, slab.yEnd, ny);
    const AxisCut cz = CutAxis(slab.zStart, slab.zEnd, nz);
    if (cx.lines.empty() || cy.lines.empty() || cz.lines.empty())
        return counts;
    std::vector<std::uint8_t> flags;
    const auto go = [](double) { return true; };
    SlabFlags(*this, cx, cy, cz, flags, go);
    std::size_t count[3] = {0, 0, 0};
    CountFaces(flags, static_cast<std::size_t>(cx.Count()) * static_cast<std::size_t>(cy.Count()), cz.Count(), count, go);
    counts.x = count[0];
    counts.y = count[1];
    counts.z = count[2];
    return counts;
}

bool VoxelModel::ExtractThickSlices(const VoxelSlab& slab, bool interpolate, std::vector<VoxelFaceVertex>& zFaces,
                                    std::vector<VoxelFaceVertex>& yFaces, std::vector<VoxelFaceVertex>& xFaces,
                                    int step, int stepCount) const
{
    const std::size_t cells = CellCount();
    if (cells == 0 || Values.size() != cells)
        return true;
    for (double end : {slab.xStart, slab.xEnd, slab.yStart, slab.yEnd, slab.zStart, slab.zEnd})
        if (std::isnan(end))
            return true;
    if (stepCount < 1)
        stepCount = 1;

    const AxisCut cx = CutAxis(slab.xStart, slab.xEnd, nx);
    const AxisCut cy = CutAxis(slab.yStart, slab.yEnd, ny);
    const AxisCut cz = CutAxis(slab.zStart, slab.zEnd, nz);
    if (cx.lines.empty() || cy.lines.empty() || cz.lines.empty())
        return true;
    const int lx = cx.Count(), ly = cy.Count(), lz = cz.Count();
    const std::size_t row = static_cast<std::size_t>(lx);
    const std::size_t layer = row * static_cast<std::size_t>(ly);

    const auto report = [step, stepCount](double f) {
        const qint64 position = static_cast<qint64>(step + f / stepCount);
        if (zr::model::StepGlobalProgress(position, stepCount))
            return true;
        zr::model::EndGlobalProgress();
        return false;
    };

    std::vector<std::uint8_t> flags;
    if (!SlabFlags(*this, cx, cy, cz, flags, report))
        return false;
    const auto at = [row, layer](int i, int j, int k) {
        return static_cast<std::size_t>(k) * layer + static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
    };

    // The clip-surface marks of the slab's cells: the outermost kept cell
    // next to each surface, so that its z-face lands on the surface.
    const std::size_t columns = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    const int mode = SurfaceMode;
    const bool clipMode = mode == kClipBetween || mode == kClipOutside;
    const bool hasTop = clipMode && TopClip.size() == columns;
    const bool hasBottom = clipMode && BottomClip.size() == columns;
    if (hasTop || hasBottom) {
        const auto markLayer = [this](double s, bool up) -> int {
            if (s == kVoxelNull || !std::isfinite(s))
                return -1;
            const double k = up ? std::ceil(s) : std::floor(s);
            return k >= 0 && k < nz ? static_cast<int>(k) : -1;
        };
        for (int j = 0; j < ly; ++j)
            for (int i = 0; i < lx; ++i) {
                const std::size_t c =
                    static_cast<std::size_t>(cy.first + j) * static_cast<std::size_t>(nx) + (cx.first + i);
                if (hasTop) {
                    const double t = TopClip[c];
                    // A column without a top has no marks at all.
                    if (t == kVoxelNull)
                        continue;
                    const int k = markLayer(t, mode == kClipBetween);
                    if (k >= cz.first && k <= cz.last)
                        flags[at(i, j, k - cz.first)] |= kTopSurfaceMark;
                }
                if (hasBottom) {
                    const int k = markLayer(BottomClip[c], mode != kClipBetween);
                    if (k >= cz.first && k <= cz.last)
                        flags[at(i, j, k - cz.first)] |= kBottomSurfaceMark;
                }
            }
    }

    // Counts, for one reservation per list.
    std::size_t count[3] = {0, 0, 0};
    if (!CountFaces(flags, layer, lz, count, report))
        return false;

    // What every vertex of a column corner shares: its position and the
    // surfaces above it.
    const std::size_t cornerRow = row + 1;
    const std::size_t corners = cornerRow * (static_cast<std::size_t>(ly) + 1);
    std::vector<double> topAt, bottomAt, reliefAt;
    if (hasTop)
        topAt.resize(corners);
    if (hasBottom)
        bottomAt.resize(corners);
    const bool relief = mode == kReliefSurface;
    if (relief)
        reliefAt.resize(corners);
    if (hasTop || hasBottom || relief)
        for (int y = 0; y <= ly; ++y)
            for (int x = 0; x <= lx; ++x) {
                const std::size_t c = static_cast<std::size_t>(y) * cornerRow + static_cast<std::size_t>(x);
                const double px = cx.lines[static_cast<std::size_t>(x)], py = cy.lines[static_cast<std::size_t>(y)];
                if (hasTop)
                    topAt[c] = GetTopClipZ(px, py);
                if (hasBottom)
                    bottomAt[c] = GetBottomClipZ(px, py);
                if (relief)
                    reliefAt[c] = GetReliefZ(static_cast<float>(px), static_cast<float>(py));
            }
    // Interpolated values of the corners of two z-levels (k and k + 1):
    // without clipping a corner's position, and so its value, is the same
    // for every face that meets there.
    const bool cacheValues = interpolate && !hasTop && !hasBottom;
    std::vector<double> valueAt[2];
    if (cacheValues) {
        valueAt[0].assign(corners, std::numeric_limits<double>::quiet_NaN());
        valueAt[1].assign(corners, std::numeric_limits<double>::quiet_NaN());
    }
    const double minZ = Extent.minZ, maxZ = Extent.maxZ;

    const std::size_t oldSize[3] = {xFaces.size(), yFaces.size(), zFaces.size()};
    std::vector<VoxelFaceVertex>* const out[3] = {&xFaces, &yFaces, &zFaces};
    for (int axis = 0; axis < 3; ++axis)
        MakeRoom(*out[axis], count[axis]);

    const ClassCoordinates coord(ClassColors, ClassBreaks);
    for (int k = 0; k < lz; ++k) {
        if (cacheValues && k > 0) {
            valueAt[0].swap(valueAt[1]);
            std::fill(valueAt[1].begin(), valueAt[1].end(), std::numeric_limits<double>::quiet_NaN());
        }
        for (int j = 0; j < ly; ++j) {
            const std::uint8_t* f = flags.data() + at(0, j, k);
            const double* v = Values.data() + Index(cx.first, cy.first + j, cz.first + k);
            for (int i = 0; i < lx; ++i) {
                const std::uint8_t bits = f[i];
                if ((bits & kFaceAll) == 0)
                    continue;
                const float ownT = interpolate ? 0.0f : coord(v[i]);
                for (const SlabFace& face : kSlabFaces) {
                    if (!(bits & face.bit))
                        continue;
                    std::vector<VoxelFaceVertex>& dst = *out[face.axis];
                    for (const auto& cn : face.corner) {
                        const int xi = i + cn[0], yi = j + cn[1], zi = k + cn[2];
                        const std::size_t column =
                            static_cast<std::size_t>(yi) * cornerRow + static_cast<std::size_t>(xi);
                        const double px = cx.lines[static_cast<std::size_t>(xi)];
                        const double py = cy.lines[static_cast<std::size_t>(yi)];
                        double pz = cz.lines[static_cast<std::size_t>(zi)];
                        if (hasTop || hasBottom) {
                            const double T = hasTop ? topAt[column] : kVoxelNull;
                            const double B = hasBottom ? bottomAt[column] : kVoxelNull;
                            // A surface without a value here leaves the vertex where it is.
                            if (face.axis != 2) {
                                if (mode == kClipBetween) {
                                    if (T != kVoxelNull && T < pz)
                                        pz = T;
                                    if (B != kVoxelNull && B > pz)
                                        pz = B;
                                } else if (hasTop && hasBottom) {
                                    if (T != kVoxelNull && B != kVoxelNull && B < pz && pz < T)
                                        pz = std::fabs(T - pz) > std::fabs(B - pz) ? B : T;
                                } else if (hasTop) {
                                    if (T != kVoxelNull && T > pz)
                                        pz = T;
                                } else if (B != kVoxelNull && B < pz) {
                                    pz = B;
                                }
                            } else {
                                if ((bits & kTopSurfaceMark) && T != kVoxelNull)
                                    pz = T;
                                if ((bits & kBottomSurfaceMark) && B != kVoxelNull)
                                    pz = B;
                            }
                        }
                        VoxelFaceVertex vertex{static_cast<float>(px), static_cast<float>(py),
                                               static_cast<float>(pz), ownT};
                        if (interpolate) {
                            double value;
                            if (cacheValues) {
                                double& cached = valueAt[cn[2]][column];
                                if (std::isnan(cached))
                                    cached = InterpolateAt(vertex.x, vertex.y, vertex.z);
                                value = cached;
                            } else {
                                value = InterpolateAt(vertex.x, vertex.y, vertex.z);
                            }
                            vertex.t = coord(value);
                        }
                        if (relief) {
                            // The vertex keeps its depth below the model's top,
                            // measured from the relief above it.
                            const double r = reliefAt[column];
                            if (r != kVoxelNull)
                                vertex.z = static_cast<float>(
                                    ZToIndex(r + (IndexToZ(vertex.z) - minZ) - (maxZ - minZ)));
                        }
                        dst.push_back(vertex);
                    }
                }
            }
        }
        if (!report(Fraction(0.55, 0.45, k, lz))) {
            for (int axis = 0; axis < 3; ++axis)
                out[axis]->resize(oldSize[axis]);
            return false;
        }
    }
    return true;
}

} // namespace zr::scene3d::voxel
