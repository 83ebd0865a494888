/*
 * Computes grid node values from scattered points by inverse distance weighting or ordinary
 * kriging, and fits the variogram that kriging needs. GridPoints checks its settings, drops
 * unusable points and maps the rest into a frame in which the search ellipse is a circle; tree,
 * variogram and distances all use that frame. Rows are then filled by work functions that own
 * their searcher and buffers and share the points, tree and variogram unchanged. Coincident points
 * must be merged before the variogram and tree are built, because neighbours are indices into the
 * merged arrays.
 */
#include "libs/gridding/Gridder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>

#include "libs/gridding/KdNeighbours.h"

namespace zr::gridding {

namespace {

using Point = KdSearch2::Point;
using KSearch = KdSearch2::KSearch;
using Tree = KdSearch2::Tree;
using Distance = KdSearch2::Distance;
using ISearch = KdSearch2::ISearch;

// Radii at or beyond this are "no limit" (the section builder passes 1e13).
constexpr double kUnlimitedRadius = 1e12;
// Also bounds the kriging matrix: 1024 neighbours need 1025 x 1025 doubles, about 8 MB in each
// scratch buffer.
constexpr int kMaxNeighbours = 1024;
constexpr int kMaxSectors = 64;
constexpr int kMaxLags = 1000;
// Points the experimental variogram looks at, at most; larger sets are thinned.
constexpr std::size_t kVariogramSample = 3000;

// NaN, infinity and the system null marker count as missing, in coordinates as well as in values.
bool isUsableValue(double v) { return std::isfinite(v) && v != kSystemNull; }

void setError(GridError* error, const QString& english, const QString& chinese)
{
    if (error) {
        error->english = english;
        error->chinese = chinese;
    }
}

// The frame neighbours are searched and distances measured in: rotated by the
// search angle, y stretched so that the search ellipse becomes a circle.
struct Frame {
    // x0, y0 is the point moved to the origin. radius is in frame units and has meaning while
    // limited is true.
    double x0 = 0.0, y0 = 0.0;
    double cosA = 1.0, sinA = 0.0;
    double yScale = 1.0;
    bool limited = false;
    double radius = 0.0;

