#include "libs/linedb/PolygonSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Band entries allowed per edge before the bands get coarser: edges spanning
// many bands (long spikes) would otherwise fill memory.
constexpr size_t kPolySetEntriesPerEdge = 8;
constexpr size_t kPolySetEntriesSlack = 64;

// The crossing abscissa of an edge is computed from coordinates up to this
// size without overflow; beyond, the bounding-box test in x is not used.
constexpr double kPolySetSafeMagnitude = 1e300;

// Vertex index j of the edge ending at vertex i (IsPtInPoly's pairing).
inline int PolySetPrev(int i, int count)
{
    return i == 0 ? count - 1 : i - 1;
}

} // namespace

void PolygonSet::Clear()
{
    m_points.clear();
    m_polys.clear();
    m_bandStart.clear();
    m_edges.clear();
}

bool PolygonSet::Read(const QString& path)
{
    std::vector<Point2d> points;
    std::vector<int> counts;
    if (!CZoralMath::ReadPlyFile(path, &points, &counts)) {
        Clear();
        return false;
    }
    return Assign(std::move(points), counts);
}

bool PolygonSet::Assign(std::vector<Point2d> points, const std::vector<int>& counts)
{
    Clear();
    size_t total = 0;
    for (int c : counts) {
        if (c < 0 || static_cast<size_t>(c) > points.size() - total)
            return false;
        total += static_cast<size_t>(c);
    }
    if (total > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    m_points = std::move(points);
    m_polys.reserve(counts.size());
    int first = 0;
    for (int c : counts) {
        Poly p;
        p.first = first;
        p.count = c;
        first += c;
        index(p);
        m_polys.push_back(p);
    }
    return true;
}

int PolygonSet::VertexCount(int polygon) const
{
    return polygon >= 0 && polygon < PolygonCount() ? m_polys[static_cast<size_t>(polygon)].count : 0;
}

const Point2d* PolygonSet::Vertices(int polygon) const
{
    if (polygon < 0 || polygon >= PolygonCount())
        return nullptr;
    return m_points.data() + m_polys[static_cast<size_t>(polygon)].first;
}

int PolygonSet::bandOf(const Poly& p, double y) const
{
    // Monotone in y (a subtraction and a product by positive constants round
    // monotonically), so an edge listed from band(ymin) to band(ymax) is in
    // the band of every y of its range.
    const double t = (y - p.minY) * p.bandScale;
    if (!(t > 0.0))
        return 0;
    if (t >= static_cast<double>(p.bands))
        return p.bands - 1;
    return static_cast<int>(t);
}

void PolygonSet::index(Poly& p)
{
    p.bandFirst = m_bandStart.size();
    if (p.count < 3) {
        // Holds nothing, like IsPtInPoly.
        p.bands = 0;
        m_bandStart.push_back(m_edges.size());
        return;
    }
    const Point2d* v = m_points.data() + p.first;
    p.minX = p.maxX = v[0].x;
    p.minY = p.maxY = v[0].y;
    double magnitude = 0.0;
    for (int i = 0; i < p.count; ++i) {
        p.minX = std::min(p.minX, v[i].x);
        p.maxX = std::max(p.maxX, v[i].x);
        p.minY = std::min(p.minY, v[i].y);
        p.maxY = std::max(p.maxY, v[i].y);
        magnitude = std::max(magnitude, std::fabs(v[i].x));
    }
    // The crossing abscissa xi + (y - yi)(xj - xi)/(yj - yi) lies within a few
    // rounding units of magnitude outside [min(xi, xj), max(xi, xj)]; a point
    // farther out than that sees every crossing on one side, an even count.
    p.useXBox = std::isfinite(magnitude) && magnitude < kPolySetSafeMagnitude;
    if (p.useXBox) {
        const double margin = magnitude * 1e-12 + 1e-300;
        p.xLow = p.minX - margin;
        p.xHigh = p.maxX + margin;
    }

    const size_t edges = static_cast<size_t>(p.count);
    const double height = p.maxY - p.minY;
    int bands = static_cast<int>(std::min<size_t>(edges, 1u << 20));
    if (!(height > 0.0) || !std::isfinite(height))
        bands = 1;
    const size_t budget = kPolySetEntriesPerEdge * edges + kPolySetEntriesSlack;
    for (;;) {
        p.bands = bands;
        p.bandScale = bands > 1 ? static_cast<double>(bands) / height : 0.0;
        if (bands > 1 && !std::isfinite(p.bandScale)) {
            bands = 1;
            continue;
        }
        if (bands == 1)
            break;
        size_t entries = 0;
        for (int i = 0; i < p.count && entries <= budget; ++i) {
            const int j = PolySetPrev(i, p.count);
            const double lo = std::min(v[i].y, v[j].y), hi = std::max(v[i].y, v[j].y);
            entries += static_cast<size_t>(bandOf(p, hi) - bandOf(p, lo)) + 1;
        }
        if (entries <= budget)
            break;
        bands /= 2;
    }

    // Counting pass, then the fill (compressed rows).
    std::vector<size_t> start(static_cast<size_t>(p.bands) + 1, 0);
    for (int i = 0; i < p.count; ++i) {
        const int j = PolySetPrev(i, p.count);
        const double lo = std::min(v[i].y, v[j].y), hi = std::max(v[i].y, v[j].y);
        for (int b = bandOf(p, lo), e = bandOf(p, hi); b <= e; ++b)
            ++start[static_cast<size_t>(b) + 1];
    }
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    const size_t base = m_edges.size();
    m_edges.resize(base + start.back());
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < p.count; ++i) {
        const int j = PolySetPrev(i, p.count);
        const double lo = std::min(v[i].y, v[j].y), hi = std::max(v[i].y, v[j].y);
        for (int b = bandOf(p, lo), e = bandOf(p, hi); b <= e; ++b)
            m_edges[base + fill[static_cast<size_t>(b)]++] = i;
    }
    for (size_t s : start)
        m_bandStart.push_back(base + s);
}

