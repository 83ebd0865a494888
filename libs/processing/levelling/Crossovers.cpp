/*
 * Finds where survey tracks cross by cutting them into segments, binning these into a uniform grid
 * and testing only pairs that share a cell. FindCrossovers checks the columns, builds the segments
 * run by run, and has XoBuildGrid set the segments' cell ranges and the per-cell lists. The cells
 * are then split into chunks for threads that only read segments and grid and append to a result
 * list per chunk; atomic flags carry a stop between them. Once the threads are joined, the lists
 * are merged and sorted.
 */
#include "libs/processing/levelling/Crossovers.h"

#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace zr::proc {

namespace {

struct XoSegment {
    // Position in the `tracks` span, not the track's id.
    std::uint32_t track;
    std::uint32_t first; // sample index of the start; the end is first + 1
    bool last;           // the last segment of its run owns its end vertex
    double x0, y0, x1, y1;
    // The cells of the segment's bounding rectangle, which can include cells the segment itself
    // misses. Zero until XoBuildGrid sets them.
    std::int32_t cx0, cy0, cx1, cy1; // covered cells (inclusive)
};

struct XoGrid {
    double minX = 0, minY = 0, cell = 1;
    std::int64_t nx = 1, ny = 1;
    // Has nx * ny + 1 elements, so the last cell also has an end. Cell c is row * nx + column.
    std::vector<std::uint64_t> start; // CSR: cell c holds entries [start[c], start[c + 1])
    // Indices into the segment vector, ascending within a cell; the search relies on that order to
    // find each track's run.
    std::vector<std::uint32_t> entries;

    // With minX 100 and cell 5, x = 112 gives floor(2.4) = column 2. The clamp comes before the
    // cast, so a value off the grid lands in an edge column instead of overflowing the integer.
    std::int32_t Col(double x) const
    {
        const double c = std::floor((x - minX) / cell);
        return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(nx - 1)));
    }
    std::int32_t Row(double y) const
    {
        const double c = std::floor((y - minY) / cell);
        return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(ny - 1)));
    }
};

// Returns false in every case, so that a caller can set the message and leave in one statement; a
// null `error` drops the message.
bool XoFail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Time is left out on purpose of the run logic: a null time does not break a track.
bool XoValidSample(const LevelTrack& t, std::size_t i)
{
    return !IsNullValue(t.x[i]) && !IsNullValue(t.y[i]) && !IsNullValue(t.value[i]);
}

