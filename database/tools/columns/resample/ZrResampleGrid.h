#pragma once
// Where resampling against a reference column puts its grid rows, apart from
// the database. The grid of a line starts at its first valid reference
// value v0 at or after the start row and holds v0 + k * increment for
// k = 1, 2, ... (k counted in 64 bits: a running sum would drift). Walking
// the later valid values v in row order, every grid value that v lies beyond
// in the direction of the increment and that no sample covers gets a row
// inserted before v's row; a sample within 1e-9 * |increment| of the next
// grid value lies on it and gets no twin. Missing values (the null value,
// NaN, infinities) are skipped and start nothing.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace zrresample {

// Rows a line may reach through resampling.
inline constexpr int64_t kMaxResampledRows = 100000000;

// Values the fills of one line may hold in memory at once; a longer line is
// filled column by column through its channels. Tests lower it.
int64_t& HeldValuesBudget();

// A run of grid rows inserted before row `before` of the line as it was:
// the grid values v0 + k * increment for k in [firstK, endK).
struct GridRun {
    int before = 0;
    int64_t firstK = 0;
    int64_t endK = 0;
    double base = 0.0;
    double increment = 0.0;
    double Value(int64_t k) const { return base + static_cast<double>(k) * increment; }
    int64_t Count() const { return endK - firstK; }
};

// The rows inserted into reference column `ref` walked from row `start`
// with `increment` (not 0, finite), stopping as soon as more than `limit`
// rows would be inserted. `total` receives the rows inserted (more than
// `limit` when it stopped; a number of rows too large to count gives
// INT64_MAX). The runs come in row order; with `runs` null only counting
// is done (no memory beyond the reference).
void PlanGridRows(const std::vector<double>& ref, long long start, double increment, int64_t limit, int64_t& total,
                  std::vector<GridRun>* runs);

// The number of rows the runs add to a column of `count` values: a run
// before row j reaches the column when j <= count (a column shorter than
// that gets none of the later rows either).
int64_t RowsAddedTo(const std::vector<GridRun>& runs, int64_t count);

// Inserts the runs into one column held in `values` (the rows it reaches,
// as RowsAddedTo counts them); new row k of run r gets newValue(r, k).
template <typename T, typename NewValue>
void InsertGridRows(std::vector<T>& values, const std::vector<GridRun>& runs, NewValue&& newValue)
{
    const int64_t count = static_cast<int64_t>(values.size());
    const int64_t added = RowsAddedTo(runs, count);
    if (added == 0)
        return;
    std::vector<T> out;
    out.reserve(static_cast<size_t>(count + added));
    auto from = values.begin();
    for (const GridRun& r : runs) {
        if (r.before > count)
            break;
        const auto upTo = values.begin() + r.before;
        out.insert(out.end(), std::make_move_iterator(from), std::make_move_iterator(upTo));
        from = upTo;
        for (int64_t k = r.firstK; k < r.endK; ++k)
            out.push_back(newValue(r, k));
    }
    out.insert(out.end(), std::make_move_iterator(from), std::make_move_iterator(values.end()));
    values.swap(out);
}

// The same in place: `values` holds the column's `count` values at its
// front and is already as long as the column with its rows added.
template <typename T, typename NewValue>
void ExpandGridRows(std::vector<T>& values, int64_t count, const std::vector<GridRun>& runs, NewValue&& newValue)
{
    int64_t reached = 0;
    while (reached < static_cast<int64_t>(runs.size()) && runs[static_cast<size_t>(reached)].before <= count)
        ++reached;
    // From the back: every old value moves up by the rows inserted before it.
    int64_t to = static_cast<int64_t>(values.size());
    int64_t from = count;
    for (int64_t r = reached - 1; r >= 0; --r) {
        const GridRun& run = runs[static_cast<size_t>(r)];
        const int64_t keep = from - run.before;
        std::move_backward(values.begin() + run.before, values.begin() + from, values.begin() + to);
        to -= keep;
        from = run.before;
        for (int64_t k = run.endK - 1; k >= run.firstK; --k)
            values[static_cast<size_t>(--to)] = newValue(run, k);
    }
}

} // namespace zrresample
