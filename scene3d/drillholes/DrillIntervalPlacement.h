#pragma once
// Where a logged interval (hole, top depth, bottom depth) lies on its
// desurveyed trace, shared by the lithology and the assay layer: its top,
// every trace point strictly inside it and its bottom, each with the
// direction of the hole there. Also the ring frame both layers build their
// tubes around.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace zr::scene3d::drillholes {

class DrillHoleTraceIndex;

// One interval placed on a trace: as many directions as points.
struct PlacedInterval {
    std::vector<TracePoint> Points;
    std::vector<D3Point> Directions;
};

// Places an interval on one trace. top > bottom are exchanged first.
// - The top interpolates in the first segment k with d[k] <= top < d[k+1]
//   (direction P[k+1] - P[k]); a top above the first point starts at that
//   point with the direction of the first segment, P1 - P0, so that every
//   direction of an interval points down the hole.
// - The bottom interpolates in the first segment m with d[m] < bottom <=
//   d[m+1] (direction P[m+1] - P[m]); a bottom below the last point ends at
//   it with the direction of the last segment.
// - Between them every trace point P[j], j = e+1 .. f, with P[j] - P[j-1].
// False (nothing placed) when the interval lies wholly at or below the last
// point or at or above the first, and for a trace of fewer than two points
// (it has no segment). `out` is replaced.
bool PlaceIntervalOnTrace(const DrillHoleTrace& trace, double top, double bottom, PlacedInterval& out);

// Places intervals on a list of traces found by hole ID (stripped, ignoring
// case: the first trace of an ID wins). The traces must outlive it.
class DrillIntervalPlacement {
public:
    explicit DrillIntervalPlacement(const std::vector<DrillHoleTrace>& traces);
    ~DrillIntervalPlacement();
    DrillIntervalPlacement(const DrillIntervalPlacement&) = delete;
    DrillIntervalPlacement& operator=(const DrillIntervalPlacement&) = delete;

    // False when no trace has the ID or the interval cannot be placed on it.
    bool Place(const QString& holeId, double top, double bottom, PlacedInterval& out) const;
    // The two halves of Place: the index of the trace of an ID (-1: none),
    // and the placement on that trace. Tables hold a hole's intervals on
    // consecutive rows, so callers look the trace up once per run of an ID.
    int TraceOf(const QString& holeId) const;
    bool PlaceOn(int trace, double top, double bottom, PlacedInterval& out) const;

private:
    const std::vector<DrillHoleTrace>& m_traces;
    std::unique_ptr<DrillHoleTraceIndex> m_index;
    std::vector<unsigned char> m_ascending; // per trace: depths never fall
};

// Places rows of an interval table: use(r, placed) for each row r that
// wants a place (wanted(r), all rows without it) and found one, called on
// several threads for a long table, each row once. A hole's trace is looked
// up once per run of rows with the same ID.
void ForPlacedIntervals(const DrillIntervalPlacement& placement, const std::vector<DrillIntervalRow>& rows,
                        const std::function<void(std::size_t row, PlacedInterval& placed)>& use,
                        const std::function<bool(std::size_t row)>& wanted = {});

// The largest depth of the last point of any trace; 0 without traces
// (traces without points are passed over).
double DeepestTraceDepth(const std::vector<DrillHoleTrace>& traces);

// The frame of the rings around a direction d: a = d x (1, 0, 0), or
// d x (0, 1, 0) when that is exactly zero; b = d x a (a before it is
// normalised); a and b are then each divided by their length when it
// exceeds 1e-4.
void IntervalRingFrame(const D3Point& d, D3Point& a, D3Point& b);

// d divided by its length when that exceeds 1e-4, else d itself.
D3Point NormalizedDirection(const D3Point& d);

// Building the tubes of many intervals: fn(begin, end) over [0, n) split
// among a few threads (a small n runs on this thread alone). fn must only
// write what belongs to its own range.
void ForIntervalRanges(std::size_t n, const std::function<void(std::size_t, std::size_t)>& fn);

// Touches every page of [data, data + bytes) from several threads. Fresh
// memory costs a page fault per 4 KiB on first touch; a mesh of a million
// intervals is gigabytes, which one thread would fault in for seconds.
void TouchPagesInParallel(void* data, std::size_t bytes);

// Makes `v` hold n value-initialised elements in fresh memory whose pages
// were first touched by several threads.
template <class T>
void ResizeFresh(std::vector<T>& v, std::size_t n)
{
    std::vector<T>().swap(v);
    v.reserve(n);
    if (n * sizeof(T) >= (std::size_t(16) << 20))
        TouchPagesInParallel(static_cast<void*>(v.data()), n * sizeof(T));
    v.resize(n);
}

} // namespace zr::scene3d::drillholes
