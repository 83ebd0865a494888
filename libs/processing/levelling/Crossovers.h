#pragma once
// Crossovers of survey tracks: where a line crosses a tie line, the values
// both tracks read there and their difference, the raw material of
// levelling.
//
// A track is a run of samples (x, y, value and optionally time). A null
// (kNullValue or non-finite) in x, y or value breaks the track: segments
// join only neighbouring valid samples. Segments are binned into a uniform
// grid of cells a few mean segment lengths wide; two segments sharing cells
// are tested once, in the first cell (row by row, then column) both cover.
// Parallel segments, overlapping ones included, give no crossing. A
// crossing exactly on a shared vertex is counted once: a segment owns its
// start, and only the last segment of a run owns its end.
//
// Values, distances, times and sample positions at the crossing are linear
// along each segment, that is linear in distance along the track.
#include "libs/processing/ProcessingFeedback.h"

#include <QString>

#include <cstddef>
#include <span>
#include <vector>

namespace zr::proc {

// One survey track. `id` names it in the results (unique); `tie` marks a
// tie line. `time` may be empty (no times); otherwise it has the size of
// the other columns and a null time only gives a null time at a crossing.
struct LevelTrack {
    int id = 0;
    bool tie = false;
    std::span<const double> x;
    std::span<const double> y;
    std::span<const double> value;
    std::span<const double> time;
};

struct CrossoverOptions {
    // Lines against ties only (the default), or every pair of different
    // tracks.
    bool allPairs = false;
    // x longitude, y latitude in degrees: distances along the tracks are
    // geodesic on WGS84; crossings are found in the longitude-latitude plane
    // (exact enough for segments of survey sample spacing).
    bool geographic = false;
    // The grid's cell size; 0 takes three mean segment lengths (coarser when
    // the area would need many more cells than there are segments). Cells
    // start at the lower left corner of the segments' extent.
    double cellSize = 0;
    // More crossings than this is refused (tracks drawn over each other, or
    // wrong positions), so that a damaged input cannot exhaust the memory.
    std::size_t maxCrossings = 20'000'000;
    // Worker threads; 0 picks by the input's size. Results do not depend on it.
    int threads = 0;
};

// One crossing. The "line" is the line of a line-tie pair; for a pair of the
// same kind (allPairs) it is the track given first. Sample positions are
// fractional indices into the track's columns (3.25: a quarter of the way
// from sample 3 to sample 4).
struct Crossover {
    double x = 0;
    double y = 0;
    int line = 0;
    int tie = 0;
    double lineValue = 0;
    double tieValue = 0;
    // lineValue - tieValue.
    double difference = 0;
    double lineDistance = 0;
    double tieDistance = 0;
    double lineIndex = 0;
    double tieIndex = 0;
    // Times at the crossing; kNullValue without times.
    double lineTime = 0;
    double tieTime = 0;
};

// The order of FindCrossovers' results: by line id, then distance along the
// line, then tie id and distance along the tie.
bool CrossoverBefore(const Crossover& a, const Crossover& b);

// Every crossing between the tracks, sorted by CrossoverBefore. False with
// `error` set (and `out` emptied) when a track's columns differ in size, two
// tracks share an id, positions lie too far apart for arithmetic, there are
// more than `maxCrossings` crossings, or the work was cancelled. Tracks with
// fewer than two valid samples simply have no crossings.
bool FindCrossovers(std::span<const LevelTrack> tracks, const CrossoverOptions& options, std::vector<Crossover>& out,
                    QString* error = nullptr, const ProcessingFeedback* feedback = nullptr);

} // namespace zr::proc
