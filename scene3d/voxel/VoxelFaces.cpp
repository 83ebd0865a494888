// The skin of a selection of cells: one quad per side of a selected cell
// whose neighbour is unselected or outside, sorted by axis, bent to the clip
// or relief surfaces and coloured through the model's classes.
//
// The flag passes work on whole rows of bytes with no call per cell; the
// surfaces are evaluated once per column corner (every vertex sits on one)
// instead of once per vertex.
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/VoxelClassCoordinates.h"

#include "map/model/MapProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
constexpr std::uint64_t kFaceBits = 0x3F3F3F3F3F3F3F3Full;

std::uint64_t Load8(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The sum of the eight byte lanes of w.
std::size_t SumBytes(std::uint64_t w)
{
    const std::uint64_t pairs = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull);
    return static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
}

// Clears the faces shared by cells of `a` and the cells of `b` next to
// them: bit `highBit` of a cell of a meeting bit `lowBit` of its neighbour.
void ClearSharedFaces(std::uint8_t* a, std::uint8_t* b, std::size_t n, int highBit, int lowBit)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t wa = Load8(a + i), wb = Load8(b + i);
        const std::uint64_t m = (wa >> highBit) & (wb >> lowBit) & kLowBits;
        const std::uint64_t na = wa & ~(m << highBit), nb = wb & ~(m << lowBit);
        std::memcpy(a + i, &na, 8);
        std::memcpy(b + i, &nb, 8);
    }
    for (; i < n; ++i) {
        const unsigned m = (a[i] >> highBit) & (b[i] >> lowBit) & 1u;
        a[i] = static_cast<std::uint8_t>(a[i] & ~(m << highBit));
        b[i] = static_cast<std::uint8_t>(b[i] & ~(m << lowBit));
    }
}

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

    // 1. Faces shared along x: a high-x face meeting the next cell's low-x
    // face. Eight cells at a time from a copy of the row with a zero byte on
    // each side, so that every cell sees the old bytes of its neighbours and
    // the row's ends see no neighbour.
    std::vector<std::uint8_t> padded(rowLen + 16, 0);
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny && nx > 1; ++j) {
            std::uint8_t* row = f + static_cast<std::size_t>(k) * layer + static_cast<std::size_t>(j) * rowLen;
            std::memcpy(padded.data() + 8, row, rowLen);
            const std::uint8_t* o = padded.data() + 8;
            for (std::size_t i = 0; i < rowLen; i += 8) {
                const std::uint64_t w = Load8(o + i), prev = Load8(o + i - 1), next = Load8(o + i + 1);
                const std::uint64_t clearHigh = (w >> 1) & next & kLowBits;
                const std::uint64_t clearLow = (prev >> 1) & w & kLowBits;
                const std::uint64_t kept = w & ~((clearHigh << 1) | clearLow);
                std::memcpy(row + i, &kept, std::min<std::size_t>(8, rowLen - i));
            }
        }
        if (!StepOrCancel(10 + 10 * qint64(k) / nz))
            return false;
    }
    // 2. Faces shared along y, between each row and the next.
    for (int k = 0; k < nz; ++k) {
        std::uint8_t* lay = f + static_cast<std::size_t>(k) * layer;
        for (int j = 0; j + 1 < ny; ++j) {
            std::uint8_t* a = lay + static_cast<std::size_t>(j) * rowLen;
            ClearSharedFaces(a, a + rowLen, rowLen, 3, 2);
        }
        if (!StepOrCancel(20 + 10 * qint64(k) / nz))
            return false;
    }
    // 3. Faces shared along z, between each layer and the next.
    for (int k = 0; k < nz; ++k) {
        if (k + 1 < nz) {
            std::uint8_t* a = f + static_cast<std::size_t>(k) * layer;
            ClearSharedFaces(a, a + layer, layer, 5, 4);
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
        std::size_t c = 0;
        while (c < layer) {
            // Per-byte sums of up to 2 × 127 stay below 256.
            std::uint64_t sx = 0, sy = 0, sz = 0;
            for (int n = 0; n < 127 && c + 8 <= layer; ++n, c += 8) {
                const std::uint64_t w = Load8(lay + c);
                sx += (w & kLowBits) + ((w >> 1) & kLowBits);
                sy += ((w >> 2) & kLowBits) + ((w >> 3) & kLowBits);
                sz += ((w >> 4) & kLowBits) + ((w >> 5) & kLowBits);
            }
            countX += SumBytes(sx);
            countY += SumBytes(sy);
            countZ += SumBytes(sz);
            if (c + 8 > layer) {
                for (; c < layer; ++c) {
                    const unsigned b = lay[c];
                    countX += (b & 1u) + ((b >> 1) & 1u);
                    countY += ((b >> 2) & 1u) + ((b >> 3) & 1u);
                    countZ += ((b >> 4) & 1u) + ((b >> 5) & 1u);
                }
            }
        }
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
                // Runs of cells without faces (the inside of a body, the
                // space around it) are passed eight at a time.
                if ((i & 7) == 0 && i + 8 <= nx && (Load8(row + i) & kFaceBits) == 0) {
                    i += 7;
                    continue;
                }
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