    // With an angle of 90 degrees and no stretch, a point 1 above the centre maps to (1, 0): the
    // frame's first axis then points up the map.
    Point map(double x, double y) const
    {
        const double ux = x - x0, uy = y - y0;
        return Point(ux * cosA + uy * sinA, (-ux * sinA + uy * cosA) * yScale);
    }
};

// A radius of 0 means no limit too, so it is not an empty search.
bool usableRadius(double r) { return std::isfinite(r) && r > 0.0 && r < kUnlimitedRadius; }

// Radii of 1000 and 500 give yScale 2: a point 500 away along the second axis lands at 1000, just
// on the circle of radius dRadiusX. Without a usable radius the frame is still rotated, but not
// stretched or limited.
Frame makeFrame(const GridingParam& p, double x0, double y0)
{
    Frame f;
    f.x0 = x0;
    f.y0 = y0;
    const double a = p.dAngle * std::numbers::pi / 180.0;
    f.cosA = std::cos(a);
    f.sinA = std::sin(a);
    const bool rx = usableRadius(p.dRadiusX), ry = usableRadius(p.dRadiusY);
    if (rx && ry) {
        f.limited = true;
        f.radius = p.dRadiusX;
        f.yScale = p.dRadiusX / p.dRadiusY;
    } else if (rx || ry) {
        // Only one radius given: a circle of that radius.
        f.limited = true;
        f.radius = rx ? p.dRadiusX : p.dRadiusY;
    }
    return f;
}

// Rises from 0 towards 1, the share of the sill above the nugget. The spherical model reaches 1 at
// the range and gives 0.75 - 0.0625 = 0.6875 at half of it; the other two come to 1 - exp(-3),
// about 0.95, at the range. range must be above 0.
double shape(int model, double h, double range)
{
    if (h <= 0.0)
        return 0.0;
    const double r = h / range;
    switch (model) {
    case VARIOGRAM_EXPONENTIAL:
        return 1.0 - std::exp(-3.0 * r);
    case VARIOGRAM_GAUSSIAN:
        return 1.0 - std::exp(-3.0 * r * r);
    default:
        return r >= 1.0 ? 1.0 : 1.5 * r - 0.5 * r * r * r;
    }
}

// index refers to the arrays the tree was built from; d2 is the squared distance in the frame.
struct Neighbour {
    std::size_t index;
    double d2;
};

// Settings of the neighbour search, taken from the record once.
struct SearchRules {
    int sectors = 1;
    int perSector = kMaxNeighbours;
    int maxPoints = 64;
    int minPoints = 1;
    std::size_t scanLimit = 0;  // candidates looked at when sectors are in use
};

// Expects counts that CheckParam has accepted. A minimum of 0 becomes 1, so that no node is
// computed from an empty list.
SearchRules makeRules(const GridingParam& p)
{
    SearchRules r;
    r.sectors = std::max(1, p.nSectors);
    r.maxPoints = p.nMaxPoints;
    r.perSector = r.sectors > 1 ? p.nMaxPerSector : r.maxPoints;
    r.minPoints = std::max(1, p.nMinPoints);
    // A sector that stays empty would otherwise make every search run through
    // all points; one that finds nothing among this many nearest stays empty.
    r.scanLimit = std::size_t(4) * std::size_t(r.sectors) * std::size_t(std::max(r.perSector, 1));
    // With 8 sectors of 4 points and a maximum of 64, the product above is 128 and this raises it
    // to 256.
    r.scanLimit = std::max<std::size_t>(r.scanLimit, std::size_t(4) * std::size_t(r.maxPoints));
    return r;
}

// Sectors count counter-clockwise from the frame's first axis. With 4 sectors, the offset (-1, 1)
// has the angle 3/4 pi, which is 1.5 sectors, and falls in sector 1.
int sectorOf(double u, double v, int sectors)
{
    if (sectors <= 1)
        return 0;
    double a = std::atan2(v, u);
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    const int s = int(a / (2.0 * std::numbers::pi / sectors));
    // A tiny negative angle plus a full turn can round to the full turn, which would give the
    // index sectors; the clamp puts it in the last one.
    return std::clamp(s, 0, sectors - 1);
}

// Keeps references to the tree, points and frame, which must outlive it and stay unchanged. Each
// search with sectors rewrites the counts, so two threads must not share one object.
class Searcher {
public:
    Searcher(const Tree& tree, const std::vector<Point>& pts, const Frame& frame, const SearchRules& rules)
        : tree_(tree), pts_(pts), frame_(frame), rules_(rules), dist_(KdSearch2::MakeDistance(pts)),
          counts_(std::size_t(rules.sectors), 0)
    {
    }

