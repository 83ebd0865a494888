/*
 * Builds a new database from the selected lines of a source, resampling each line along its track
 * length or its time. The lines are walked once to hold them all to the row limit, then walked
 * again to write them. A walk merges the usable samples and an even grid into nodes in ascending
 * position, and notes which nodes become output rows. Value columns are fitted over the nodes,
 * then only the row nodes are copied out. The output is saved once while still empty and again
 * when filled.
 */
#include "database/tools/utilities/resample/ZrResampleDatabase.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace zrresdb {

namespace {

// NaN and infinity are refused along with the null value: one NaN added to the running distance
// would turn every later position into NaN.
bool ResDbUsable(double v)
{
    return std::isfinite(v) && v != ZR_NULL_VALUE;
}

// Rows of a walk at most: every grid position from `base` to `last` and,
// with `retain`, every sample. -1 past the row limit.
long long ResDbRowBound(double base, double last, double interval, long long samples, bool retain)
{
    const long long grid = zrtool::RegularRowCount(base, last, interval);
    // Checked before the samples are added: a grid of -1 plus 500 samples would otherwise pass as
    // 499 rows.
    if (grid < 0)
        return -1;
    // A sample lying on the grid is counted twice here, so the bound can be above the rows really
    // built but not below them.
    const long long rows = grid + (retain ? samples : 0);
    return zrtool::RowsWithinLimit(rows) ? rows : -1;
}

void ResDbAddNode(ResampleWalk& walk, double position, long long source)
{
    walk.position.push_back(position);
    walk.source.push_back(source);
}

// The row refers to the node added last, so ResDbAddNode must come first. With four nodes in the
// walk, the new row stores node 3.
void ResDbAddRow(ResampleWalk& walk, double first, double second)
{
    walk.rows.push_back(static_cast<long long>(walk.position.size()) - 1);
    walk.first.push_back(first);
    walk.second.push_back(second);
}

void ResDbReserve(ResampleWalk& walk, long long nodes, long long rows)
{
    walk.position.reserve(static_cast<size_t>(nodes));
    walk.source.reserve(static_cast<size_t>(nodes));
    walk.rows.reserve(static_cast<size_t>(rows));
    walk.first.reserve(static_cast<size_t>(rows));
    walk.second.reserve(static_cast<size_t>(rows));
}

} // namespace

// Measures the track first, then walks it again to place the nodes. With X 0, 3, 10, a constant Y
// and an interval of 5, the nodes lie at 0, 3, 5 and 10 with sources 0, 1, -1 and 2. The rows are
// 0, 5 and 10, and `retain` adds the one at 3.
bool WalkByDistance(const std::vector<double>& x, const std::vector<double>& y, double interval, bool retain,
                    ResampleWalk& walk)
{
    walk = ResampleWalk();
    const size_t n = std::min(x.size(), y.size());
    // The track's length and usable samples first: the line is refused
    // before anything is built.
    double length = 0;
    long long samples = 0;
    double px = 0, py = 0;
    for (size_t r = 0; r < n; ++r) {
        if (!ResDbUsable(x[r]) || !ResDbUsable(y[r]))
            continue;
        if (samples > 0)
            length += std::hypot(x[r] - px, y[r] - py);
        px = x[r];
        py = y[r];
        ++samples;
    }
    if (samples == 0)
        return true;
    const long long bound = ResDbRowBound(0, length, interval, samples, retain);
    if (bound < 0)
        return false;
    ResDbReserve(walk, bound + samples, bound);

    long long k = 1; // grid position k * interval; 0 is the first sample
    double d0 = 0;
    bool first = true;
    for (size_t r = 0; r < n; ++r) {
        if (!ResDbUsable(x[r]) || !ResDbUsable(y[r]))
            continue;
        if (first) {
            first = false;
            ResDbAddNode(walk, 0, static_cast<long long>(r));
            ResDbAddRow(walk, x[r], y[r]);
            px = x[r];
            py = y[r];
            continue;
        }
        const double u = std::hypot(x[r] - px, y[r] - py);
        const double d = d0 + u;
        // Grid positions are multiplied out, not summed, so rounding does not build up along a
        // line. After each sample k * interval lies beyond d0, so the loop is entered only when d
        // is greater than d0, and the division by u is never by zero. The strict comparison leaves
        // a position equal to d to the onGrid test.
        for (double s = double(k) * interval; s < d; s = double(++k) * interval) {
            const double t = (s - d0) / u;
            ResDbAddNode(walk, s, -1);
            ResDbAddRow(walk, px + t * (x[r] - px), py + t * (y[r] - py));
        }
        // The sample becomes a node even when it gets no row, so the fit still uses its value.
        ResDbAddNode(walk, d, static_cast<long long>(r));
        // A grid position on the sample is the sample's row, once.
        const bool onGrid = double(k) * interval == d;
        if (onGrid)
            ++k;
        // A sample repeated at the same place finds k already moved on, so it gets a second row
        // only with `retain`.
        if (onGrid || retain)
            ResDbAddRow(walk, x[r], y[r]);
        px = x[r];
        py = y[r];
        d0 = d;
    }
    return true;
}

