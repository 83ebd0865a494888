#pragma once
// Closed-form fields of right rectangular prisms and what is built on them:
// the terrain correction of gravity stations from a DEM grid and the forward
// response of a voxel model.
//
// Coordinates in metres: x east, y north, z up (elevations). Gravity is the
// downward attraction in mGal for a density in g/cm³ (kg/m³ ÷ 1000); the
// magnetic effect is the total-field anomaly in nT of a prism of SI volume
// susceptibility magnetised by induction in the inducing field.
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/grids/RegularGrid.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <limits>
#include <vector>

namespace zr::proc {

// A right rectangular prism, x1 < x2, y1 < y2, z1 < z2 (z up).
struct Prism {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
};

// The downward attraction (mGal) at (x, y, z) of `prism` of density `density`
// (g/cm³), by the closed form of Nagy, Papp & Benedek (2000). A station on a
// face, edge or corner gets the limit of the values just off it.
double PrismGravity(const Prism& prism, double density, double x, double y, double z);

// The second derivatives of ∫ dV / r over `prism` in the station's coordinates
// (x, y, z), in the order xx, xy, xz, yy, yz, zz (dimensionless). On an edge
// the off-diagonal terms diverge logarithmically; there the edge is taken as
// lying a millionth of the prism's size away, so the value stays finite.
struct PrismTensor {
    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
};
PrismTensor PrismPotentialHessian(const Prism& prism, double x, double y, double z);

// The inducing field and the direction the anomaly is measured in. Angles in
// degrees: inclination positive down, declination clockwise from north.
struct MagneticField {
    double inclination = 90;
    double declination = 0;
    double intensity = 50000; // nT
    // The direction of the measured component; the inducing field's when
    // `ownDirection` is false (a total-field magnetometer).
    bool ownDirection = false;
    double measureInclination = 90;
    double measureDeclination = 0;
};

// The total-field anomaly (nT) at (x, y, z) of `prism` of susceptibility
// `susceptibility` (SI) magnetised by induction (Bhattacharyya 1964, written
// through the potential's second derivatives: the same closed form).
double PrismTotalField(const Prism& prism, double susceptibility, const MagneticField& field, double x,
                       double y, double z);

// The DEM: a regular grid of elevations (m).
using DemGrid = RegularGrid;

struct TerrainStation {
    double x = 0, y = 0;
    // The station's elevation; a null takes it bilinearly from the DEM.
    double elevation = 0;
};

struct TerrainOptions {
    double density = 2.67;      // g/cm³
    double innerRadius = 2000;  // m: DEM cells one by one out to here
    double outerRadius = 20000; // m: blocks of `block` × `block` cells out to here
    int block = 4;
    // Innermost zone (m; 0: none): flat-topped ring sectors after Hammer
    // (1939) instead of prisms, `hammerRings` rings of equal width and 8
    // sectors each, their heights the mean of the DEM sampled in each sector.
    double hammerRadius = 0;
    int hammerRings = 4;
    int threads = 0; // 0: as many as the machine has
};

// The DEM averaged in blocks of `block` × `block` nodes (each node the
// centre of a dx × dy cell; the last row and column of blocks may be
// narrower), row by row of blocks; elevations above `ceiling` count as
// `ceiling` (a sea floor's blocks take land as sea level). A block without a
// valid node is not valid.
struct DemBlock {
    double x = 0, y = 0;          // centre
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0; // extent
    double h = 0;                 // mean elevation of its valid nodes
    bool valid = false;
};
std::vector<DemBlock> AverageDemBlocks(const DemGrid& dem, std::int64_t block,
                                       double ceiling = std::numeric_limits<double>::infinity());

// Adds up one station's terrain over the blocks of `block` × `block` nodes
// around (sx, sy): blocks whose centres lie within `innerRadius` (plus a
// block's half diagonal) node by node through `cell(i, j, cx, cy, distance,
// sum)` for the nodes out to `outerRadius`; the other blocks out to
// `outerRadius` whole through `whole(block, sum)`. Blocks row by row, nodes
// row by row, so every caller adds in the same order.
template <class Cell, class Whole>
double SumDemBlocks(const DemGrid& dem, const std::vector<DemBlock>& blocks, std::int64_t block, double sx, double sy,
                    double innerRadius, double outerRadius, double start, Cell&& cell, Whole&& whole)
{
    const std::int64_t k = block;
    const std::int64_t bnx = (dem.nx + k - 1) / k, bny = (dem.ny + k - 1) / k;
    const double halfDiagonal = 0.5 * std::hypot(double(k) * dem.dx, double(k) * dem.dy);
    const double reach = outerRadius + halfDiagonal;
    const auto index = [k](double v, double origin, double step, std::int64_t n) {
        return std::clamp<std::int64_t>(std::int64_t(std::floor((v - origin) / (double(k) * step))), 0, n - 1);
    };
    const std::int64_t bi0 = index(sx - reach, dem.x0, dem.dx, bnx);
    const std::int64_t bi1 = std::min(index(sx + reach, dem.x0, dem.dx, bnx) + 1, bnx - 1);
    const std::int64_t bj0 = index(sy - reach, dem.y0, dem.dy, bny);
    const std::int64_t bj1 = std::min(index(sy + reach, dem.y0, dem.dy, bny) + 1, bny - 1);
    double sum = start;
    for (std::int64_t bj = bj0; bj <= bj1; ++bj)
        for (std::int64_t bi = bi0; bi <= bi1; ++bi) {
            const DemBlock& b = blocks[std::size_t(bj * bnx + bi)];
            if (!b.valid)
                continue;
            const double d = std::hypot(b.x - sx, b.y - sy);
            if (d <= innerRadius + halfDiagonal) {
                // Near the station: the block's nodes one by one.
                const std::int64_t i0 = bi * k, i1 = std::min(dem.nx, i0 + k);
                const std::int64_t j0 = bj * k, j1 = std::min(dem.ny, j0 + k);
                for (std::int64_t j = j0; j < j1; ++j)
                    for (std::int64_t i = i0; i < i1; ++i) {
                        const double cx = dem.x0 + double(i) * dem.dx, cy = dem.y0 + double(j) * dem.dy;
                        const double dc = std::hypot(cx - sx, cy - sy);
                        if (dc <= outerRadius)
                            cell(i, j, cx, cy, dc, sum);
                    }
            } else if (d <= outerRadius) {
                whole(b, sum);
            }
        }
    return sum;
}

// The terrain correction (mGal, ≥ 0: terrain above and hollows below the
// station both reduce gravity) of each station over its Bouguer slab. Each DEM
// cell is a prism between its elevation and the station's; beyond the inner
// radius cells are averaged in blocks; cells whose centres lie within the
// Hammer radius give way to its ring sectors. Returns false with `error` naming the
// first station outside the DEM (or on a hole of it), on a malformed grid, or
// when cancelled; `out` is then left empty.
bool TerrainCorrection(const DemGrid& dem, std::span<const TerrainStation> stations, const TerrainOptions& options,
                       std::vector<double>& out, QString* error = nullptr, const ProcessingFeedback& feedback = {});

// A rectilinear voxel model: cell (i, j, k) spans xEdges[i..i+1],
// yEdges[j..j+1], zEdges[k..k+1] (ascending, z up), values with i fastest,
// then j, then k. Either property may be empty; nulls are skipped.
struct VoxelModel {
    std::vector<double> xEdges, yEdges, zEdges;
    std::vector<double> density;       // g/cm³
    std::vector<double> susceptibility; // SI
};

struct ObservationPoint {
    double x = 0, y = 0, z = 0;
};

// The most cell–station pairs a forward run takes on.
inline constexpr std::int64_t kMaxForwardPairs = 1000000000;

struct ForwardResult {
    std::vector<double> gravity;    // mGal; empty without densities
    std::vector<double> totalField; // nT; empty without susceptibilities
};

// The gravity and total-field response of `model` at `points`. Refuses (false,
// `error`) a malformed model or more than kMaxForwardPairs cell–station pairs
// before any work, and stops when cancelled.
bool VoxelForward(const VoxelModel& model, std::span<const ObservationPoint> points, const MagneticField& field,
                  ForwardResult& out, int threads = 0, QString* error = nullptr,
                  const ProcessingFeedback& feedback = {});

} // namespace zr::proc