    // Neighbours of q (a frame point), nearest first.
    void select(const Point& q, std::vector<Neighbour>& out)
    {
        out.clear();
        const double r2 = frame_.radius * frame_.radius;
        if (rules_.sectors <= 1) {
            // Without sectors maxPoints neighbours are requested at once. They come by rising
            // distance, so the first one beyond the radius ends the list.
            KSearch search(tree_, q, unsigned(rules_.maxPoints), 0.0, true, dist_);
            for (const auto& [index, d2] : search) {
                if (frame_.limited && d2 > r2)
                    break;
                out.push_back({index, d2});
            }
            return;
        }
        std::fill(counts_.begin(), counts_.end(), 0);
        int fullSectors = 0;
        std::size_t scanned = 0;
        // With sectors the number of points to visit is not known beforehand, so neighbours are
        // drawn one by one until the radius, the scan limit, the total or full sectors end the
        // search.
        ISearch search(tree_, q, 0.0, true, dist_);
        for (auto it = search.begin(); it != search.end(); ++it) {
            const std::size_t index = it->first;
            const double d2 = it->second;
            if (frame_.limited && d2 > r2)
                break;
            if (++scanned > rules_.scanLimit)
                break;
            const Point& p = pts_[index];
            const int s = sectorOf(p.x() - q.x(), p.y() - q.y(), rules_.sectors);
            // Points of a full sector are passed over, but they have already counted towards the
            // scan limit.
            if (counts_[std::size_t(s)] >= rules_.perSector)
                continue;
            out.push_back({index, d2});
            if (++counts_[std::size_t(s)] == rules_.perSector)
                ++fullSectors;
            if (int(out.size()) >= rules_.maxPoints || fullSectors == rules_.sectors)
                break;
        }
    }

private:
    const Tree& tree_;
    const std::vector<Point>& pts_;
    const Frame& frame_;
    SearchRules rules_;
    Distance dist_;
    std::vector<int> counts_;
};

// Values 10 and 20 at distances 1 and 2 with power 2 get the weights 1 and 0.25, which gives 15 /
// 1.25 = 12. The list must not be empty, or the result is 0 / 0.
double idwValue(const std::vector<Neighbour>& nb, const std::vector<double>& z, double power, double smoothing)
{
    const double s2 = smoothing * smoothing;
    // Without smoothing a distance of 0 would divide by zero, so exact hits are handled first. A
    // positive s2 keeps the divisor above 0, and a node on a data point is then averaged like the
    // others.
    if (s2 == 0.0) {
        // A node on a data point takes its value (their mean when several coincide).
        double sum = 0.0;
        int n = 0;
        for (const Neighbour& k : nb)
            if (k.d2 == 0.0) {
                sum += z[k.index];
                ++n;
            }
        if (n > 0)
            return sum / n;
    }
    double sw = 0.0, swz = 0.0;
    for (const Neighbour& k : nb) {
        const double d2 = k.d2 + s2;
        // d2 is already squared, hence half the power in the exponent.
        const double w = power == 2.0 ? 1.0 / d2 : std::pow(d2, -0.5 * power);
        sw += w;
        swz += w * z[k.index];
    }
    return swz / sw;
}

// Solves a x = b in place (a is n x n, row-major) by Gaussian elimination with
// partial pivoting; false when the system is singular.
bool solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    double scale = 0.0;
    for (double v : a)
        scale = std::max(scale, std::fabs(v));
    // Tied to the largest entry, so multiplying the whole matrix by a factor does not change the
    // verdict.
    const double tiny = scale * 1e-13;
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[std::size_t(r) * n + col]) > std::fabs(a[std::size_t(piv) * n + col]))
                piv = r;
        // The negated comparison also turns away a NaN pivot.
        if (!(std::fabs(a[std::size_t(piv) * n + col]) > tiny))
            return false;
        if (piv != col) {
            for (int c = 0; c < n; ++c)
                std::swap(a[std::size_t(piv) * n + c], a[std::size_t(col) * n + c]);
            std::swap(b[std::size_t(piv)], b[std::size_t(col)]);
        }
        const double d = a[std::size_t(col) * n + col];
        for (int r = col + 1; r < n; ++r) {
            const double f = a[std::size_t(r) * n + col] / d;
            if (f == 0.0)
                continue;
            for (int c = col; c < n; ++c)
                a[std::size_t(r) * n + c] -= f * a[std::size_t(col) * n + c];
            b[std::size_t(r)] -= f * b[std::size_t(col)];
        }
    }
    // Back substitution from the last row up: entries of b beyond r already hold solved unknowns.
    for (int r = n - 1; r >= 0; --r) {
        double s = b[std::size_t(r)];
        for (int c = r + 1; c < n; ++c)
            s -= a[std::size_t(r) * n + c] * b[std::size_t(c)];
        b[std::size_t(r)] = s / a[std::size_t(r) * n + r];
    }
    return true;
}

// Kept from node to node so that assign can reuse the memory; the contents are rewritten each
// time.
struct KrigingScratch {
    std::vector<double> a, b;
};