// Sorts the usable samples by time, so rows out of order in the source come out ascending. With
// times 10.4, 12 and 20 and an interval of 5, the grid starts from 10 and gives rows at 15 and 20;
// `retain` adds 10.4 and 12.
bool WalkByTime(const std::vector<double>& date, const std::vector<double>& time, double interval, bool retain,
                ResampleWalk& walk)
{
    walk = ResampleWalk();
    const size_t n = std::min(date.size(), time.size());
    std::vector<std::pair<double, long long>> entries;
    entries.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        double seconds = 0;
        if (ResDbUsable(date[r]) && ResDbUsable(time[r]) && ProcessTools::GetDateTimeKey(date[r], time[r], seconds)
            && std::isfinite(seconds))
            entries.emplace_back(seconds, static_cast<long long>(r));
    }
    if (entries.empty())
        return true;
    // Equal times keep their row order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double base = std::floor(entries.front().first);
    const double last = entries.back().first;
    const long long bound =
        ResDbRowBound(base, last, interval, static_cast<long long>(entries.size()), retain);
    if (bound < 0)
        return false;
    ResDbReserve(walk, bound + static_cast<long long>(entries.size()), bound);

    // A key that cannot be split gives null date and time, but the row stays, so the rows and
    // their nodes keep matching.
    const auto split = [](double seconds, double& d, double& h) {
        if (!ProcessTools::SplitDateTimeKey(seconds, d, h)) {
            d = ZR_NULL_VALUE;
            h = ZR_NULL_VALUE;
        }
    };
    // The first grid position lying on or after the first sample.
    long long k = base < entries.front().first ? 1 : 0;
    for (const auto& [t, row] : entries) {
        for (double v = base + double(k) * interval; v < t; v = base + double(++k) * interval) {
            double d = 0, h = 0;
            split(v, d, h);
            ResDbAddNode(walk, v, -1);
            ResDbAddRow(walk, d, h);
        }
        ResDbAddNode(walk, t, row);
        const bool onGrid = base + double(k) * interval == t;
        if (onGrid)
            ++k;
        if (onGrid || retain) {
            double d = 0, h = 0;
            // Date and time are taken back from the key, not copied from the source row, just as
            // for the grid rows.
            split(t, d, h);
            ResDbAddRow(walk, d, h);
        }
    }
    return true;
}