// Sizes the grid so that it has at most a few cells per segment and the
// segments' cell lists stay within a few entries per segment, then fills it.
void XoBuildGrid(std::vector<XoSegment>& segs, double cellSize, XoGrid& grid)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    double length = 0;
    for (const XoSegment& s : segs) {
        minX = std::min({minX, s.x0, s.x1});
        maxX = std::max({maxX, s.x0, s.x1});
        minY = std::min({minY, s.y0, s.y1});
        maxY = std::max({maxY, s.y0, s.y1});
        length += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    }
    // At least one segment is needed, as n divides the total length below; FindCrossovers returns
    // earlier with fewer than two.
    const double n = static_cast<double>(segs.size());
    const double width = std::max(maxX - minX, 0.0), height = std::max(maxY - minY, 0.0);
    double cell = cellSize > 0 && std::isfinite(cellSize) ? cellSize : 3.0 * length / n;
    // No more than about four cells per segment, whatever the spread.
    const double maxCells = std::max(4.0 * n, 1024.0);
    if (!(cell > 0) || (width / cell + 1) * (height / cell + 1) > maxCells)
        cell = std::max({std::sqrt(width * height / maxCells), (width + height) / maxCells, 1e-300});
    // Cells are counted from the lower left corner, so Col and Row need these before the loop
    // below calls them.
    grid.minX = minX;
    grid.minY = minY;
    // Bounds the total length of the cell lists: 16 entries per segment plus 1,048,576, so small
    // inputs are hardly restricted.
    const std::uint64_t entryCap = 16 * static_cast<std::uint64_t>(segs.size()) + (1u << 20);
    // Tries a cell size and doubles it until both the cell count and the number of entries fit.
    // Every try recomputes the segments' cell ranges, so those left at the break belong to the
    // final grid.
    for (;;) {
        grid.cell = cell;
        // The cap at 1e9 keeps the casts in range and column numbers within 32 bits; a grid that
        // large then fails the test below and is coarsened.
        grid.nx = static_cast<std::int64_t>(std::min(width / cell, 1e9)) + 1;
        grid.ny = static_cast<std::int64_t>(std::min(height / cell, 1e9)) + 1;
        std::uint64_t total = 0;
        bool fits = static_cast<double>(grid.nx) * static_cast<double>(grid.ny) <= 2 * maxCells;
        for (std::size_t k = 0; fits && k < segs.size(); ++k) {
            XoSegment& s = segs[k];
            s.cx0 = grid.Col(std::min(s.x0, s.x1));
            s.cx1 = grid.Col(std::max(s.x0, s.x1));
            s.cy0 = grid.Row(std::min(s.y0, s.y1));
            s.cy1 = grid.Row(std::max(s.y0, s.y1));
            // Only counts the entries, so a cell size that is too fine is rejected before memory
            // is taken for its lists.
            total += static_cast<std::uint64_t>(s.cx1 - s.cx0 + 1) * static_cast<std::uint64_t>(s.cy1 - s.cy0 + 1);
            fits = total <= entryCap;
        }
        if (fits)
            break;
        // A few long segments across the area: coarser cells bound the lists.
        cell *= 2.0;
    }
    const std::size_t cells = static_cast<std::size_t>(grid.nx * grid.ny);
    // Counts go one place to the right, so that the running sum turns them into starts: cells with
    // 2, 0 and 3 entries give 0, 2, 2, 5.
    grid.start.assign(cells + 1, 0);
    for (const XoSegment& s : segs)
        for (std::int64_t r = s.cy0; r <= s.cy1; ++r)
            for (std::int64_t c = s.cx0; c <= s.cx1; ++c)
                ++grid.start[static_cast<std::size_t>(r * grid.nx + c) + 1];
    for (std::size_t c = 0; c < cells; ++c)
        grid.start[c + 1] += grid.start[c];
    grid.entries.resize(grid.start[cells]);
    // The next free place of each cell, kept apart because `start` must stay unchanged for the
    // search.
    std::vector<std::uint64_t> fill(grid.start.begin(), grid.start.end() - 1);
    // Going through the segments in order leaves each cell's list ascending, with the segments of
    // one track next to each other.
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const XoSegment& s = segs[k];
        for (std::int64_t r = s.cy0; r <= s.cy1; ++r)
            for (std::int64_t c = s.cx0; c <= s.cx1; ++c)
                grid.entries[fill[static_cast<std::size_t>(r * grid.nx + c)]++] = static_cast<std::uint32_t>(k);
    }
}

// Distance along one track at each of its samples. Stays empty for a track with fewer than two
// samples, which has no segments to look it up.
struct XoTrackData {
    std::vector<double> distance;
};

// Intersection parameters of a and b (t along a, u along b), each in [0, 1)
// or [0, 1] for the last segment of a run. False for parallel segments.
bool XoIntersect(const XoSegment& a, const XoSegment& b, double& t, double& u)
{
    const double rx = a.x1 - a.x0, ry = a.y1 - a.y0;
    const double sx = b.x1 - b.x0, sy = b.y1 - b.y0;
    // Cross product of the two directions, zero when they are parallel. For a from (0,0) to (2,0)
    // and b from (1,-1) to (1,1) it is 4, tn and un are both 2, and t = u = 0.5.
    double denom = rx * sy - ry * sx;
    if (denom == 0 || !std::isfinite(denom))
        return false;
    const double qx = b.x0 - a.x0, qy = b.y0 - a.y0;
    double tn = qx * sy - qy * sx;
    double un = qx * ry - qy * rx;
    // With a positive denominator the range tests below can compare numerators directly, before
    // any division rounds them.
    if (denom < 0) {
        denom = -denom;
        tn = -tn;
        un = -un;
    }
    if (!std::isfinite(tn) || !std::isfinite(un))
        return false;
    // tn == denom is the end vertex of a. Unless a is the last of its run, the next segment
    // reports that point as its own start, so taking it here would count the crossing twice.
    if (tn < 0 || tn > denom || (tn == denom && !a.last))
        return false;
    if (un < 0 || un > denom || (un == denom && !b.last))
        return false;
    t = tn / denom;
    u = un / denom;
    return true;
}

// Needs i + 1 to be a valid index. A null at either end gives null, even at f = 0.
double XoLerp(std::span<const double> v, std::size_t i, double f)
{
    const double a = v[i], b = v[i + 1];
    if (IsNullValue(a) || IsNullValue(b))
        return kNullValue;
    return f == 0 ? a : a + f * (b - a);
}

} // namespace