// Ordinary kriging from the neighbours; false when the system is singular.
bool krigingValue(const std::vector<Neighbour>& nb, const std::vector<Point>& pts, const std::vector<double>& z,
                  const Variogram& vg, KrigingScratch& s, double& value)
{
    const int n = int(nb.size());
    // The extra row and column of ones force the weights to sum to 1. With a single neighbour its
    // weight is 1, so the node takes that neighbour's value.
    const int m = n + 1;
    // The diagonal keeps these zeros, as the variogram is 0 at distance 0. The first pivot is
    // therefore 0 until solve swaps rows.
    s.a.assign(std::size_t(m) * m, 0.0);
    s.b.assign(std::size_t(m), 0.0);
    for (int i = 0; i < n; ++i) {
        const Point& pi = pts[nb[std::size_t(i)].index];
        for (int j = i + 1; j < n; ++j) {
            const Point& pj = pts[nb[std::size_t(j)].index];
            const double g = VariogramValue(vg, std::hypot(pi.x() - pj.x(), pi.y() - pj.y()));
            s.a[std::size_t(i) * m + j] = g;
            s.a[std::size_t(j) * m + i] = g;
        }
        s.a[std::size_t(i) * m + n] = 1.0;
        s.a[std::size_t(n) * m + i] = 1.0;
        s.b[std::size_t(i)] = VariogramValue(vg, std::sqrt(nb[std::size_t(i)].d2));
    }
    s.b[std::size_t(n)] = 1.0;
    if (!solve(s.a, s.b, m))
        return false;
    double v = 0.0;
    for (int i = 0; i < n; ++i)
        v += s.b[std::size_t(i)] * z[nb[std::size_t(i)].index];
    // An overflowed result counts as a failure too and leaves value as it was.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Kriging needs distinct locations: coincident points become one, their mean.
void mergeCoincident(std::vector<Point>& pts, std::vector<double>& z)
{
    std::vector<std::size_t> order(pts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting brings equal locations together: two points at one place with values 10 and 14
    // become one with 12. The index as last key fixes the order of summing, and with it the
    // rounding.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (pts[a].x() != pts[b].x())
            return pts[a].x() < pts[b].x();
        if (pts[a].y() != pts[b].y())
            return pts[a].y() < pts[b].y();
        return a < b;
    });
    std::vector<Point> outP;
    std::vector<double> outZ;
    outP.reserve(pts.size());
    outZ.reserve(pts.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        double sum = 0.0;
        while (j < order.size() && pts[order[j]] == pts[order[i]])
            sum += z[order[j++]];
        outP.push_back(pts[order[i]]);
        outZ.push_back(sum / double(j - i));
        i = j;
    }
    // The points are now in x, y order, so indices taken before the merge no longer fit.
    pts.swap(outP);
    z.swap(outZ);
}

// The result is the longest distance the variogram looks at. A single location gives 0, which
// leads to an empty experimental variogram.
double halfDiagonal(const std::vector<Point>& pts)
{
    if (pts.empty())
        return 0.0;
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const Point& p : pts) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return 0.5 * std::hypot(x1 - x0, y1 - y0);
}

// The points are frame points, so lags and fitted range are in frame units, and a given dRange is
// read in them as well.
Variogram variogramFor(const std::vector<Point>& pts, const std::vector<double>& z, const GridingParam& p,
                       ExperimentalVariogram* evOut)
{
    std::vector<DataPoint> dp(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        dp[i] = {pts[i].x(), pts[i].y(), z[i]};
    const double maxLag = halfDiagonal(pts);
    ExperimentalVariogram ev = ComputeExperimentalVariogram(dp, p.nVariogramLags, maxLag);
    Variogram v = FitVariogram(ev, p.nVariogramModel, maxLag, p.dNugget, p.dSill, p.dRange);
    if (evOut)
        *evOut = std::move(ev);
    return v;
}

} // namespace

// Jumps from 0 at distance 0 to the nugget just beyond it, which lets kriging return a data
// point's own value. Nugget 1, sill 5 and a spherical range of 100 give 1 + 4 x 0.6875 = 3.75 at
// distance 50.
double VariogramValue(const Variogram& v, double h)
{
    if (!(h > 0.0))
        return 0.0;
    return v.nugget + (v.sill - v.nugget) * shape(v.model, h, v.range);
}

// Averages half the squared value difference over pairs grouped by distance. Unusable lags or
// maxLag give empty lists, which FitVariogram accepts.
ExperimentalVariogram ComputeExperimentalVariogram(const std::vector<DataPoint>& points, int lags, double maxLag)
{
    ExperimentalVariogram ev;
    if (lags < 1 || lags > kMaxLags || !(maxLag > 0.0) || !std::isfinite(maxLag))
        return ev;
    // Rounding up keeps the sample within the limit: 7000 points give a stride of 3 and 2334
    // points. The pair loop below grows with the square of that number.
    const std::size_t stride = points.size() > kVariogramSample
                                   ? (points.size() + kVariogramSample - 1) / kVariogramSample
                                   : 1;
    std::vector<DataPoint> s;
    for (std::size_t i = 0; i < points.size(); i += stride)
        s.push_back(points[i]);
    const double width = maxLag / lags;
    std::vector<double> sumH(std::size_t(lags), 0.0), sumG(std::size_t(lags), 0.0), count(std::size_t(lags), 0.0);
    for (std::size_t i = 0; i < s.size(); ++i)
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            const double h = std::hypot(s[i].x - s[j].x, s[i].y - s[j].y);
            if (!(h > 0.0) || h > maxLag)
                continue;
            // A distance equal to maxLag would land one past the end: with 10 classes up to 100,
            // index 10 is drawn back to 9.
            const std::size_t k = std::min(std::size_t(h / width), std::size_t(lags - 1));
            const double d = s[i].z - s[j].z;
            sumH[k] += h;
            sumG[k] += 0.5 * d * d;
            count[k] += 1.0;
        }
    // Classes without pairs are left out, so the lists can be shorter than lags. The stored
    // distance is the mean of the pairs, not the middle of the class.
    for (std::size_t k = 0; k < std::size_t(lags); ++k)
        if (count[k] > 0.0) {
            ev.distance.push_back(sumH[k] / count[k]);
            ev.gamma.push_back(sumG[k] / count[k]);
            ev.pairs.push_back(count[k]);
        }
    return ev;
}

