/*
 * Walks a line's points once and collects the runs the polygon test keeps, in ascending order and
 * without overlap; points lacking a coordinate leave the current run as it is.
 */
#include "database/tools/lines/split/ZrPolygonSplit.h"

#include "database/tools/PolygonSet.h"
#include "libs/linedb/ZrRecords.h"

namespace zrpolysplit {

namespace {
constexpr int kPolySplitStepBlock = 65536;
}

std::optional<std::vector<PolygonRun>> FindPolygonRuns(const double* x, const double* y, int count,
                                                        const PolygonSet& polygons, bool external,
                                                        const std::function<bool(int)>& step)
{
    std::vector<PolygonRun> runs;
    if (count <= 0 || !x || !y)
        return runs;
    bool open = true; // a run is open at point 0
    int start = 0;
    bool located = false;
    int nextReport = kPolySplitStepBlock;
    for (int j = 0; j < count; ++j) {
        if (j >= nextReport) {
            nextReport = j + kPolySplitStepBlock;
            if (step && !step(j))
                return std::nullopt;
        }
        if (x[j] == ZR_NULL_VALUE || y[j] == ZR_NULL_VALUE)
            continue;
        located = true;
        // The comparison flips the test for external: a point inside a polygon is kept when
        // external is false and rejected when it is true.
        const bool accepted = polygons.ContainsAny(x[j], y[j]) != external;
        if (!accepted) {
            // With points 0 to 2 kept, 3 rejected and 4 to 5 kept, this closes {0, 2} and the end
            // of the line closes {4, 5}. A rejected point 0 closes nothing, as start equals j.
            if (open && start < j)
                runs.push_back({start, j - 1});
            open = false;
        } else if (!open) {
            open = true;
            start = j;
        }
    }
    if (open && located)
        runs.push_back({start, count - 1});
    return runs;
}

} // namespace zrpolysplit
