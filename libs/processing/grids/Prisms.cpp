/*
 * Computes the gravity and magnetic effects of rectangular blocks in closed form, and builds on
 * them the terrain correction of a DEM and the anomalies of a voxel model. Both effects rest on
 * one scheme: an antiderivative is taken at the eight corners of a block, measured from the
 * station, and summed with alternating signs. The axes are x east, y north and z up, with lengths
 * in metres. The grid-wide runs check their input first, then share out the stations through
 * ParallelFor; each station reads common data and writes only its own slot. A failed or cancelled
 * run leaves its output empty.
 */
#include "libs/processing/grids/Prisms.h"

#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zr::proc {

namespace {

// G in m³ kg⁻¹ s⁻² times 1000 (g/cm³ → kg/m³) times 10⁵ (m/s² → mGal).
constexpr double kGravityScale = 6.6743e-11 * 1000.0 * 1e5;

// ln(a + r) with r = sqrt(a² + b²) and b² = `rest`, free of the cancellation
// when a is negative and b small; `floor` keeps it finite on the line b = 0.
double LogPlusR(double a, double r, double rest, double floor)
{
    if (a > 0)
        return std::log(a + r);
    // Here a and b are both zero. `floor` is a squared length, so half its logarithm is the
    // logarithm of that length.
    if (r == 0)
        return 0.5 * std::log(floor);
    // Uses (r + a)(r − a) = b². With a = −3 and b² = 16, r is 5 and 16 / (5 + 3) = 2, the same as
    // −3 + 5 but without subtracting near-equal numbers. When both ends of an edge lie at negative
    // a on the line b = 0, the floor cancels in the corner sum; on the edge itself it stays and
    // bounds the result.
    return std::log(std::max(rest, floor) / (r - a));
}

// The antiderivative of the downward attraction of a unit density: the sum
// x ln(y + r) + y ln(x + r) − z atan(xy / zr) at one corner, each term taken
// as its limit (0) where its factor vanishes.
double GravityCorner(double x, double y, double z)
{
    const double r = std::sqrt(x * x + y * y + z * z);
    if (r == 0)
        return 0;
    double sum = 0;
    // The factor x goes to zero faster than the logarithm grows, so the smallest normal double is
    // enough of a floor. The bare logarithms of the tensor need a real length instead.
    if (x != 0)
        sum += x * LogPlusR(y, r, x * x + z * z, std::numeric_limits<double>::min());
    if (y != 0)
        sum += y * LogPlusR(x, r, y * y + z * z, std::numeric_limits<double>::min());
    // A plain atan of the quotient, not atan2: it changes sign with z, so its product with z runs
    // smoothly through z = 0 when a station crosses the level of a face.
    if (z != 0)
        sum -= z * std::atan(x * y / (z * r));
    return sum;
}

// atan(ab / (c r)) with its limit 0 where ab vanishes; ±π/2 where c does.
double AtanTerm(double a, double b, double c, double r)
{
    const double num = a * b;
    if (num == 0)
        return 0;
    // On the plane of a face the quotient has a different limit from each side. The value returned
    // is the one for a small positive c, so a station exactly on a face gets one side's result,
    // not an average.
    if (c == 0)
        return std::copysign(std::numbers::pi / 2, num);
    return std::atan(num / (c * r));
}

// Evaluates `corner` at the eight corner offsets (prism minus station) and combines them as a
// definite integral over x, y and z. With corner = u·v·w the result is the volume: 24 for a 2 × 3
// × 4 prism, wherever the station is.
template <class Corner>
double TripleDifference(const Prism& p, double x, double y, double z, Corner corner)
{
    const double u[2] = {p.x1 - x, p.x2 - x};
    const double v[2] = {p.y1 - y, p.y2 - y};
    const double w[2] = {p.z1 - z, p.z2 - z};
    double sum = 0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
                // The corner with three upper limits counts plus, and each swap to a lower limit
                // flips the sign: (1,1,1) is +, (1,1,0) is −, (1,0,0) is + and (0,0,0) is −.
                const double sign = ((a + b + c) % 2 == 1) ? 1.0 : -1.0;
                sum += sign * corner(u[a], v[b], w[c]);
            }
    return sum;
}