int WriteResampledDatabase(ZrDataBase& source, const ResamplePlan& plan, const QString& path,
                           zrtool::ZrStepper* stepper, QString& failure)
{
    failure.clear();
    const int channels = source.GetChannelCount();
    const auto bad = [channels](int c) { return c < 0 || c >= channels; };
    // A column left at its default of -1 is refused here, and so is an interval of zero, which
    // would keep the grid loops from advancing. The range of `method` protects the array lookup
    // below.
    if (bad(plan.first) || bad(plan.second) || std::any_of(plan.values.begin(), plan.values.end(), bad)
        || !std::isfinite(plan.interval) || plan.interval <= 0 || plan.method < 0 || plan.method > 3) {
        failure = Lang("Invalid resampling parameters.", "重采样参数无效。");
        return -1;
    }
    const ZrFillMethod methods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                    ZrFillMethod::Nearest};
    const ZrFillMethod fill = methods[plan.method];
    const bool byTime = plan.mode == ResampleMode::Time;
    const auto walkLine = [&](ZrLine* line, ResampleWalk& walk) {
        ZrChannel* a = line->GetChannel(plan.first);
        ZrChannel* b = line->GetChannel(plan.second);
        // A missing column counts as an empty one, which leaves the walk without nodes or rows.
        const std::vector<double> av = a ? a->GetChannelValues() : std::vector<double>();
        const std::vector<double> bv = b ? b->GetChannelValues() : std::vector<double>();
        return byTime ? WalkByTime(av, bv, plan.interval, plan.retain, walk)
                      : WalkByDistance(av, bv, plan.interval, plan.retain, walk);
    };

    // Every line within the row limit before anything is written.
    const std::vector<int> lines = zrtool::SelectedLines(source);
    for (int l : lines) {
        ZrLine* line = source.GetLine(l);
        ResampleWalk walk;
        if (line && !walkLine(line, walk)) {
            failure = zrtool::RowLimitText(line->GetLineFullName());
            return -1;
        }
    }

    ZrDataBase out;
    out.SetDbPath(path);
    out.SetCreateDateTime();
    // Saving the still empty database makes an unusable path fail before any line is resampled.
    if (!out.SaveFile()) {
        failure = out.GetLastError();
        return -1;
    }
    // The output column order is fixed here: 0 and 1 are the position columns, and value k goes to
    // column 2 + k, as the writing loop expects.
    std::vector<int> columns = {plan.first, plan.second};
    columns.insert(columns.end(), plan.values.begin(), plan.values.end());
    for (int c : columns) {
        ChannelHead head;
        source.GetChannelHead(c, head);
        const int index = out.AddChannel(source.GetChannelName(c), head.dataStyle);
        if (index < 0 || !out.SetChannelHead(index, head)) {
            failure = out.GetLastError();
            return -1;
        }
    }
    // One step for the position columns of a line and one per value column: 3 lines with 2 values
    // make 9 steps.
    const long long units = static_cast<long long>(lines.size()) * static_cast<long long>(1 + plan.values.size());
    long long done = 0;
    const auto step = [&]() { return !stepper || stepper->Step(++done, units); };
    // Each early return inside the loop ends the bulk change first, so the two calls stay paired.
    out.BeginBulkChange();
    for (int l : lines) {
        ZrLine* line = source.GetLine(l);
        if (!line)
            continue;
        ResampleWalk walk;
        // The result can be ignored because the first pass has already returned on any line past
        // the limit. That limit also covers the cast to int below.
        walkLine(line, walk);
        const int rows = static_cast<int>(walk.rows.size());
        const int index = out.AddLine(rows, source.GetLineStyle(l), line->GetLineNo());
        if (index < 0) {
            out.EndBulkChange();
            failure = out.GetLastError();
            return -1;
        }
        out.SetLineFullName(index, source.GetLineStyle(l), line->GetLineNo());
        ZrLine* target = out.GetLine(index);
        target->GetChannel(0)->SetChannelData(walk.first.data(), rows);
        target->GetChannel(1)->SetChannelData(walk.second.data(), rows);
        if (!step()) {
            out.EndBulkChange();
            return 0;
        }
        std::vector<double> y(walk.position.size());
        std::vector<double> column(walk.rows.size());
        for (size_t k = 0; k < plan.values.size(); ++k) {
            ZrChannel* ch = line->GetChannel(plan.values[k]);
            const std::vector<double> values = ch ? ch->GetChannelValues() : std::vector<double>();
            // Grid nodes, and rows past the end of a shorter column, enter the fit as nulls. A
            // null among the source values looks the same to the fit as a grid node.
            for (size_t node = 0; node < y.size(); ++node) {
                const long long row = walk.source[node];
                y[node] = row >= 0 && row < static_cast<long long>(values.size()) ? values[static_cast<size_t>(row)]
                                                                                    : ZR_NULL_VALUE;
            }
            InterpolateDummies(fill, walk.position, y, 1, plan.maxGap);
            // Drops the nodes that only served the fit: rows 0, 2, 3 take y[0], y[2] and y[3].
            for (size_t r = 0; r < column.size(); ++r)
                column[r] = y[static_cast<size_t>(walk.rows[r])];
            target->GetChannel(static_cast<int>(2 + k))->SetChannelData(column.data(), rows);
            if (!step()) {
                out.EndBulkChange();
                return 0;
            }
        }
    }
    out.EndBulkChange();
    if (out.IsEmptyDb())
        out.AddDefaultDB();
    if (!out.SaveFile()) {
        failure = out.GetLastError().isEmpty() ? Lang("The new database could not be saved.", "新数据库无法保存。")
                                                : out.GetLastError();
        return -1;
    }
    return 1;
}

} // namespace zrresdb
