/*
 * Turns a hole's top and bottom depths into a run of points and directions along its trace. Two
 * segment searches find where the ends fall, interpolation or clamping makes the end points, and
 * the trace points between them are copied. The placement class works out its ID index and
 * depth-order flags once, in its constructor, and its const methods only read them, so the row
 * walk can share one object between threads. The remaining helpers measure depth, build ring
 * frames and split ranges of work.
 */
#include "scene3d/drillholes/DrillIntervalPlacement.h"

#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillTubeGeometry.h"
#include "map/model/ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

D3Point PlacementStep(const TracePoint& to, const TracePoint& from) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

// Divides by the segment's depth difference, so p and q must differ in depth; both segment
// searches ensure that through their strict comparison. Depth 15 between points at 10 and 20 gives
// t = 0.5.
TracePoint PlacementPointAt(const TracePoint& p, const TracePoint& q, double depth)
{
    const double t = (depth - p.depth) / (q.depth - p.depth);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z), depth};
}

bool PlacementDepthsAscending(const DrillHoleTrace& trace)
{
    const auto& p = trace.Points;
    // Equal neighbours pass. The negated test also fails on a NaN depth, which sends such a trace
    // to the linear scans instead of the bisection.
    for (size_t i = 1; i < p.size(); ++i)
        if (!(p[i - 1].depth <= p[i].depth))
            return false;
    return true;
}

// The first k in 0 .. n-2 with d[k] <= top < d[k+1]; -1 when none. On
// ascending depths only one k can hold, found by bisection.
int PlacementTopSegment(const std::vector<TracePoint>& p, bool ascending, double top)
{
    const int n = int(p.size());
    if (ascending) {
        // Finds the first point deeper than top; the segment starts one before it. With depths 0,
        // 10, 10, 20 and top 10, j is 3 and the answer 2, so the segment of no length is passed
        // over.
        const auto it = std::upper_bound(p.begin(), p.end(), top,
                                         [](double v, const TracePoint& q) { return v < q.depth; });
        const int j = int(it - p.begin());
        return j >= 1 && j <= n - 1 ? j - 1 : -1;
    }
    for (int k = 0; k + 1 < n; ++k)
        if (p[size_t(k)].depth <= top && top < p[size_t(k) + 1].depth)
            return k;
    return -1;
}

// The first m in 0 .. n-2 with d[m] < bottom <= d[m+1]; -1 when none.
int PlacementBottomSegment(const std::vector<TracePoint>& p, bool ascending, double bottom)
{
    const int n = int(p.size());
    if (ascending) {
        // Finds the first point not shallower than bottom. With depths 0, 10, 10, 20 and bottom
        // 10, j is 1 and the answer 0: an end on a trace point belongs to the segment above it.
        const auto it = std::lower_bound(p.begin(), p.end(), bottom,
                                         [](const TracePoint& q, double v) { return q.depth < v; });
        const int j = int(it - p.begin());
        return j >= 1 && j <= n - 1 ? j - 1 : -1;
    }
    for (int m = 0; m + 1 < n; ++m)
        if (p[size_t(m)].depth < bottom && bottom <= p[size_t(m) + 1].depth)
            return m;
    return -1;
}