// The strict order also rejects prisms without thickness, and the sign of each result depends on
// it: swapped limits would negate the corner sum.
bool ValidPrism(const Prism& p)
{
    return std::isfinite(p.x1) && std::isfinite(p.x2) && std::isfinite(p.y1) && std::isfinite(p.y2)
        && std::isfinite(p.z1) && std::isfinite(p.z2) && p.x1 < p.x2 && p.y1 < p.y2 && p.z1 < p.z2;
}

struct Direction {
    double x, y, z;
};

// The unit vector (east, north, up) of inclination `inc` (down positive) and
// declination `dec` (clockwise from north).
Direction UnitVector(double inc, double dec)
{
    // Inclination 90° gives (0, 0, −1), straight down on an axis that points up; inclination 0°
    // with declination 90° gives (1, 0, 0), due east.
    const double i = inc * std::numbers::pi / 180, d = dec * std::numbers::pi / 180;
    return {std::cos(i) * std::sin(d), std::cos(i) * std::cos(d), -std::sin(i)};
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// Downward attraction in mGal for a density in g/cm³: positive for mass below the station,
// negative for mass above it. A very wide slab 1 m thick of 2.67 g/cm³ under the station
// approaches 2π · 0.0066743 · 2.67 ≈ 0.112 mGal. A null density or an invalid prism adds nothing.
double PrismGravity(const Prism& prism, double density, double x, double y, double z)
{
    if (IsNullValue(density) || !ValidPrism(prism))
        return 0;
    return kGravityScale * density * TripleDifference(prism, x, y, z, GravityCorner);
}

// Second derivatives of the integral of 1/r over the prism, without physical constants and without
// a unit. The diagonal terms sum to 0 outside the prism and −4π inside: at the centre of a cube
// each of the eight atan terms adds π/6, which makes every diagonal term −4π/3.
PrismTensor PrismPotentialHessian(const Prism& p, double x, double y, double z)
{
    PrismTensor t;
    if (!ValidPrism(p))
        return t;
    // The off-diagonal logarithms grow without bound at an edge. The floor treats a station there
    // as if it were a millionth of the longest side away, 0.1 mm for a 100 m prism, and it is
    // squared because LogPlusR compares it with a squared distance.
    const double size = std::max({p.x2 - p.x1, p.y2 - p.y1, p.z2 - p.z1});
    const double floor = (1e-6 * size) * (1e-6 * size);
    auto corner = [](double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); };
    // The second derivatives in the station equal those in the corner
    // offsets (two sign changes); the diagonal ones are −Δ atan, the others Δ ln.
    t.xx = -TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return AtanTerm(v, w, u, corner(u, v, w));
    });
    // The offset along the differentiated axis must be the third argument, the one in the
    // denominator; the order of the other two does not matter.
    t.yy = -TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return AtanTerm(u, w, v, corner(u, v, w));
    });
    t.zz = -TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return AtanTerm(u, v, w, corner(u, v, w));
    });
    // Differentiating along two axes leaves the integral of 1/r along the third, which is ln(w +
    // r) here. So the first argument is the remaining axis and `rest` holds the squares of the two
    // differentiated ones.
    t.xy = TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return LogPlusR(w, corner(u, v, w), u * u + v * v, floor);
    });
    t.xz = TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return LogPlusR(v, corner(u, v, w), u * u + w * w, floor);
    });
    t.yz = TripleDifference(p, x, y, z, [&](double u, double v, double w) {
        return LogPlusR(u, corner(u, v, w), v * v + w * w, floor);
    });
    return t;
}