// Tries a list of ranges, solves nugget and sill for each, and keeps the set with the smallest
// squared error weighted by pairs. A parameter other than kSystemNull is held fixed.
Variogram FitVariogram(const ExperimentalVariogram& ev, int model, double maxLag, double fixedNugget,
                       double fixedSill, double fixedRange)
{
    const bool hasN = fixedNugget != kSystemNull, hasS = fixedSill != kSystemNull, hasR = fixedRange != kSystemNull;
    Variogram best;
    best.model = model;
    best.nugget = hasN ? fixedNugget : 0.0;
    best.range = hasR ? fixedRange : (maxLag > 0.0 ? maxLag : 1.0);
    double meanGamma = 0.0, wsum = 0.0;
    for (std::size_t k = 0; k < ev.gamma.size(); ++k) {
        meanGamma += ev.pairs[k] * ev.gamma[k];
        wsum += ev.pairs[k];
    }
    meanGamma = wsum > 0.0 ? meanGamma / wsum : 1.0;
    // Together with the values above this is the answer when there is nothing to fit. An open sill
    // becomes the weighted mean of gamma, or 1 without pairs, but not less than the nugget.
    best.sill = hasS ? fixedSill : std::max(best.nugget, meanGamma);
    if (ev.gamma.empty() || (hasN && hasS && hasR))
        return best;

    std::vector<double> ranges;
    // An open range gets 80 candidates from maxLag / 40 to twice maxLag; for 100 they are 2.5, 5
    // and so on up to 200.
    if (hasR)
        ranges.push_back(fixedRange);
    else
        for (int k = 1; k <= 80; ++k)
            ranges.push_back(maxLag * k / 40.0);
    double bestErr = INFINITY;
    const std::size_t n = ev.gamma.size();
    std::vector<double> f(n);
    for (double a : ranges) {
        if (!(a > 0.0))
            continue;
        for (std::size_t k = 0; k < n; ++k)
            f[k] = shape(model, ev.distance[k], a);
        // c0 is the nugget and c the rise above it, so the sill is c0 + c. For a given range the
        // model is linear in both, and no iteration is needed.
        double c0 = 0.0, c = 0.0;
        if (hasN && hasS) {
            c0 = fixedNugget;
            c = fixedSill - fixedNugget;
        } else if (hasN) {
            // Only c is open: the weighted slope of gamma - nugget against f, held at 0 or more so
            // that the sill does not drop below the nugget.
            double num = 0.0, den = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                num += ev.pairs[k] * f[k] * (ev.gamma[k] - fixedNugget);
                den += ev.pairs[k] * f[k] * f[k];
            }
            c0 = fixedNugget;
            c = den > 0.0 ? std::max(0.0, num / den) : 0.0;
        } else if (hasS) {
            // With the sill S fixed, gamma = c0 + (S - c0) f turns into gamma - S f = c0 (1 - f),
            // so c0 is a slope through the origin.
            double num = 0.0, den = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                const double g = 1.0 - f[k];
                num += ev.pairs[k] * g * (ev.gamma[k] - fixedSill * f[k]);
                den += ev.pairs[k] * g * g;
            }
            c0 = den > 0.0 ? std::clamp(num / den, 0.0, fixedSill) : 0.0;
            c = fixedSill - c0;
        } else {
            // Weighted least squares of gamma = c0 + c f with c0, c >= 0.
            double sw = 0, sf = 0, sff = 0, sg = 0, sfg = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const double w = ev.pairs[k];
                sw += w;
                sf += w * f[k];
                sff += w * f[k] * f[k];
                sg += w * ev.gamma[k];
                sfg += w * f[k] * ev.gamma[k];
            }
            const double det = sw * sff - sf * sf;
            // det vanishes when f is equal in all classes, as with a single class; nugget and rise
            // cannot be told apart then.
            if (std::fabs(det) > 1e-12 * sw * sff) {
                c0 = (sg * sff - sf * sfg) / det;
                c = (sw * sfg - sf * sg) / det;
            } else {
                // Sends this case into the branch below, which fits without a nugget.
                c0 = -1.0;
            }
            // Putting a negative nugget to 0 changes the best c, so c is solved again for a curve
            // through the origin.
            if (c0 < 0.0) {
                c0 = 0.0;
                c = sff > 0.0 ? std::max(0.0, sfg / sff) : 0.0;
            }
            // A falling fit is replaced by a flat one at the weighted mean of gamma.
            if (c < 0.0) {
                c = 0.0;
                c0 = sg / sw;
            }
        }
        double err = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double e = ev.gamma[k] - (c0 + c * f[k]);
            err += ev.pairs[k] * e * e;
        }
        // Ranges are tried in rising order, so the strict comparison keeps the shorter one on a
        // tie.
        if (err < bestErr) {
            bestErr = err;
            best.nugget = c0;
            best.sill = c0 + c;
            best.range = a;
        }
    }
    return best;
}

