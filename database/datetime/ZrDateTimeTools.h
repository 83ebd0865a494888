#pragma once
// The work behind the two date-and-time column tools, free of any dialog:
//   - merging three columns (year, month, day or hour, minute, second) of the
//     selected lines into one date or time column;
//   - copying a column of a reference database into the target by nearest
//     time stamp, with optional tolerance and gap filling along each line.
//
// Both run inside a checkpoint of the database they change: a cancel (the
// progress step answering false) returns it to its state before the tool.
// Progress counts in 64-bit work units (10^8 samples times many lines pass
// the int range).
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class ZrDataBase;

namespace zrdt {

inline constexpr double kNullValue = 4294967295.0;

// A progress display: begin(caption, delay in ms), step(done, total) answers
// false once the user cancelled, end(). Any member may be empty.
struct Progress {
    std::function<void(const QString& caption, int delayMs)> begin;
    std::function<bool(long long done, long long total)> step;
    std::function<void()> end;
};

enum class RunResult { Done, Cancelled, Failed };

// ---- merge ---------------------------------------------------------------
enum class MergeMode { Date = 0, Time = 1 };

// One merged value. Date: year, month, day truncated toward zero make the
// library's date value (false for a day that does not exist). Time: decimal
// hours (second + minute * 60) / 3600 + hour, minute and hour truncated, the
// second keeping its fraction. False when a part is null or not finite.
bool MergeValue(MergeMode mode, double first, double second, double third, double& value);

// Writes the merged value of columns first, second, third into column
// `target` at every point of every selected line; points with a missing part
// keep the target's value. Returns Failed for a bad column index, Cancelled
// when the user cancelled (the caller restores the database).
RunResult MergeColumns(ZrDataBase& db, MergeMode mode, int first, int second, int third, int target,
                       const Progress& progress);

struct MergeRequest {
    MergeMode mode = MergeMode::Date;
    int first = -1;
    int second = -1;
    int third = -1;
    QString target;
    bool keepSources = false;
};

// The whole tool run: adds the target column, merges into it, gives it the
// date (list position 5) or time (2) data format and, unless kept, deletes
// the sources. Failed (nothing changed) for bad indices or when the column
// cannot be added; Cancelled with the database back in its state before the
// call. `newColumn` receives the merged column's final index (-1 when none).
RunResult RunMerge(ZrDataBase& db, const MergeRequest& request, const Progress& progress,
                   int* newColumn = nullptr);
inline constexpr int kDateFormatPosition = 5;
inline constexpr int kTimeFormatPosition = 2;

// Deletes the three source columns, each distinct column once, highest index
// first so that the others keep their indices until their turn.
void DeleteColumns(ZrDataBase& db, int first, int second, int third);

// ---- nearest time ----------------------------------------------------------
// Key of a sample in seconds: calendar days since 1970-01-01 * 86400 + time
// (decimal hours) * 3600, so that samples either side of a month, leap-day
// or year end lie as far apart as the clock says. False when the date or the
// time is null or not finite, or the date is no calendar day (the sample
// takes no part).
bool TimeKey(double date, double time, double& key);

// Reference samples sorted by key for binary search. Equal keys keep the
// order in which they were added, so the first one added wins among them.
class TimeIndex {
public:
    void Reserve(std::size_t count) { m_pairs.reserve(count); }
    void Add(double key, double value) { m_pairs.emplace_back(key, value); }
    // Sorts (stable); call once after the last Add.
    void Finish();
    std::size_t Size() const { return m_pairs.size(); }
    // Position of the sample nearest to `key`, -1 when there is none or the
    // nearest is farther than `errorRange` (kNullValue: no limit; a negative
    // range takes nothing). Of two samples equally far, one below and one
    // above, the lower key wins; among equal keys the first added.
    long long Nearest(double key, double errorRange) const;
    double KeyAt(long long i) const { return m_pairs[static_cast<std::size_t>(i)].first; }
    double ValueAt(long long i) const { return m_pairs[static_cast<std::size_t>(i)].second; }

private:
    std::vector<std::pair<double, double>> m_pairs;
};

enum class GapFill { None, Akima, CubicSpline };

struct ExtractRequest {
    int targetDate = -1;
    int targetTime = -1;
    int referenceDate = -1;
    int referenceTime = -1;
    int referenceColumn = -1;
    GapFill fill = GapFill::None;
    double errorRange = kNullValue; // kNullValue: none
};

// Name of the new column: the reference database's name up to its last ".",
// "_", and the extracted column's name.
QString ExtractColumnName(const QString& referenceDbName, const QString& columnName);

// Adds the new column to `target` and fills it on every selected target line
// from the reference's selected lines (`reference` is only read). Returns
// Failed, the target unchanged, for bad column indices, a reference without
// lines, or a column that could not be added; Cancelled with the target
// restored. `newColumn` receives the new column's index (-1 when none).
RunResult ExtractByTime(ZrDataBase& target, ZrDataBase& reference, const ExtractRequest& request,
                        const Progress& progress, int* newColumn = nullptr);

} // namespace zrdt
