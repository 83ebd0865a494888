#include "database/tools/utilities/xy/ZrXyNearest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "libs/linedb/ZrRecords.h"

namespace zrtool {

namespace {

constexpr int kXyLeafSize = 8;
// The scan's starting best distance: a point this far never counts.
constexpr double kXyFarthest = 3.4e38;

struct XyBuildPoint {
    double x;
    double y;
    std::int64_t rank;
    std::int64_t index;
};

// Nodes of a tree over `n` points: a leaf up to kXyLeafSize points, else a
// node over the two halves.
std::int64_t XyNodeCount(std::int64_t n)
{
    if (n <= kXyLeafSize)
        return 1;
    return 1 + XyNodeCount(n / 2) + XyNodeCount(n - n / 2);
}

bool XyUsable(double v)
{
    return v != ZR_NULL_VALUE && std::isfinite(v);
}

// A cell number computed in double and brought into [0, count - 1] before it
// becomes an integer, so a far coordinate or a zero cell size cannot overflow.
int XyCellOf(double offset, double cell, int count)
{
    if (!(cell > 0))
        return 0;
    double c = std::floor(offset / cell);
    if (!(c >= 0))
        c = 0;
    if (c > count - 1)
        c = count - 1;
    return static_cast<int>(c);
}

// The largest squared distance whose square root does not exceed `d`: a
// squared bound above it means a distance above `d` (sqrt is monotonic and
// correctly rounded), so the search compares squares and takes a root only
// for the points that may count.
double XySquaredLimit(double d)
{
    if (!(d < kXyFarthest))
        return std::numeric_limits<double>::infinity();
    double t = d * d;
    while (std::sqrt(t) > d)
        t = std::nextafter(t, 0.0);
    for (double up = std::nextafter(t, std::numeric_limits<double>::infinity()); std::sqrt(up) <= d;
         up = std::nextafter(t, std::numeric_limits<double>::infinity()))
        t = up;
    return t;
}

} // namespace

void ZrXyNearest::CellGrid(double minX, double maxX, double minY, double maxY, bool hasRange, double range,
                           int& nx, int& ny, double& cellW, double& cellH)
{
    nx = ny = 100;
    cellW = (maxX - minX) / 100;
    cellH = (maxY - minY) / 100;
    if (hasRange && range > cellW && cellW > cellH) {
        cellW = cellH = range;
        // range > width / 100 and range > height / 100: both below 100.
        const double cx = std::trunc((maxX - minX) / range);
        const double cy = std::trunc((maxY - minY) / range);
        nx = cx >= 1 && cx < 100 ? static_cast<int>(cx) : (cx >= 100 ? 100 : 1);
        ny = cy >= 1 && cy < 100 ? static_cast<int>(cy) : (cy >= 100 ? 100 : 1);
    }
}

ZrXyNearest::ZrXyNearest(const std::vector<double>& xs, const std::vector<double>& ys, double range)
{
    m_hasRange = range >= 0 && range != ZR_NULL_VALUE && !std::isnan(range);
    m_range = m_hasRange ? range : 0;
    m_rangeLimit2 = m_hasRange ? XySquaredLimit(m_range) : std::numeric_limits<double>::infinity();
    const std::size_t n = std::min(xs.size(), ys.size());
    double minX = kXyFarthest, maxX = -kXyFarthest, minY = kXyFarthest, maxY = -kXyFarthest;
    std::size_t usable = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!XyUsable(xs[i]) || !XyUsable(ys[i]))
            continue;
        ++usable;
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    if (usable == 0)
        return;
    int nx = 0, ny = 0;
    double cellW = 0, cellH = 0;
    CellGrid(minX, maxX, minY, maxY, m_hasRange, m_range, nx, ny, cellW, cellH);

