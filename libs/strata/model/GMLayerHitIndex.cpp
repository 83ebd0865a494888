/*
 * Sorts the layer's points and line segments into square cells laid over the spread of the finite
 * points, and answers distance and rectangle queries from the cells they touch. Build takes over
 * the entries, sizes the grid, then fills two tables of the same shape: a start offset per cell
 * and a flat list of entry numbers. Queries turn a pixel range into a block of cells through
 * cellRange and then measure against m_entries, so the results are positions in that vector. Until
 * Build has seen a finite point the grid has no cells and queries find nothing.
 */
#include "libs/strata/model/GMLayerHitIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace zr::strata {

namespace {

// Cells at least this wide: a 5-pixel click then touches at most 2 x 2 cells.
constexpr double kMinCell = 8.0;
// A segment whose bounding box covers more cells than this is tested on
// every line pick instead of being entered into each cell.
constexpr double kMaxSegmentCells = 64.0;

// Entries that fail this stay in m_entries, so the numbering holds, but they enter no cell.
bool Finite(const GMLayerHitIndex::Entry& e) { return std::isfinite(e.cx) && std::isfinite(e.cy); }

// Projects p onto the line through both ends and clamps the foot to the segment. For (0,0)-(10,0)
// and p = (13,4), t is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5.
double SegmentDistance(const QPointF& p, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // When both ends coincide t stays 0, which avoids a division by zero and gives the distance to
    // that point.
    if (len2 > 0)
        t = std::clamp(((p.x() - ax) * dx + (p.y() - ay) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x() - (ax + t * dx), p.y() - (ay + t * dy));
}

} // namespace

void GMLayerHitIndex::Clear()
{
    *this = GMLayerHitIndex();
}

// Gives the inclusive cells that [lo, hi] meets on one axis, or false when it misses the grid.
// With origin 100, cell 8 and 5 cells, 90 to 110 gives floors -2 and 1, so cells 0 to 1.
bool GMLayerHitIndex::cellRange(double lo, double hi, bool xAxis, int& first, int& last) const
{
    const double origin = xAxis ? m_minX : m_minY;
    const int n = xAxis ? m_nx : m_ny;
    // Written as a negation so that a NaN bound is refused along with a reversed range.
    if (n <= 0 || !(lo <= hi))
        return false;
    const double a = std::floor((lo - origin) / m_cell), b = std::floor((hi - origin) / m_cell);
    if (b < 0 || a >= n)
        return false;
    // Clamped while still double, since converting a value outside the range of int is undefined.
    first = a < 0 ? 0 : int(a);
    last = b >= n ? n - 1 : int(b);
    return true;
}

void GMLayerHitIndex::Build(std::vector<QString> strata, std::vector<Entry> entries)
{
    // The entries are stored before the early return below, so they stay readable even when none
    // can be placed.
    Clear();
    m_strata = std::move(strata);
    m_entries = std::move(entries);
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    std::size_t finite = 0;
    for (const Entry& e : m_entries) {
        if (!Finite(e))
            continue;
        ++finite;
        minX = std::min(minX, e.cx), maxX = std::max(maxX, e.cx);
        minY = std::min(minY, e.cy), maxY = std::max(maxY, e.cy);
    }
    if (finite == 0)
        return;
    // About two cells per point at most, whatever the spread.
    const double limit = 2.0 * double(finite) + 64.0;
    const double w = maxX - minX, h = maxY - minY;
    // Aims at one point per cell: 100 points over 1000 x 400 pixels give sqrt(4000), about 63
    // pixels, hence 16 x 7 cells.
    double cell = std::max(kMinCell, std::sqrt(std::max(w * h, 0.0) / double(finite)));
    // w * h can overflow to infinity although both factors are finite.
    if (!std::isfinite(cell))
        cell = std::numeric_limits<double>::max() / 4;
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > limit)
        cell *= 2;
    m_minX = minX, m_minY = minY, m_cell = cell;
    m_nx = int(std::floor(w / cell)) + 1;
    m_ny = int(std::floor(h / cell)) + 1;
    const std::size_t cells = std::size_t(m_nx) * std::size_t(m_ny);
    auto cellOf = [&](double x, double y) {
        const int ix = std::min(m_nx - 1, int((x - m_minX) / m_cell));
        const int iy = std::min(m_ny - 1, int((y - m_minY) / m_cell));
        return std::size_t(iy) * std::size_t(m_nx) + std::size_t(ix);
    };

    // Points: a counting sort keeps data order inside each cell.
    m_pointStart.assign(cells + 1, 0);
    // Counts go one slot up so that the running sum turns them into starts: counts 2, 0, 3 become
    // 0, 2, 2, 5, and cell c owns start[c] up to start[c + 1].
    for (const Entry& e : m_entries)
        if (Finite(e))
            ++m_pointStart[cellOf(e.cx, e.cy) + 1];
    for (std::size_t c = 0; c < cells; ++c)
        m_pointStart[c + 1] += m_pointStart[c];
    m_points.resize(finite);
    {
        // A moving copy of the starts; m_pointStart itself must stay as the queries read it.
        std::vector<std::uint32_t> fill(m_pointStart.begin(), m_pointStart.end() - 1);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (Finite(m_entries[i]))
                m_points[fill[cellOf(m_entries[i].cx, m_entries[i].cy)]++] = std::uint32_t(i);
    }