bool PolygonSet::testPoly(const Poly& p, double x, double y) const
{
    if (p.bands == 0)
        return false;
    // NaN fails both comparisons and is outside, as in IsPtInPoly.
    if (!(y >= p.minY && y <= p.maxY))
        return false;
    if (p.useXBox && (x < p.xLow || x > p.xHigh))
        return false;
    const Point2d* v = m_points.data() + p.first;
    const size_t band = p.bandFirst + static_cast<size_t>(bandOf(p, y));
    bool inside = false;
    for (size_t k = m_bandStart[band], end = m_bandStart[band + 1]; k < end; ++k) {
        const int i = m_edges[k];
        const int j = PolySetPrev(i, p.count);
        const double xi = v[i].x, yi = v[i].y;
        const double xj = v[j].x, yj = v[j].y;
        // The same expressions as CZoralMath::IsPtInPoly, evaluated alike.
        if (y >= std::min(yi, yj) && y <= std::max(yi, yj) && x >= std::min(xi, xj) && x <= std::max(xi, xj)
            && (xj - xi) * (y - yi) - (yj - yi) * (x - xi) == 0.0)
            return true;
        if ((yi > y) != (yj > y)) {
            const double xc = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (x < xc)
                inside = !inside;
        }
    }
    return inside;
}

bool PolygonSet::Contains(int polygon, double x, double y) const
{
    if (polygon < 0 || polygon >= PolygonCount())
        return false;
    return testPoly(m_polys[static_cast<size_t>(polygon)], x, y);
}

int PolygonSet::FirstContaining(double x, double y) const
{
    for (size_t k = 0; k < m_polys.size(); ++k)
        if (testPoly(m_polys[k], x, y))
            return static_cast<int>(k);
    return -1;
}