    std::vector<XyBuildPoint> pts;
    pts.reserve(usable);
    const auto total = static_cast<std::int64_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!XyUsable(xs[i]) || !XyUsable(ys[i]))
            continue;
        const int col = XyCellOf(std::fabs(xs[i] - minX), cellW, nx);
        const int row = XyCellOf(std::fabs(ys[i] - minY), cellH, ny);
        const std::int64_t cell = static_cast<std::int64_t>(row) * nx + col;
        pts.push_back({xs[i], ys[i], cell * total + static_cast<std::int64_t>(i), static_cast<std::int64_t>(i)});
    }

    // Build over the points, then keep them in tree order as plain arrays.
    // The tree's shape depends on the point count only (median splits down
    // to leaves of at most kXyLeafSize), so every subtree's node range is
    // known beforehand and the top subtrees are built side by side.
    m_nodes.assign(static_cast<std::size_t>(XyNodeCount(static_cast<std::int64_t>(pts.size()))), Node{});
    struct Builder {
        std::vector<XyBuildPoint>& p;
        std::vector<Node>& nodes;
        void Build(std::int64_t id, std::int64_t first, std::int64_t last, int parallelDepth)
        {
            if (last - first <= kXyLeafSize) {
                nodes[static_cast<std::size_t>(id)] = {0, -1, first, last};
                return;
            }
            double lx = p[first].x, hx = lx, ly = p[first].y, hy = ly;
            for (std::int64_t i = first + 1; i < last; ++i) {
                lx = std::min(lx, p[i].x);
                hx = std::max(hx, p[i].x);
                ly = std::min(ly, p[i].y);
                hy = std::max(hy, p[i].y);
            }
            const int axis = hx - lx >= hy - ly ? 0 : 1;
            const std::int64_t mid = first + (last - first) / 2;
            auto less = [axis](const XyBuildPoint& a, const XyBuildPoint& b) {
                return axis == 0 ? a.x < b.x : a.y < b.y;
            };
            std::nth_element(p.begin() + first, p.begin() + mid, p.begin() + last, less);
            const double split = axis == 0 ? p[mid].x : p[mid].y;
            const std::int64_t left = id + 1;
            const std::int64_t right = left + XyNodeCount(mid - first);
            nodes[static_cast<std::size_t>(id)] = {split, axis, left, right};
            if (parallelDepth > 0 && last - first > 65536) {
                std::thread side([&] { Build(left, first, mid, parallelDepth - 1); });
                Build(right, mid, last, parallelDepth - 1);
                side.join();
            } else {
                Build(left, first, mid, 0);
                Build(right, mid, last, 0);
            }
        }
    };
    Builder builder{pts, m_nodes};
    builder.Build(0, 0, static_cast<std::int64_t>(pts.size()), 3);
    m_x.resize(pts.size());
    m_y.resize(pts.size());
    m_rank.resize(pts.size());
    m_index.resize(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        m_x[i] = pts[i].x;
        m_y[i] = pts[i].y;
        m_rank[i] = pts[i].rank;
        m_index[i] = pts[i].index;
    }
}

void ZrXyNearest::search(std::int64_t nodeId, double qx, double qy, double gapX, double gapY, XyBest& best) const
{
    // Every point below lies at least this far (the rounding of the
    // differences is monotonic, so the bound holds in double too); equal is
    // kept for the ties.
    if (gapX * gapX + gapY * gapY > best.limit2)
        return;
    const Node& node = m_nodes[static_cast<std::size_t>(nodeId)];
    if (node.axis < 0) {
        for (std::int64_t i = node.left; i < node.right; ++i) {
            const double dx = m_x[i] - qx;
            const double dy = m_y[i] - qy;
            const double d2 = dx * dx + dy * dy;
            if (d2 > best.limit2)
                continue;
            const double d = std::sqrt(d2);
            if (m_hasRange && d > m_range)
                continue;
            if (d < best.d || (d == best.d && best.pos >= 0 && m_rank[i] < best.rank)) {
                const bool closer = d < best.d;
                best.d = d;
                best.rank = m_rank[i];
                best.pos = i;
                if (closer)
                    best.limit2 = std::min(XySquaredLimit(d), m_rangeLimit2);
            }
        }
        return;
    }
    const double q = node.axis == 0 ? qx : qy;
    const bool goLeft = q < node.split;
    const std::int64_t nearChild = goLeft ? node.left : node.right;
    const std::int64_t farChild = goLeft ? node.right : node.left;
    const double farGap = goLeft ? node.split - q : q - node.split;
    search(nearChild, qx, qy, gapX, gapY, best);
    if (node.axis == 0)
        search(farChild, qx, qy, std::max(gapX, farGap), gapY, best);
    else
        search(farChild, qx, qy, gapX, std::max(gapY, farGap), best);
}

std::int64_t ZrXyNearest::Find(double x, double y) const
{
    if (m_nodes.empty() || !XyUsable(x) || !XyUsable(y))
        return -1;
    XyBest best;
    best.d = kXyFarthest;
    best.rank = std::numeric_limits<std::int64_t>::max();
    best.pos = -1;
    best.limit2 = m_rangeLimit2;
    search(0, x, y, 0, 0, best);
    return best.pos < 0 ? -1 : m_index[static_cast<std::size_t>(best.pos)];
}

} // namespace zrtool