// Treats the magnetisation as induced along the ambient field and projects the anomalous field
// onto the measuring direction, which is the same one unless the field sets its own. The result
// has the unit of the intensity: 50000 nT with a susceptibility of 0.01 gives a factor of about
// 39.8 nT before the tensor.
double PrismTotalField(const Prism& prism, double susceptibility, const MagneticField& field, double x, double y,
                       double z)
{
    if (IsNullValue(susceptibility) || !ValidPrism(prism) || !std::isfinite(field.intensity))
        return 0;
    const PrismTensor h = PrismPotentialHessian(prism, x, y, z);
    const Direction m = UnitVector(field.inclination, field.declination);
    const Direction f = field.ownDirection ? UnitVector(field.measureInclination, field.measureDeclination) : m;
    // B = μ0/4π ∇(M·∇Φ) with M = χF/μ0: in nT, B = χ F H m̂ / 4π.
    const double bx = h.xx * m.x + h.xy * m.y + h.xz * m.z;
    // The tensor is symmetric, so xy, xz and yz each serve in two rows.
    const double by = h.xy * m.x + h.yy * m.y + h.yz * m.z;
    const double bz = h.xz * m.x + h.yz * m.y + h.zz * m.z;
    return susceptibility * field.intensity / (4 * std::numbers::pi) * (f.x * bx + f.y * by + f.z * bz);
}

// Averages the DEM over tiles of block × block nodes, stored row by row with x fastest. An invalid
// block size or a malformed grid gives an empty list.
std::vector<DemBlock> AverageDemBlocks(const DemGrid& dem, std::int64_t block, double ceiling)
{
    std::vector<DemBlock> blocks;
    if (block < 1 || !dem.IsWellFormed())
        return blocks;
    // Rounds up so that leftover nodes form smaller tiles at the far edges: 10 nodes in blocks of
    // 4 give three tiles, the last with nodes 8 and 9.
    const std::int64_t bnx = (dem.nx + block - 1) / block, bny = (dem.ny + block - 1) / block;
    blocks.resize(std::size_t(bnx * bny));
    for (std::int64_t bj = 0; bj < bny; ++bj)
        for (std::int64_t bi = 0; bi < bnx; ++bi) {
            DemBlock& b = blocks[std::size_t(bj * bnx + bi)];
            const std::int64_t i0 = bi * block, i1 = std::min<std::int64_t>(dem.nx, i0 + block);
            const std::int64_t j0 = bj * block, j1 = std::min<std::int64_t>(dem.ny, j0 + block);
            double sum = 0;
            std::int64_t n = 0;
            for (std::int64_t j = j0; j < j1; ++j)
                for (std::int64_t i = i0; i < i1; ++i) {
                    const double v = dem.values[std::size_t(j * dem.nx + i)];
                    if (!IsNullValue(v)) {
                        // The cap applies to each node before averaging, so a single high node
                        // cannot lift the mean above the ceiling.
                        sum += std::min(v, ceiling);
                        ++n;
                    }
                }
            // Nodes are cell centres, so a tile reaches half a cell beyond its outer nodes and
            // neighbouring tiles share an edge without gap or overlap. With x0 = 0, dx = 10 and
            // block 4 the first tile runs from −5 to 35, with its centre at 15.
            b.x1 = dem.x0 + (double(i0) - 0.5) * dem.dx;
            b.x2 = dem.x0 + (double(i1) - 0.5) * dem.dx;
            b.y1 = dem.y0 + (double(j0) - 0.5) * dem.dy;
            b.y2 = dem.y0 + (double(j1) - 0.5) * dem.dy;
            b.x = 0.5 * (b.x1 + b.x2);
            b.y = 0.5 * (b.y1 + b.y2);
            // A tile with some holes keeps its full footprint at the mean of its valid nodes. A
            // height of 0 can be real, so only `valid` tells an empty tile apart.
            b.valid = n > 0;
            b.h = n > 0 ? sum / double(n) : 0;
        }
    return blocks;
}

