// The skin of a selection of cells: one quad per side of a selected cell
// whose neighbour is unselected or outside, sorted by axis, bent to the clip
// or relief surfaces and coloured through the model's classes.
//
// The flag passes work on whole rows of bytes with no call per cell; the
// surfaces are evaluated once per column corner (every vertex sits on one)
// instead of once per vertex.
#include "scene3d/voxel/VoxelModel.h"

#include "map/model/MapProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zr::scene3d::voxel {

namespace {

// Faces by number: offsets of the four corners, in vertex order.
struct FaceCorners {
    std::uint8_t bit;
    int axis; // 0 x-face, 1 y-face, 2 z-face
    int corner[4][3];
};

constexpr FaceCorners kFaces[6] = {
    {kFaceLowX, 0, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
    {kFaceHighX, 0, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    {kFaceLowY, 1, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
    {kFaceHighY, 1, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {kFaceLowZ, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {kFaceHighZ, 2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
};

// The class rule of GetClassTexCoord, prepared once: classes whose breaks
// rise are found by bisection with the same answer (the first class holding
// the value, so a shared break belongs to the lower class).
class ClassCoordinates {
public:
    ClassCoordinates(const std::vector<std::uint32_t>& colours, const std::vector<double>& breaks)
        : m_breaks(breaks), m_colours(colours.size())
    {
        m_classes = std::min(m_colours, breaks.empty() ? std::size_t(0) : breaks.size() - 1);
        m_sorted = std::is_sorted(breaks.begin(), breaks.begin() + static_cast<std::ptrdiff_t>(m_classes + (m_classes ? 1 : 0)));
    }

    float operator()(double v) const
    {
        if (v == kVoxelNull || m_classes == 0)
            return -1.0f;
        std::size_t c = m_classes;
        if (m_sorted) {
            // The first upper break not below v; its class holds v when the
            // lower break is not above it.
            const auto first = m_breaks.begin() + 1;
            const auto it = std::lower_bound(first, first + static_cast<std::ptrdiff_t>(m_classes), v);
            const std::size_t m = static_cast<std::size_t>(it - first);
            if (m < m_classes && m_breaks[m] <= v)
                c = m;
        } else {
            for (std::size_t m = 0; m < m_classes; ++m)
                if (m_breaks[m] <= v && v <= m_breaks[m + 1]) {
                    c = m;
                    break;
                }
        }
        if (c == m_classes)
            return -1.0f;
        return static_cast<float>((c + 0.5) / static_cast<double>(m_colours));
    }

private:
    const std::vector<double>& m_breaks;
    std::size_t m_colours;
    std::size_t m_classes = 0;
    bool m_sorted = false;
};

bool StepOrCancel(qint64 position)
{
    if (zr::model::StepGlobalProgress(position, 100))
        return true;
    zr::model::EndGlobalProgress();
    return false;
}

} // namespace

bool VoxelModel::ExtractBoundaryFaces(VoxelFaceFlags& flags, bool smoothing, std::vector<VoxelFaceVertex>& zf,
                                      std::vector<VoxelFaceVertex>& yf, std::vector<VoxelFaceVertex>& xf) const
{
    const std::size_t cells = CellCount();
    if (flags.size() != cells || Values.size() != cells)
        return false;
    if (cells == 0) {
        zf.clear();
        yf.clear();
        xf.clear();
        return true;
    }
    const std::size_t rowLen = static_cast<std::size_t>(nx);
    const std::size_t layer = rowLen * static_cast<std::size_t>(ny);
    std::uint8_t* const f = flags.data();

    // 1. Faces shared along x: a high-x face meeting the next cell's low-x face.
    std::vector<std::uint8_t> old(rowLen);
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny && nx > 1; ++j) {
            std::uint8_t* row = f + static_cast<std::size_t>(k) * layer + static_cast<std::size_t>(j) * rowLen;
            std::copy(row, row + rowLen, old.begin());
            const std::uint8_t* o = old.data();
            // Each byte from the old bytes of itself and its two neighbours.
            row[0] = static_cast<std::uint8_t>(o[0] & ~(((o[0] >> 1) & o[1] & 1) << 1));
            for (std::size_t i = 1; i + 1 < rowLen; ++i) {
                const unsigned clearHigh = (o[i] >> 1) & o[i + 1] & 1u;
                const unsigned clearLow = (o[i - 1] >> 1) & o[i] & 1u;
                row[i] = static_cast<std::uint8_t>(o[i] & ~((clearHigh << 1) | clearLow));
            }
            const std::size_t last = rowLen - 1;
            row[last] = static_cast<std::uint8_t>(o[last] & ~((o[last - 1] >> 1) & o[last] & 1u));
        }
        if (!StepOrCancel(10 + 10 * qint64(k) / nz))
            return false;
    }
    // 2. Faces shared along y.
    for (int k = 0; k < nz; ++k) {
        std::uint8_t* lay = f + static_cast<std::size_t>(k) * layer;
        for (int j = 0; j + 1 < ny; ++j) {
            std::uint8_t* __restrict a = lay + static_cast<std::size_t>(j) * rowLen;
            std::uint8_t* __restrict b = a + rowLen;
            for (std::size_t i = 0; i < rowLen; ++i) {
                const unsigned m = (a[i] >> 3) & (b[i] >> 2) & 1u;
                a[i] = static_cast<std::uint8_t>(a[i] & ~(m << 3));
                b[i] = static_cast<std::uint8_t>(b[i] & ~(m << 2));
            }
        }
        if (!StepOrCancel(20 + 10 * qint64(k) / nz))
            return false;
    }
    // 3. Faces shared along z.
    for (int k = 0; k < nz; ++k) {
        if (k + 1 < nz) {
            std::uint8_t* __restrict a = f + static_cast<std::size_t>(k) * layer;
            std::uint8_t* __restrict b = a + layer;
            for (std::size_t c = 0; c < layer; ++c) {
                const unsigned m = (a[c] >> 5) & (b[c] >> 4) & 1u;
                a[c] = static_cast<std::uint8_t>(a[c] & ~(m << 5));
                b[c] = static_cast<std::uint8_t>(b[c] & ~(m << 4));
            }
        }
        if (!StepOrCancel(30 + 10 * qint64(k) / nz))
            return false;
    }

    // 4. The outermost kept cell next to each clip surface is marked, so that
    // its z-face lands on the surface.
    const bool clipMode = SurfaceMode == kClipBetween || SurfaceMode == kClipOutside;
    const bool hasTop = clipMode && TopClip.size() == layer;
    const bool hasBottom = clipMode && BottomClip.size() == layer;
    const auto markable = [this](double s, bool up) -> int {
        if (s == kVoxelNull || !std::isfinite(s))
            return -1;
        const double k = up ? std::ceil(s) : std::floor(s);
        return k >= 0 && k < nz ? static_cast<int>(k) : -1;
    };
    if (hasTop || hasBottom) {
        for (std::size_t c = 0; c < layer; ++c) {
            if (hasTop) {
                const double t = TopClip[c];
                if (t == kVoxelNull)
                    continue;
                const int k = markable(t, SurfaceMode == kClipBetween);
                if (k >= 0)
                    f[static_cast<std::size_t>(k) * layer + c] |= kTopSurfaceMark;
            }
            if (hasBottom) {
                const int k = markable(BottomClip[c], SurfaceMode != kClipBetween);
                if (k >= 0)
                    f[static_cast<std::size_t>(k) * layer + c] |= kBottomSurfaceMark;
            }
        }
    }

    // 5. Exact counts, one reservation.
    std::size_t countX = 0, countY = 0, countZ = 0;
    for (int k = 0; k < nz; ++k) {
        const std::uint8_t* lay = f + static_cast<std::size_t>(k) * layer;
        std::uint32_t sx = 0, sy = 0, sz = 0;
        for (std::size_t c = 0; c < layer; ++c) {
            const unsigned b = lay[c];
            sx += (b & 1u) + ((b >> 1) & 1u);
            sy += ((b >> 2) & 1u) + ((b >> 3) & 1u);
            sz += ((b >> 4) & 1u) + ((b >> 5) & 1u);
            if ((c & 0x3FFFFFu) == 0x3FFFFFu) { // keep the 32-bit sums from overflowing
                countX += sx;
                countY += sy;
                countZ += sz;
                sx = sy = sz = 0;
            }
        }
        countX += sx;
        countY += sy;
        countZ += sz;
        if (!StepOrCancel(35 + 5 * qint64(k) / nz))
            return false;
    }
    std::vector<VoxelFaceVertex>().swap(zf);
    std::vector<VoxelFaceVertex>().swap(yf);
    std::vector<VoxelFaceVertex>().swap(xf);
    zf.reserve(countZ * 4);
    yf.reserve(countY * 4);
    xf.reserve(countX * 4);

    // The surfaces at every column corner (vertices sit on corners only).
    const std::size_t cornerRow = rowLen + 1;
    const std::size_t corners = cornerRow * (static_cast<std::size_t>(ny) + 1);
    std::vector<double> topAt, bottomAt;
    if (hasTop || hasBottom) {
        if (hasTop)
            topAt.resize(corners);
        if (hasBottom)
            bottomAt.resize(corners);
        for (int y = 0; y <= ny; ++y)
            for (int x = 0; x <= nx; ++x) {
                const std::size_t c = static_cast<std::size_t>(y) * cornerRow + x;
                if (hasTop)
                    topAt[c] = GetTopClipZ(x, y);
                if (hasBottom)
                    bottomAt[c] = GetBottomClipZ(x, y);
            }
    }

    // 6. Emit.
    const ClassCoordinates coord(ClassColors, ClassBreaks);
    const int mode = SurfaceMode;
    std::vector<VoxelFaceVertex>* const out[3] = {&xf, &yf, &zf};
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            const std::size_t rowAt = static_cast<std::size_t>(k) * layer + static_cast<std::size_t>(j) * rowLen;
            const std::uint8_t* row = f + rowAt;
            for (int i = 0; i < nx; ++i) {
                const std::uint8_t bits = row[i];
                if ((bits & kFaceAll) == 0)
                    continue;
                const double own = Values[rowAt + i];
                const float ownT = smoothing ? 0.0f : coord(own);
                for (const FaceCorners& face : kFaces) {
                    if (!(bits & face.bit))
                        continue;
                    std::vector<VoxelFaceVertex>& dst = *out[face.axis];
                    for (const auto& cn : face.corner) {
                        const int x = i + cn[0], y = j + cn[1];
                        double z = k + cn[2];
                        if (hasTop || hasBottom) {
                            const std::size_t c = static_cast<std::size_t>(y) * cornerRow + x;
                            const double T = hasTop ? topAt[c] : kVoxelNull;
                            const double B = hasBottom ? bottomAt[c] : kVoxelNull;
                            // A surface without a value here leaves the vertex where it is.
                            if (face.axis != 2) {
                                if (mode == kClipBetween) {
                                    if (T != kVoxelNull)
                                        z = std::min(z, T);
                                    if (B != kVoxelNull)
                                        z = std::max(z, B);
                                } else if (hasTop && hasBottom) {
                                    if (T != kVoxelNull && B != kVoxelNull && B < z && z < T)
                                        z = std::fabs(T - z) > std::fabs(B - z) ? B : T;
                                } else if (hasTop) {
                                    if (T != kVoxelNull)
                                        z = std::max(z, T);
                                } else if (B != kVoxelNull) {
                                    z = std::min(z, B);
                                }
                            } else {
                                if ((bits & kTopSurfaceMark) && T != kVoxelNull)
                                    z = T;
                                if ((bits & kBottomSurfaceMark) && B != kVoxelNull)
                                    z = B;
                            }
                        }
                        float t = ownT;
                        if (smoothing) {
                            const int ox = 2 * cn[0] - 1, oy = 2 * cn[1] - 1, oz = 2 * cn[2] - 1;
                            double sum = own;
                            int count = 1;
                            for (int c = 0; c < 2; ++c)
                                for (int b = 0; b < 2; ++b)
                                    for (int a = 0; a < 2; ++a) {
                                        if (a == 0 && b == 0 && c == 0)
                                            continue;
                                        const int ni = std::clamp(i + a * ox, 0, nx - 1);
                                        const int nj = std::clamp(j + b * oy, 0, ny - 1);
                                        const int nk = std::clamp(k + c * oz, 0, nz - 1);
                                        const double v = Values[Index(ni, nj, nk)];
                                        if (v != kVoxelNull) {
                                            sum += v;
                                            ++count;
                                        }
                                    }
                            t = coord(sum / count);
                        }
                        dst.push_back(VoxelFaceVertex{static_cast<float>(x), static_cast<float>(y),
                                                      static_cast<float>(z), t});
                    }
                }
            }
        }
        if (!StepOrCancel(60 + 40 * qint64(k) / nz))
            return false;
    }

    // 8. Relief: every vertex keeps its depth below the model's top, measured
    // from the relief at its own column corner.
    if (SurfaceMode == kReliefSurface) {
        std::vector<double> reliefAt(corners);
        for (int y = 0; y <= ny; ++y)
            for (int x = 0; x <= nx; ++x)
                reliefAt[static_cast<std::size_t>(y) * cornerRow + x] = GetReliefZ(x, y);
        const double maxZ = Extent.maxZ;
        for (std::vector<VoxelFaceVertex>* list : {&zf, &yf, &xf})
            for (VoxelFaceVertex& v : *list) {
                const double r =
                    reliefAt[static_cast<std::size_t>(v.y) * cornerRow + static_cast<std::size_t>(v.x)];
                if (r == kVoxelNull)
                    continue;
                v.z = static_cast<float>(ZToIndex(r - (maxZ - IndexToZ(v.z))));
            }
    }
    return true;
}

} // namespace zr::scene3d::voxel