    // Segments: entered into every cell their bounding box meets, unless
    // that box is large.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs; // cell, first entry
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        const Entry& a = m_entries[i];
        const Entry& b = m_entries[i + 1];
        // Neighbours form a segment only within one line of one stratum with consecutive indexes;
        // an occurrence (line -1) or a point that is not finite breaks the chain.
        if (a.line < 0 || b.line != a.line || b.stratum != a.stratum || b.index != a.index + 1 || !Finite(a)
            || !Finite(b))
            continue;
        int x0, x1, y0, y1;
        if (!cellRange(std::min(a.cx, b.cx), std::max(a.cx, b.cx), true, x0, x1)
            || !cellRange(std::min(a.cy, b.cy), std::max(a.cy, b.cy), false, y0, y1))
            continue;
        // A box of 8 x 8 cells is still entered, one of 9 x 9 goes to the long list.
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > kMaxSegmentCells) {
            m_longSegments.push_back(std::uint32_t(i));
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                pairs.emplace_back(std::uint32_t(std::size_t(y) * std::size_t(m_nx) + std::size_t(x)),
                                   std::uint32_t(i));
    }
    m_segmentStart.assign(cells + 1, 0);
    // The same counting sort as for the points; pairs were made in ascending entry order, and each
    // cell keeps it.
    for (const auto& p : pairs)
        ++m_segmentStart[p.first + 1];
    for (std::size_t c = 0; c < cells; ++c)
        m_segmentStart[c + 1] += m_segmentStart[c];
    m_segments.resize(pairs.size());
    std::vector<std::uint32_t> fill(m_segmentStart.begin(), m_segmentStart.end() - 1);
    for (const auto& p : pairs)
        m_segments[fill[p.first]++] = p.second;
}

int GMLayerHitIndex::Nearest(const QPointF& p, double radius) const
{
    int x0, x1, y0, y1;
    if (!cellRange(p.x() - radius, p.x() + radius, true, x0, x1)
        || !cellRange(p.y() - radius, p.y() + radius, false, y0, y1))
        return -1;
    int best = -1;
    double bestD = radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t c = std::size_t(y) * std::size_t(m_nx) + std::size_t(x);
            for (std::uint32_t k = m_pointStart[c]; k < m_pointStart[c + 1]; ++k) {
                const int i = int(m_points[k]);
                const double d = std::hypot(m_entries[i].cx - p.x(), m_entries[i].cy - p.y());
                // Cells are not visited in entry order, so equal distances are settled by number.
                // The best < 0 case lets in a first hit at exactly the radius.
                if (d < bestD || (d == bestD && (best < 0 || i < best))) {
                    bestD = d;
                    best = i;
                }
            }
        }
    return best;
}

int GMLayerHitIndex::NearestSegment(const QPointF& p, double radius) const
{
    int best = -1;
    double bestD = radius;
    auto consider = [&](int i) {
        const Entry& a = m_entries[i];
        const Entry& b = m_entries[i + 1];
        const double d = SegmentDistance(p, a.cx, a.cy, b.cx, b.cy);
        if (d < bestD || (d == bestD && (best < 0 || i < best))) {
            bestD = d;
            best = i;
        }
    };
    // Long segments stand in no cell, so they are measured even when the click lies off the grid.
    // A short one met in several cells is measured again, which changes nothing.
    for (std::uint32_t i : m_longSegments)
        consider(int(i));
    int x0, x1, y0, y1;
    if (cellRange(p.x() - radius, p.x() + radius, true, x0, x1)
        && cellRange(p.y() - radius, p.y() + radius, false, y0, y1))
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const std::size_t c = std::size_t(y) * std::size_t(m_nx) + std::size_t(x);
                for (std::uint32_t k = m_segmentStart[c]; k < m_segmentStart[c + 1]; ++k)
                    consider(int(m_segments[k]));
            }
    return best;
}

void GMLayerHitIndex::Candidates(const QRectF& r, std::vector<int>& out) const
{
    out.clear();
    int x0, x1, y0, y1;
    if (!cellRange(r.left(), r.right(), true, x0, x1) || !cellRange(r.top(), r.bottom(), false, y0, y1))
        return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t c = std::size_t(y) * std::size_t(m_nx) + std::size_t(x);
            for (std::uint32_t k = m_pointStart[c]; k < m_pointStart[c + 1]; ++k)
                out.push_back(int(m_points[k]));
        }
    // A point lies in one cell, so there are no duplicates, but cell order is not entry order.
    std::sort(out.begin(), out.end());
}

} // namespace zr::strata