// Repeats the preparation in GridPoints (usable points, centred frame, merging), so it yields the
// variogram kriging uses for the same points and settings. A change to one has to be made in the
// other.
Variogram EstimateVariogram(const std::vector<DataPoint>& points, const GridingParam& param,
                            ExperimentalVariogram* ev)
{
    const std::vector<DataPoint> usable = UsablePoints(points);
    double cx = 0.0, cy = 0.0;
    for (const DataPoint& p : usable) {
        cx += p.x;
        cy += p.y;
    }
    // Avoids 0 / 0 without points; the result is then the starting answer of FitVariogram.
    const double n = usable.empty() ? 1.0 : double(usable.size());
    const Frame frame = makeFrame(param, cx / n, cy / n);
    std::vector<Point> pts(usable.size());
    std::vector<double> z(usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) {
        pts[i] = frame.map(usable[i].x, usable[i].y);
        z[i] = usable[i].z;
    }
    mergeCoincident(pts, z);
    return variogramFor(pts, z, param, ev);
}

// One missing number drops the whole point; the rest keep their order.
std::vector<DataPoint> UsablePoints(const std::vector<DataPoint>& points)
{
    std::vector<DataPoint> out;
    out.reserve(points.size());
    for (const DataPoint& p : points)
        if (isUsableValue(p.x) && isUsableValue(p.y) && isUsableValue(p.z))
            out.push_back(p);
    return out;
}