// Gives one correction in mGal per station, in the order of the stations. Near terrain can be
// taken as Hammer sectors; the rest is summed as prisms of single nodes or averaged tiles between
// the terrain and the station's level.
bool TerrainCorrection(const DemGrid& dem, std::span<const TerrainStation> stations, const TerrainOptions& options,
                       std::vector<double>& out, QString* error, const ProcessingFeedback& feedback)
{
    out.clear();
    std::int64_t cells = 0;
    // The negated comparisons also reject NaN. The multiplication must come before the size test,
    // which reads the product it stores in `cells`.
    if (dem.nx < 2 || dem.ny < 2 || __builtin_mul_overflow(dem.nx, dem.ny, &cells)
        || std::int64_t(dem.values.size()) != cells || !(dem.dx > 0) || !(dem.dy > 0) || !std::isfinite(dem.x0)
        || !std::isfinite(dem.y0) || !std::isfinite(dem.dx) || !std::isfinite(dem.dy)) {
        SetError(error, QCoreApplication::translate("Prisms", "The DEM grid is malformed."));
        return false;
    }
    // The Hammer radius must stay within the inner radius, because only the node callback below
    // leaves out ground the sectors already cover; the tile callback has no such test. The ring
    // count matters only when that radius is positive.
    if (!(options.innerRadius >= 0) || !(options.outerRadius >= options.innerRadius)
        || !std::isfinite(options.outerRadius) || options.block < 1 || IsNullValue(options.density)
        || !(options.hammerRadius >= 0) || !(options.hammerRadius <= options.innerRadius)
        || (options.hammerRadius > 0 && (options.hammerRings < 1 || options.hammerRings > 1000))) {
        SetError(error, QCoreApplication::translate("Prisms", "The terrain correction's radii or block size are invalid."));
        return false;
    }
    const double xMax = dem.x0 + double(dem.nx - 1) * dem.dx;
    const double yMax = dem.y0 + double(dem.ny - 1) * dem.dy;
    auto node = [&](std::int64_t i, std::int64_t j) { return dem.values[std::size_t(j * dem.nx + i)]; };
    // Station elevations first, so that a station off the DEM stops the run
    // before any work.
    std::vector<double> elevation(stations.size());
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const TerrainStation& st = stations[s];
        const QString where = QCoreApplication::translate("Prisms", "Station %1 (%2, %3)")
                                  .arg(s + 1)
                                  .arg(st.x, 0, 'f', 2)
                                  .arg(st.y, 0, 'f', 2);
        if (!std::isfinite(st.x) || !std::isfinite(st.y) || st.x < dem.x0 || st.x > xMax || st.y < dem.y0
            || st.y > yMax) {
            SetError(error, QCoreApplication::translate("Prisms", "%1 lies outside the DEM.").arg(where));
            return false;
        }
        // A given elevation is used as it is, so such a station may stand on a hole; only
        // interpolated stations need four valid nodes around them.
        if (!IsNullValue(st.elevation)) {
            elevation[s] = st.elevation;
            continue;
        }
        const double fx = (st.x - dem.x0) / dem.dx, fy = (st.y - dem.y0) / dem.dy;
        // The clamp keeps i + 1 on the grid for a station on the far edge: with 5 nodes and fx =
        // 4, i becomes 3 and tx becomes 1, which gives node 4 exactly.
        const std::int64_t i = std::min<std::int64_t>(std::int64_t(fx), dem.nx - 2);
        const std::int64_t j = std::min<std::int64_t>(std::int64_t(fy), dem.ny - 2);
        const double tx = fx - double(i), ty = fy - double(j);
        const double a = node(i, j), b = node(i + 1, j), c = node(i, j + 1), d = node(i + 1, j + 1);
        if (IsNullValue(a) || IsNullValue(b) || IsNullValue(c) || IsNullValue(d)) {
            SetError(error, QCoreApplication::translate("Prisms", "%1 lies on a hole of the DEM.").arg(where));
            return false;
        }
        elevation[s] = (1 - ty) * ((1 - tx) * a + tx * b) + ty * ((1 - tx) * c + tx * d);
    }

    // Each node is the centre of a cell dx × dy. Blocks of block × block
    // nodes are averaged once for all stations.
    const std::int64_t k = options.block;
    const std::vector<DemBlock> blocks = AverageDemBlocks(dem, k);

    out.assign(stations.size(), 0.0);
    // The prism between the terrain at `h` and the station's level: terrain
    // above pulls up, a hollow below lacks the slab's pull down; both count
    // positive.
    auto column = [&](double x1, double x2, double y1, double y2, double h, double sx, double sy, double sz) {
        if (h == sz)
            return 0.0;
        // The limits are sorted since PrismGravity returns 0 for an upside-down prism; equal
        // heights have already returned above.
        const Prism p{x1, x2, y1, y2, std::min(h, sz), std::max(h, sz)};
        const double g = PrismGravity(p, options.density, sx, sy, sz);
        // Terrain above the station gives a negative g, hence the change of sign. The clip removes
        // small values of the wrong sign that rounding can leave when eight nearly equal corner
        // terms are subtracted.
        return std::max(0.0, h > sz ? -g : g);
    };
    // The DEM bilinearly at (x, y); null off the grid or beside a hole.
    auto sample = [&](double x, double y) {
        const double fx = (x - dem.x0) / dem.dx, fy = (y - dem.y0) / dem.dy;
        // This test comes before the casts to integer, and its negated form also sends NaN to the
        // null result.
        if (!(fx >= 0) || !(fy >= 0) || fx > double(dem.nx - 1) || fy > double(dem.ny - 1))
            return kNullValue;
        const std::int64_t i = std::min<std::int64_t>(std::int64_t(fx), dem.nx - 2);
        const std::int64_t j = std::min<std::int64_t>(std::int64_t(fy), dem.ny - 2);
        const double tx = fx - double(i), ty = fy - double(j);
        const double a = node(i, j), b = node(i + 1, j), c = node(i, j + 1), d = node(i + 1, j + 1);
        if (IsNullValue(a) || IsNullValue(b) || IsNullValue(c) || IsNullValue(d))
            return kNullValue;
        return (1 - ty) * ((1 - tx) * a + tx * b) + ty * ((1 - tx) * c + tx * d);
    };
    // Hammer's flat-topped sector of angle θ between radii r1 and r2, its
    // top h above or below the station: Gρθ(r2 − r1 + √(r1² + h²) − √(r2² + h²)).
    const int sectors = 8;
    const double sectorAngle = 2 * std::numbers::pi / sectors;
    auto hammer = [&](double sx, double sy, double sz) {
        double sum = 0;
        const double width = options.hammerRadius / options.hammerRings;
        for (int ring = 0; ring < options.hammerRings; ++ring) {
            const double r1 = ring * width, r2 = (ring + 1) * width;
            for (int sector = 0; sector < sectors; ++sector) {
                // 3 × 3 samples over the sector, weighted by the area they stand for.
                double heights = 0, weights = 0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) {
                        // Samples sit in the middle of three equal steps of radius, where the area
                        // they stand for is proportional to r. For a ring from 0 to 30 m they lie
                        // at 5, 15 and 25 m with weights 1 : 3 : 5.
                        const double r = r1 + (a + 0.5) * (r2 - r1) / 3;
                        // The angle runs clockwise from north, hence sine for x and cosine for y.
                        // The samples of the first 45° sector lie at 7.5°, 22.5° and 37.5°.
                        const double t = (sector + (b + 0.5) / 3) * sectorAngle;
                        const double h = sample(sx + r * std::sin(t), sy + r * std::cos(t));
                        if (IsNullValue(h))
                            continue;
                        heights += r * h;
                        weights += r;
                    }
                // Missing samples leave the mean to the others; a sector without a single one adds
                // nothing.
                if (weights == 0)
                    continue;
                const double h = heights / weights - sz;
                if (h == 0)
                    continue;
                // The height enters squared, so hills and hollows both count positive. With r1 =
                // 0, r2 = 4 and h = 3 the bracket is 4 + 3 − 5 = 2, about 0.028 mGal at 2.67
                // g/cm³.
                sum += kGravityScale * options.density * sectorAngle
                    * std::max(0.0, r2 - r1 + std::sqrt(r1 * r1 + h * h) - std::sqrt(r2 * r2 + h * h));
            }
        }
        return sum;
    };
    const bool ok = ParallelFor(std::int64_t(stations.size()), options.threads, feedback, [&](std::int64_t s) {
        const double sx = stations[std::size_t(s)].x, sy = stations[std::size_t(s)].y;
        const double sz = elevation[std::size_t(s)];
        const double sum = SumDemBlocks(
            dem, blocks, k, sx, sy, options.innerRadius, options.outerRadius,
            options.hammerRadius > 0 ? hammer(sx, sy, sz) : 0.0,
            [&](std::int64_t i, std::int64_t j, double cx, double cy, double dc, double& total) {
                // Nodes within the Hammer radius gave way to its ring sectors.
                const double h = node(i, j);
                // The test looks at the node alone, so a cell across the Hammer circle is dropped
                // or kept whole; a node exactly on the circle is dropped.
                if (IsNullValue(h) || (options.hammerRadius > 0 && dc <= options.hammerRadius))
                    return;
                total += column(cx - 0.5 * dem.dx, cx + 0.5 * dem.dx, cy - 0.5 * dem.dy, cy + 0.5 * dem.dy, h, sx, sy,
                                sz);
            },
            [&](const DemBlock& b, double& total) { total += column(b.x1, b.x2, b.y1, b.y2, b.h, sx, sy, sz); });
        out[std::size_t(s)] = sum;
    });
    // Some slots may already hold finished values by now, so the whole vector is cleared and no
    // partial result gets out.
    if (!ok) {
        out.clear();
        SetError(error, QCoreApplication::translate("Prisms", "The terrain correction was cancelled."));
        return false;
    }
    return true;
}