// `ascending` must be true only for depths that never fall, since the bisection relies on it.
// `out` is emptied first, so a failure leaves no points of an earlier interval, while its capacity
// serves the next one.
bool PlaceOnTrace(const DrillHoleTrace& trace, bool ascending, double top, double bottom, PlacedInterval& out)
{
    out.Points.clear();
    out.Directions.clear();
    const std::vector<TracePoint>& p = trace.Points;
    const int n = int(p.size());
    if (n < 2)
        return false; // no segment to place on
    if (top > bottom)
        std::swap(top, bottom);

    TracePoint topPoint, bottomPoint;
    D3Point topDirection, bottomDirection;
    int e = 0;
    if (const int k = PlacementTopSegment(p, ascending, top); k >= 0) {
        topPoint = PlacementPointAt(p[size_t(k)], p[size_t(k) + 1], top);
        topDirection = PlacementStep(p[size_t(k) + 1], p[size_t(k)]);
        e = k;
    } else if (top < p[0].depth) {
        // Clamped to the collar: the first segment's direction, down the
        // hole like every other, so the first ring is not mirrored.
        topPoint = p[0];
        topDirection = PlacementStep(p[1], p[0]);
        e = 0;
    } else {
        return false;
    }
    int f = 0;
    if (const int m = PlacementBottomSegment(p, ascending, bottom); m >= 0) {
        bottomPoint = PlacementPointAt(p[size_t(m)], p[size_t(m) + 1], bottom);
        bottomDirection = PlacementStep(p[size_t(m) + 1], p[size_t(m)]);
        f = m;
    } else if (bottom > p[size_t(n) - 1].depth) {
        bottomPoint = p[size_t(n) - 1];
        bottomDirection = PlacementStep(p[size_t(n) - 1], p[size_t(n) - 2]);
        // The last segment's index, so the copy below stops at the point before the last and the
        // end point is not added twice.
        f = n - 2;
    } else {
        return false;
    }

    // f can be less than e: with depths 0, 10, 20 and top = bottom = 10, e is 1 and f is 0. The
    // test keeps the unsigned count from wrapping; two end points at depth 10 result.
    const size_t inner = f > e ? size_t(f - e) : 0;
    out.Points.reserve(inner + 2);
    out.Directions.reserve(inner + 2);
    out.Points.push_back(topPoint);
    out.Directions.push_back(topDirection);
    // Depths 0, 10, 20, 30 with top 5 and bottom 25 give e = 0 and f = 2, hence points at 5, 10,
    // 20 and 25. An inner point takes the direction of the segment that arrives at it.
    for (int j = e + 1; j <= f; ++j) {
        out.Points.push_back(p[size_t(j)]);
        out.Directions.push_back(PlacementStep(p[size_t(j)], p[size_t(j) - 1]));
    }
    out.Points.push_back(bottomPoint);
    out.Directions.push_back(bottomDirection);
    return true;
}

} // namespace

// Checks the whole trace's depth order on every call; for many intervals the class below keeps
// that answer.
bool PlaceIntervalOnTrace(const DrillHoleTrace& trace, double top, double bottom, PlacedInterval& out)
{
    return PlaceOnTrace(trace, PlacementDepthsAscending(trace), top, bottom, out);
}

// The flags run parallel to the caller's list, which is held by reference: adding, reordering or
// editing traces afterwards would leave index and flags out of step.
DrillIntervalPlacement::DrillIntervalPlacement(const std::vector<DrillHoleTrace>& traces)
    : m_traces(traces), m_index(std::make_unique<DrillHoleTraceIndex>(traces))
{
    m_ascending.reserve(traces.size());
    for (const DrillHoleTrace& trace : traces)
        m_ascending.push_back(PlacementDepthsAscending(trace) ? 1 : 0);
}

DrillIntervalPlacement::~DrillIntervalPlacement() = default;

bool DrillIntervalPlacement::Place(const QString& holeId, double top, double bottom, PlacedInterval& out) const
{
    return PlaceOn(TraceOf(holeId), top, bottom, out);
}

int DrillIntervalPlacement::TraceOf(const QString& holeId) const
{
    const int index = m_index->Find(holeId);
    return index >= 0 && size_t(index) < m_traces.size() ? index : -1;
}

bool DrillIntervalPlacement::PlaceOn(int trace, double top, double bottom, PlacedInterval& out) const
{
    // Takes the -1 of TraceOf as it comes, so callers may chain the two without a test of their
    // own.
    if (trace < 0 || size_t(trace) >= m_traces.size()) {
        out.Points.clear();
        out.Directions.clear();
        return false;
    }
    return PlaceOnTrace(m_traces[size_t(trace)], m_ascending[size_t(trace)] != 0, top, bottom, out);
}