// Stops at the first broken rule and reports that one.
bool CheckParam(const GridingParam& p, GridError* error)
{
    auto bad = [&](const QString& en, const QString& zh) {
        setError(error, en, zh);
        return false;
    };
    if (p.nMethod != GRIDING_METHOD_IDW && p.nMethod != GRIDING_METHOD_KRIGING)
        return bad(QStringLiteral("Unknown gridding method %1.").arg(p.nMethod),
                   QStringLiteral("未知的网格化方法 %1。").arg(p.nMethod));
    if (p.nMaxPoints < 1 || p.nMaxPoints > kMaxNeighbours)
        return bad(QStringLiteral("The maximum number of points must lie between 1 and %1.").arg(kMaxNeighbours),
                   QStringLiteral("最大点数必须在 1 到 %1 之间。").arg(kMaxNeighbours));
    if (p.nSectors > kMaxSectors || p.nSectors < 0)
        return bad(QStringLiteral("The number of search sectors must lie between 0 and %1.").arg(kMaxSectors),
                   QStringLiteral("搜索扇区数必须在 0 到 %1 之间。").arg(kMaxSectors));
    // With 0 or 1 sectors this number is not used, so it is not checked.
    if (p.nSectors > 1 && (p.nMaxPerSector < 1 || p.nMaxPerSector > kMaxNeighbours))
        return bad(QStringLiteral("The number of points per sector must lie between 1 and %1.").arg(kMaxNeighbours),
                   QStringLiteral("每个扇区的点数必须在 1 到 %1 之间。").arg(kMaxNeighbours));
    if (p.nMinPoints < 0 || p.nMinPoints > p.nMaxPoints)
        return bad(QStringLiteral("The minimum number of points must lie between 0 and the maximum."),
                   QStringLiteral("最少点数必须在 0 与最大点数之间。"));
    if (!std::isfinite(p.dRadiusX) || !std::isfinite(p.dRadiusY) || p.dRadiusX < 0.0 || p.dRadiusY < 0.0)
        return bad(QStringLiteral("The search radii must not be negative."),
                   QStringLiteral("搜索半径不能为负。"));
    // Checked for kriging too, since a node whose system is singular falls back to inverse
    // distance weighting.
    if (!std::isfinite(p.dPower) || p.dPower < 0.0 || p.dPower > 50.0 || !std::isfinite(p.dSmoothing) ||
        p.dSmoothing < 0.0 || !std::isfinite(p.dAngle))
        return bad(QStringLiteral("The power must lie between 0 and 50, the smoothing must not be negative."),
                   QStringLiteral("幂次必须在 0 到 50 之间，平滑因子不能为负。"));
    if (p.nMethod == GRIDING_METHOD_KRIGING) {
        if (p.nVariogramModel < VARIOGRAM_SPHERICAL || p.nVariogramModel > VARIOGRAM_GAUSSIAN)
            return bad(QStringLiteral("Unknown variogram model %1.").arg(p.nVariogramModel),
                       QStringLiteral("未知的变差函数模型 %1。").arg(p.nVariogramModel));
        if (p.nVariogramLags < 1 || p.nVariogramLags > kMaxLags)
            return bad(QStringLiteral("The number of variogram lags must lie between 1 and %1.").arg(kMaxLags),
                       QStringLiteral("变差函数的滞后数必须在 1 到 %1 之间。").arg(kMaxLags));
        // kSystemNull passes because it asks for a fitted value. A range must be above 0, as shape
        // divides by it.
        auto setOk = [](double v, bool positive) {
            return v == kSystemNull || (std::isfinite(v) && (positive ? v > 0.0 : v >= 0.0));
        };
        if (!setOk(p.dNugget, false) || !setOk(p.dSill, false) || !setOk(p.dRange, true) ||
            (p.dNugget != kSystemNull && p.dSill != kSystemNull && p.dSill < p.dNugget))
            return bad(QStringLiteral("The variogram needs a nugget of 0 or more, a sill no smaller than the nugget "
                                      "and a positive range."),
                       QStringLiteral("变差函数需要非负的块金值、不小于块金值的基台值和正的变程。"));
    }
    return true;
}