// The fractional indices come last and separate crossings whose ids and distances are all equal,
// so the sorted order does not depend on the order in which they were found.
bool CrossoverBefore(const Crossover& a, const Crossover& b)
{
    return std::tie(a.line, a.lineDistance, a.tie, a.tieDistance, a.lineIndex, a.tieIndex)
        < std::tie(b.line, b.lineDistance, b.tie, b.tieDistance, b.lineIndex, b.tieIndex);
}

bool FindCrossovers(std::span<const LevelTrack> tracks, const CrossoverOptions& options, std::vector<Crossover>& out,
                    QString* error, const ProcessingFeedback* feedback)
{
    out.clear();
    std::unordered_set<int> ids;
    std::size_t samples = 0;
    for (const LevelTrack& t : tracks) {
        const std::size_t n = t.x.size();
        if (t.y.size() != n || t.value.size() != n || (!t.time.empty() && t.time.size() != n))
            return XoFail(error, QStringLiteral("Track %1: its columns differ in length.").arg(t.id));
        // Results name tracks by id alone, so a shared id would make two tracks indistinguishable
        // there.
        if (!ids.insert(t.id).second)
            return XoFail(error, QStringLiteral("Two tracks share the id %1.").arg(t.id));
        samples += n;
    }
    // Sample, track and segment numbers are stored in 32 bits. A track of n samples gives at most
    // n - 1 segments, so this bounds the segments too.
    if (tracks.size() >= std::numeric_limits<std::uint32_t>::max()
        || samples >= std::numeric_limits<std::uint32_t>::max())
        return XoFail(error, QStringLiteral("Too many samples for one crossover search."));

    // Segments between neighbouring valid samples; a null ends a run.
    std::vector<XoSegment> segs;
    std::vector<XoTrackData> data(tracks.size());
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const LevelTrack& t = tracks[k];
        const std::size_t n = t.x.size();
        if (n < 2)
            continue;
        data[k].distance = DistanceAlongLine(t.x, t.y, options.geographic);
        // Index of the run's first segment; comparing it with the size tells whether the run has
        // produced any segment, so `last` is never set on an earlier run's segment. Samples 0 to 2
        // valid, 3 null, 4 and 5 valid give segments 0, 1 and 4, with 1 and 4 marked last.
        std::size_t runStart = segs.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (!XoValidSample(t, i))
                continue;
            if (!XoValidSample(t, i + 1)) {
                if (segs.size() > runStart)
                    segs.back().last = true;
                runStart = segs.size();
                continue;
            }
            XoSegment s{};
            s.track = static_cast<std::uint32_t>(k);
            s.first = static_cast<std::uint32_t>(i);
            s.x0 = t.x[i];
            s.y0 = t.y[i];
            s.x1 = t.x[i + 1];
            s.y1 = t.y[i + 1];
            // A repeated position has no direction; its neighbours carry the run.
            if (s.x0 == s.x1 && s.y0 == s.y1)
                continue;
            segs.push_back(s);
        }
        if (segs.size() > runStart)
            segs.back().last = true;
    }
    if (feedback)
        feedback->Progress(0.1);
    // Nothing can cross: success with an empty `out`.
    if (segs.size() < 2)
        return true;
    {
        double minX = segs[0].x0, maxX = minX, minY = segs[0].y0, maxY = minY;
        for (const XoSegment& s : segs) {
            minX = std::min({minX, s.x0, s.x1});
            maxX = std::max({maxX, s.x0, s.x1});
            minY = std::min({minY, s.y0, s.y1});
            maxY = std::max({maxY, s.y0, s.y1});
        }
        // Coordinates can each be finite while their difference overflows; the grid's size is
        // computed from these differences.
        if (!std::isfinite(maxX - minX) || !std::isfinite(maxY - minY))
            return XoFail(error, QStringLiteral("The tracks' positions lie too far apart to be compared."));
    }

    XoGrid grid;
    XoBuildGrid(segs, options.cellSize, grid);
    if (feedback && feedback->Cancelled())
        return XoFail(error, QStringLiteral("Cancelled."));
    if (feedback)
        feedback->Progress(0.3);

    const std::size_t cells = static_cast<std::size_t>(grid.nx * grid.ny);
    // A track is never compared with itself, so its own loops give no crossing, even with
    // `allPairs`.
    const auto wantsPair = [&](const XoSegment& a, const XoSegment& b) {
        if (a.track == b.track)
            return false;
        return options.allPairs || tracks[a.track].tie != tracks[b.track].tie;
    };
    std::atomic<bool> stopped{false};
    std::atomic<bool> tooMany{false};
    std::atomic<bool> outOfMemory{false};
    // Shared by the chunks, so that the limit holds for the whole search and not per chunk.
    std::atomic<std::size_t> foundCount{0};
    // `reports`: the chunk runs on the calling thread, which alone may call
    // the feedback's progress (the caller's cancel often changes only there).
    const auto search = [&](std::size_t cellBegin, std::size_t cellEnd, std::vector<Crossover>& found, bool reports) {
        // Some 64 looks at the feedback per chunk, a few thousand cells apart at most.
        const std::size_t stride = std::clamp<std::size_t>((cellEnd - cellBegin) / 64, 256, 4096);
        for (std::size_t c = cellBegin; c < cellEnd; ++c) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            if ((c - cellBegin) % stride == 0 && feedback) {
                if (reports && c > cellBegin)
                    feedback->Progress(0.3 + 0.6 * static_cast<double>(c - cellBegin)
                                                 / static_cast<double>(cellEnd - cellBegin));
                if (feedback->Cancelled()) {
                    stopped = true;
                    return;
                }
            }
            // Undoes row * nx + column: with nx = 10, cell 23 is row 2, column 3.
            const std::int64_t row = static_cast<std::int64_t>(c) / grid.nx;
            const std::int64_t col = static_cast<std::int64_t>(c) % grid.nx;
            const std::uint64_t b0 = grid.start[c], b1 = grid.start[c + 1];
            // A cell lists its segments in input order, so each track's
            // segments form one run; pairs within a run are never wanted,
            // and a standstill's thousands of short segments in one cell
            // must not cost their square.
            std::uint64_t runEnd = b0;
            for (std::uint64_t i = b0; i < b1; ++i) {
                const XoSegment& sa = segs[grid.entries[i]];
                // Finds the end of the current track's run once and keeps it for the run's other
                // segments. For a cell listing tracks A A A B B, each A starts its partners at the
                // first B: 6 pairs instead of 10.
                if (i >= runEnd) {
                    runEnd = i + 1;
                    while (runEnd < b1 && segs[grid.entries[runEnd]].track == sa.track)
                        ++runEnd;
                }
                for (std::uint64_t j = runEnd; j < b1; ++j) {
                    const XoSegment& sb = segs[grid.entries[j]];
                    if (!wantsPair(sa, sb))
                        continue;
                    // Only in the first cell both cover is the pair tested.
                    if (std::max(sa.cx0, sb.cx0) != col || std::max(sa.cy0, sb.cy0) != row)
                        continue;
                    if (sa.cx1 < sb.cx0 || sb.cx1 < sa.cx0 || sa.cy1 < sb.cy0 || sb.cy1 < sa.cy0)
                        continue;
                    double t = 0, u = 0;
                    if (!XoIntersect(sa, sb, t, u))
                        continue;
                    // The line of the pair first: a line before a tie, else input order.
                    const bool swap = tracks[sa.track].tie != tracks[sb.track].tie ? tracks[sa.track].tie
                                                                                   : sa.track > sb.track;
                    // From here l is the line's segment and m the tie's, and fl and fm are swapped
                    // along with them; mixing them up would read values at the wrong place.
                    const XoSegment& l = swap ? sb : sa;
                    const XoSegment& m = swap ? sa : sb;
                    const double fl = swap ? u : t, fm = swap ? t : u;
                    const LevelTrack& lt = tracks[l.track];
                    const LevelTrack& mt = tracks[m.track];
                    Crossover x;
                    // The position is taken from the line's segment alone.
                    x.x = l.x0 + fl * (l.x1 - l.x0);
                    x.y = l.y0 + fl * (l.y1 - l.y0);
                    x.line = lt.id;
                    x.tie = mt.id;
                    x.lineValue = XoLerp(lt.value, l.first, fl);
                    x.tieValue = XoLerp(mt.value, m.first, fm);
                    x.difference = x.lineValue - x.tieValue;
                    x.lineDistance = XoLerp(data[l.track].distance, l.first, fl);
                    x.tieDistance = XoLerp(data[m.track].distance, m.first, fm);
                    x.lineIndex = static_cast<double>(l.first) + fl;
                    x.tieIndex = static_cast<double>(m.first) + fm;
                    // An empty time column must not reach XoLerp, which would read past its end.
                    x.lineTime = lt.time.empty() ? kNullValue : XoLerp(lt.time, l.first, fl);
                    x.tieTime = mt.time.empty() ? kNullValue : XoLerp(mt.time, m.first, fm);
                    // fetch_add gives the count before this crossing, so exactly maxCrossings are
                    // accepted: with a limit of 2 the third sees 2 and stops the search.
                    if (foundCount.fetch_add(1, std::memory_order_relaxed) >= options.maxCrossings) {
                        tooMany = true;
                        stopped = true;
                        return;
                    }
                    found.push_back(x);
                }
            }
        }
    };
    // An exception must not leave a thread (that ends the program): the
    // chunk stops the others and the failure is told after the join.
    std::exception_ptr failure;
    // Several chunks can fail at once; the lock lets the first exception be kept and the others
    // dropped.
    std::mutex failureMutex;
    const auto work = [&](std::size_t cellBegin, std::size_t cellEnd, std::vector<Crossover>& found, bool reports) {
        try {
            search(cellBegin, cellEnd, found, reports);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            stopped = true;
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            stopped = true;
        }
    };

    // hardware_concurrency may return 0 when the number is unknown; the lower clamp turns that
    // into one thread.
    std::size_t threads = options.threads > 0 ? static_cast<std::size_t>(options.threads)
                          : segs.size() >= 200000
                              ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8)
                              : 1;
    threads = std::min<std::size_t>(threads, 64);
    // Chunks of cells with about equal numbers of entries, so the pair loops
    // share the work evenly.
    std::vector<std::size_t> bounds{0};
    const std::uint64_t total = grid.start[cells];
    // A cell is never split, so a chunk can be empty. Entry counts 10, 50, 20, 20 give starts 0,
    // 10, 60, 80, 100; four threads aim at 25, 50 and 75, and the bounds become 0, 2, 2, 3, 4.
    for (std::size_t k = 1; k < threads; ++k) {
        const std::uint64_t target = total * k / threads;
        const auto it = std::lower_bound(grid.start.begin(), grid.start.end(), target);
        bounds.push_back(std::max(bounds.back(), static_cast<std::size_t>(it - grid.start.begin())));
    }
    bounds.push_back(cells);
    // One list per chunk, so appending needs no lock. Sized before the first thread starts,
    // because the threads hold references into it.
    std::vector<std::vector<Crossover>> found(threads);
    std::vector<std::thread> pool;
    // Counts the threads really started; chunk k belongs to the k-th of them, so the chunks after
    // `spawned` are still to be done.
    std::size_t spawned = 0;
    try {
        for (std::size_t k = 1; k < threads; ++k) {
            pool.emplace_back(
                [&, k] { work(std::min(bounds[k], cells), std::min(bounds[k + 1], cells), found[k], false); });
            ++spawned;
        }
    } catch (const std::system_error&) {
        // No more threads: the calling thread does the rest below.
    } catch (const std::bad_alloc&) {
        // Likewise.
    }
    // The calling thread takes the first chunk itself. With one thread bounds[1] is `cells`, and
    // this is the whole search.
    work(0, std::min(bounds[1], cells), found[0], true);
    for (std::size_t k = spawned + 1; k < threads; ++k)
        work(std::min(bounds[k], cells), std::min(bounds[k + 1], cells), found[k], true);
    // Must come before `found`, `failure` and the flags are evaluated, and before any return:
    // destroying a thread that is still joinable ends the program.
    for (std::thread& th : pool)
        th.join();
    // The specific causes are asked first. Each of them also sets `stopped`, which by itself can
    // only mean cancelled.
    if (failure)
        std::rethrow_exception(failure);
    if (outOfMemory) {
        found.clear();
        return XoFail(error, QStringLiteral("Not enough memory for the crossover search; level fewer tracks at a "
                                            "time."));
    }
    if (tooMany)
        return XoFail(error, QStringLiteral("The tracks cross more than %1 times; check the positions or level "
                                            "fewer tracks at a time.")
                                 .arg(options.maxCrossings));
    if (stopped)
        return XoFail(error, QStringLiteral("Cancelled."));
    std::size_t count = 0;
    for (const auto& f : found)
        count += f.size();
    try {
        // Reserving the full count up front puts the large allocation before any copying.
        out.reserve(count);
        for (auto& f : found)
            out.insert(out.end(), f.begin(), f.end());
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return XoFail(error, QStringLiteral("Not enough memory for the crossover search; level fewer tracks at a "
                                            "time."));
    }
    // How the crossings are spread over the lists depends on the number of threads; sorting
    // removes that from the result.
    std::sort(out.begin(), out.end(), CrossoverBefore);
    if (feedback)
        feedback->Progress(1.0);
    return true;
}

} // namespace zr::proc