void ForPlacedIntervals(const DrillIntervalPlacement& placement, const std::vector<DrillIntervalRow>& rows,
                        const std::function<void(std::size_t row, PlacedInterval& placed)>& use,
                        const std::function<bool(std::size_t row)>& wanted)
{
    constexpr std::size_t kRowsPerChunk = 4096;
    zr::model::ForEachChunk(rows.size(), kRowsPerChunk, 2 * kRowsPerChunk,
                            [&](std::size_t, std::size_t begin, std::size_t end) {
        // Buffer and remembered trace belong to one chunk, so threads share neither. `use` may
        // move the vectors out, because the next placement clears them anyway.
        PlacedInterval placed;
        const QString* lastId = nullptr;
        int trace = -1;
        for (std::size_t r = begin; r < end; ++r) {
            if (wanted && !wanted(r))
                continue;
            const DrillIntervalRow& row = rows[r];
            // This comparison heeds case though the lookup does not; a change of case within a
            // hole merely costs another lookup. The pointer refers into `rows`, which must stay
            // unchanged during the walk.
            if (!lastId || row.id != *lastId) {
                trace = placement.TraceOf(row.id);
                lastId = &row.id;
            }
            if (placement.PlaceOn(trace, row.from, row.to, placed))
                use(r, placed);
        }
    });
}

double DeepestTraceDepth(const std::vector<DrillHoleTrace>& traces)
{
    double deepest = 0;
    bool any = false;
    for (const DrillHoleTrace& trace : traces) {
        if (trace.Points.empty())
            continue;
        const double d = trace.Points.back().depth;
        // The flag lets the first trace with points set the value even when its depth is negative;
        // starting from 0 alone would hide it.
        if (!any || d > deepest)
            deepest = d;
        any = true;
    }
    return deepest;
}

void IntervalRingFrame(const D3Point& d, D3Point& a, D3Point& b)
{
    const TubeFrame frame = MakeTubeFrame(d);
    a = frame.u;
    b = frame.v;
}

D3Point NormalizedDirection(const D3Point& d)
{
    D3Point n = d;
    n.Normalize();
    return n;
}

namespace {

// One range per thread the chunk walk may use; an exception in any range
// (memory running out) reaches the caller once every thread has stopped.
std::size_t RangeGrain(std::size_t n)
{
    const std::size_t threads = std::size_t(std::max(1, zr::model::ParallelChunkThreads()));
    // Rounds up so that the ranges do not outnumber the threads: 10 items on 4 threads give ranges
    // of 3, 3, 3 and 1. The outer maximum keeps the grain at 1 for n = 0.
    return std::max<std::size_t>(1, (n + threads - 1) / threads);
}

} // namespace

void ForIntervalRanges(std::size_t n, const std::function<void(std::size_t, std::size_t)>& fn)
{
    zr::model::ForEachChunk(n, RangeGrain(n), 4096,
                            [&fn](std::size_t, std::size_t begin, std::size_t end) { fn(begin, end); });
}

// Overwrites the first byte of each page with zero, so it must run before the memory holds values,
// as ResizeFresh does between reserving and resizing.
void TouchPagesInParallel(void* data, std::size_t bytes)
{
    constexpr std::size_t kPage = 4096;
    // Rounds up to cover a partial last page: 4097 bytes make 2 pages, and the last write, at
    // offset 4096, is still inside the block.
    const std::size_t pages = (bytes + kPage - 1) / kPage;
    // Volatile keeps the compiler from dropping writes whose values nobody reads.
    auto* base = static_cast<volatile char*>(data);
    zr::model::ForEachChunk(pages, RangeGrain(pages), 2, [base](std::size_t, std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p)
            base[p * kPage] = 0;
    });
}

} // namespace zr::scene3d::drillholes
