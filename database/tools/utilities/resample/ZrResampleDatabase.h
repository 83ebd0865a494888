#pragma once
// Resampling the selected lines of a database into a new database: every
// line is walked by distance along its X/Y track or by time from a date and
// a time column, and gets one row per grid position (every `interval` from
// the first sample up to and including the last) and, on request, one per
// sample; a grid position that is a sample position gives one row. The
// chosen value columns are interpolated at the grid positions. Times are
// real seconds (a calendar day is 86,400 s, across month, leap-day and year
// ends).
#include <QString>

#include <vector>

class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

namespace zrresdb {

enum class ResampleMode { Distance = 0, Time = 1 };

struct ResamplePlan {
    ResampleMode mode = ResampleMode::Distance;
    // X and Y, or date and time (hours).
    int first = -1;
    int second = -1;
    double interval = 0;
    std::vector<int> values;
    bool retain = false;
    // 0 linear, 1 cubic spline, 2 Akima, 3 nearest.
    int method = 0;
    // Largest step bridged by interpolation (the null value: no limit).
    double maxGap = 4294967295.0;
};

// One walked line: the nodes the fits run over and the rows written.
struct ResampleWalk {
    std::vector<double> position;  // per node: distance or seconds
    std::vector<long long> source; // per node: its source row, -1 for a grid node
    std::vector<long long> rows;   // per output row: its node
    std::vector<double> first;     // per output row: X or date
    std::vector<double> second;    // per output row: Y or time
};

// Walks one line's position columns. Nothing is walked (empty) for a line
// without a usable sample. False when the line would hold more than the
// row limit (counted before anything is built).
bool WalkByDistance(const std::vector<double>& x, const std::vector<double>& y, double interval, bool retain,
                    ResampleWalk& walk);
bool WalkByTime(const std::vector<double>& date, const std::vector<double>& time, double interval, bool retain,
                ResampleWalk& walk);

// Writes the resampled database to `path` (a new file; the caller swaps it
// in). 1 written and saved; 0 cancelled through `stepper`; -1 refused or
// failed with `failure` (the row limit, bad arguments, a save that failed).
// The source database is only read.
int WriteResampledDatabase(ZrDataBase& source, const ResamplePlan& plan, const QString& path,
                           zrtool::ZrStepper* stepper, QString& failure);

} // namespace zrresdb