// Sums the effect of each voxel at each point directly, so the work grows with cells times points.
// Gravity is filled only when densities are given and the total field only when susceptibilities
// are; without points the run succeeds with empty results.
bool VoxelForward(const VoxelModel& model, std::span<const ObservationPoint> points, const MagneticField& field,
                  ForwardResult& out, int threads, QString* error, const ProcessingFeedback& feedback)
{
    out = {};
    auto ascending = [](const std::vector<double>& e) {
        if (e.size() < 2)
            return false;
        // Finite, strictly rising edges make each cell a valid prism, so no cell is silently
        // skipped later for its shape.
        for (std::size_t i = 0; i < e.size(); ++i)
            if (!std::isfinite(e[i]) || (i > 0 && !(e[i] > e[i - 1])))
                return false;
        return true;
    };
    if (!ascending(model.xEdges) || !ascending(model.yEdges) || !ascending(model.zEdges)) {
        SetError(error, QCoreApplication::translate("Prisms", "The voxel model's cell edges are not ascending."));
        return false;
    }
    const std::int64_t nx = std::int64_t(model.xEdges.size()) - 1, ny = std::int64_t(model.yEdges.size()) - 1,
                       nz = std::int64_t(model.zEdges.size()) - 1;
    std::int64_t cells = 0, pairs = 0;
    if (__builtin_mul_overflow(nx, ny, &cells) || __builtin_mul_overflow(cells, nz, &cells)) {
        SetError(error, QCoreApplication::translate("Prisms", "The voxel model has too many cells."));
        return false;
    }
    // Bounds the running time before anything is allocated. For example, 100 × 100 × 50 cells at
    // 1000 stations make 5 · 10⁸ pairs.
    if (__builtin_mul_overflow(cells, std::int64_t(points.size()), &pairs) || pairs > kMaxForwardPairs) {
        SetError(error, QCoreApplication::translate("Prisms",
                                                    "%1 cells at %2 stations are more than the %3 cell–station pairs "
                                                    "a forward run takes on; coarsen the model or thin the stations.")
                            .arg(cells)
                            .arg(points.size())
                            .arg(kMaxForwardPairs));
        return false;
    }
    // An empty vector means the property is absent; one that is present must hold a value for each
    // cell, with nulls for cells to leave out.
    const bool hasDensity = !model.density.empty(), hasSusceptibility = !model.susceptibility.empty();
    if ((hasDensity && std::int64_t(model.density.size()) != cells)
        || (hasSusceptibility && std::int64_t(model.susceptibility.size()) != cells)) {
        SetError(error, QCoreApplication::translate(
                            "Prisms", "The voxel model holds %1 cells but its values do not number as many.")
                            .arg(cells));
        return false;
    }
    if (!hasDensity && !hasSusceptibility) {
        SetError(error, QCoreApplication::translate("Prisms", "The voxel model has neither density nor susceptibility."));
        return false;
    }
    // Results are built in local vectors, so `out` stays empty until the run has finished. An
    // absent property keeps a vector of size zero.
    std::vector<double> gravity(hasDensity ? points.size() : 0), total(hasSusceptibility ? points.size() : 0);
    const bool ok = ParallelFor(std::int64_t(points.size()), threads, feedback, [&](std::int64_t s) {
        const ObservationPoint& p = points[std::size_t(s)];
        double g = 0, t = 0;
        // Cells are read in place: a copy of the model per run would double
        // what a large model already takes.
        for (std::int64_t kz = 0; kz < nz; ++kz) {
            // A large model at few stations still answers a cancel soon.
            if (feedback.Cancelled())
                return;
            for (std::int64_t j = 0; j < ny; ++j)
                for (std::int64_t i = 0; i < nx; ++i) {
                    // x runs fastest, then y, then z from the lowest edge up. With nx = 4 and ny =
                    // 3, the cell i = 1, j = 2, kz = 1 has index (1 · 3 + 2) · 4 + 1 = 21.
                    const std::size_t c = std::size_t((kz * ny + j) * nx + i);
                    const double rho = hasDensity ? model.density[c] : kNullValue;
                    const double chi = hasSusceptibility ? model.susceptibility[c] : kNullValue;
                    // Skips empty cells before a prism is built. A cell with only one of the two
                    // properties still counts for that one.
                    if (IsNullValue(rho) && IsNullValue(chi))
                        continue;
                    const Prism prism{model.xEdges[std::size_t(i)], model.xEdges[std::size_t(i + 1)],
                                      model.yEdges[std::size_t(j)], model.yEdges[std::size_t(j + 1)],
                                      model.zEdges[std::size_t(kz)], model.zEdges[std::size_t(kz + 1)]};
                    if (!IsNullValue(rho))
                        g += PrismGravity(prism, rho, p.x, p.y, p.z);
                    if (!IsNullValue(chi))
                        t += PrismTotalField(prism, chi, field, p.x, p.y, p.z);
                }
        }
        if (hasDensity)
            gravity[std::size_t(s)] = g;
        if (hasSusceptibility)
            total[std::size_t(s)] = t;
    });
    // A point that stopped early has left its slot at zero, so this check must come before the
    // vectors are handed over.
    if (!ok) {
        SetError(error, QCoreApplication::translate("Prisms", "The forward run was cancelled."));
        return false;
    }
    out.gravity = std::move(gravity);
    out.totalField = std::move(total);
    return true;
}

} // namespace zr::proc