GridStatus GridPoints(const std::vector<DataPoint>& input, const GridGeometry& g, const GridingParam& param,
                      const GridRunOptions& options, std::vector<double>& values, GridError* error, Variogram* used)
{
    // Emptied here and filled by the swap at the end, so a status other than Ok leaves it empty.
    values.clear();
    if (!CheckParam(param, error))
        return GridStatus::BadParameters;
    // The node count is formed in 64 bits, since 65536 x 65536 already exceeds an int of 32 bits.
    if (g.columns < 1 || g.rows < 1 || !std::isfinite(g.originX) || !std::isfinite(g.originY) || !std::isfinite(g.cellWidth) ||
        !std::isfinite(g.cellHeight) || !(g.cellWidth > 0.0) || !(g.cellHeight > 0.0) || std::isnan(g.nullValue) ||
        std::int64_t(g.columns) * std::int64_t(g.rows) > kMaxGridNodes) {
        setError(error, QStringLiteral("The grid size or cell size is not usable (at most %1 nodes).").arg(kMaxGridNodes),
                 QStringLiteral("网格大小或网格间距不可用（最多 %1 个节点）。").arg(kMaxGridNodes));
        return GridStatus::BadGeometry;
    }
    try {
        const std::vector<DataPoint> usable = UsablePoints(input);
        if (usable.empty()) {
            setError(error, QStringLiteral("There are no data points with values to grid."),
                     QStringLiteral("没有可用于网格化的有效数据点。"));
            return GridStatus::NoData;
        }
        // Centring on the mean keeps frame coordinates small, so large map coordinates cost fewer
        // digits in the distances.
        double cx = 0.0, cy = 0.0;
        for (const DataPoint& p : usable) {
            cx += p.x;
            cy += p.y;
        }
        const Frame frame = makeFrame(param, cx / double(usable.size()), cy / double(usable.size()));
        std::vector<Point> pts(usable.size());
        std::vector<double> z(usable.size());
        for (std::size_t i = 0; i < usable.size(); ++i) {
            pts[i] = frame.map(usable[i].x, usable[i].y);
            z[i] = usable[i].z;
        }
        const bool kriging = param.nMethod == GRIDING_METHOD_KRIGING;
        Variogram vg;
        if (kriging) {
            // Two points at one location would give the kriging matrix two equal rows and make it
            // singular.
            mergeCoincident(pts, z);
            vg = variogramFor(pts, z, param, nullptr);
            // Set before the rows are computed, so the caller has it even after a cancelled run.
            if (used)
                *used = vg;
        }
        const SearchRules rules = makeRules(param);
        const std::unique_ptr<Tree> treeHolder = KdSearch2::MakeTree(pts);
        const Tree& tree = *treeHolder;

        // Each node starts as null, and one with too few neighbours keeps that value.
        std::vector<double> out(std::size_t(g.columns) * std::size_t(g.rows), g.nullValue);
        RowDealOptions deal;
        deal.cancel = options.cancel;
        deal.threads = options.threads;
        if (options.progress)
            deal.progress = [&](std::int64_t done, std::int64_t all) { return options.progress(int(done), int(all)); };
        // Each call of this outer function makes a searcher, list and scratch of its own, held by
        // shared_ptr so that copies of the returned function refer to the same ones. Different
        // rows write to different parts of out, which is why no lock is taken.
        const RowDealStatus status = DealRowsToThreads(g.rows, deal, [&]() -> RowWork {
            auto searcher = std::make_shared<Searcher>(tree, pts, frame, rules);
            auto nb = std::make_shared<std::vector<Neighbour>>();
            nb->reserve(std::size_t(rules.maxPoints));
            auto scratch = std::make_shared<KrigingScratch>();
            return [&, searcher, nb, scratch](std::int64_t r, const std::atomic<bool>& stop) {
                // Row 0 is the top of the grid: with 3 rows, originY 0 and cell height 10, r = 0
                // gives y = 20 and r = 2 gives y = 0.
                const double y = g.originY + double(g.rows - 1 - r) * g.cellHeight;
                double* row = out.data() + std::size_t(r) * std::size_t(g.columns);
                for (int c = 0; c < g.columns; ++c) {
                    // Tested at each node, so a stop takes effect within a row; an unfinished row
                    // is dropped together with out.
                    if (stop.load(std::memory_order_relaxed))
                        break;
                    searcher->select(frame.map(g.originX + double(c) * g.cellWidth, y), *nb);
                    if (int(nb->size()) < rules.minPoints)
                        continue;
                    double v = 0.0;
                    // When kriging fails at a node, inverse distance weighting fills it from the
                    // same neighbours instead of leaving a hole.
                    if (!kriging || !krigingValue(*nb, pts, z, vg, *scratch, v))
                        v = idwValue(*nb, z, param.dPower, param.dSmoothing);
                    row[c] = v;
                }
            };
        });
        const bool failed = status == RowDealStatus::Failed;
        const bool cancelled = status == RowDealStatus::Cancelled;
        if (failed) {
            setError(error, QStringLiteral("Not enough memory to grid the data."),
                     QStringLiteral("内存不足，无法完成网格化。"));
            return GridStatus::OutOfMemory;
        }
        if (cancelled) {
            setError(error, QStringLiteral("Gridding was cancelled."), QStringLiteral("网格化已取消。"));
            return GridStatus::Cancelled;
        }
        if (options.progress)
            options.progress(g.rows, g.rows);
        values.swap(out);
        return GridStatus::Ok;
    } catch (const std::bad_alloc&) {
        values.clear();
        setError(error, QStringLiteral("Not enough memory to grid the data."),
                 QStringLiteral("内存不足，无法完成网格化。"));
        return GridStatus::OutOfMemory;
    }
}

} // namespace zr::gridding
