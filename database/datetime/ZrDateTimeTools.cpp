/*
 * Does the column arithmetic behind both dialogs: three number columns become one date or time
 * column, or a reference column is copied in by nearest time stamp. The merge works row by row on
 * the selected lines. The extraction first collects the reference samples into a sorted index of
 * time keys, then looks up each target row in it. Both tools set a checkpoint before adding their
 * column and, on failure or cancellation after that, call ResumeDB before clearing it. Progress
 * callbacks are optional, and a false from the step callback cancels the run.
 */
#include "database/datetime/ZrDateTimeTools.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zrdt {

namespace {

// Progress is reported every this many points (and at each line end): often
// enough for a responsive cancel, rare enough to cost nothing per sample.
constexpr long long kStepEvery = 4096;

bool Usable(double v)
{
    // The null marker is itself an ordinary finite number, so the finite test alone would let it
    // into the arithmetic.
    return std::isfinite(v) && v != kNullValue;
}

// Truncation toward zero of a value already known to be finite; values
// beyond the int range are refused (no such calendar part exists).
bool TruncToInt(double v, int& out)
{
    // Truncating before the range test lets 2147483647.9 through as 2147483647. The test has to
    // precede the cast, because converting a double outside the int range is undefined.
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0)
        return false;
    out = static_cast<int>(t);
    return true;
}

std::vector<double> ColumnValues(ZrLine& line, int column, int points)
{
    // The result has exactly `points` entries: a missing channel gives all nulls, a short one is
    // padded with nulls and a long one is cut. Callers index it without further checks, and must
    // pass a count that is not negative.
    std::vector<double> values;
    if (ZrChannel* ch = line.GetChannel(column))
        values = ch->GetChannelValues();
    values.resize(static_cast<std::size_t>(points), kNullValue);
    return values;
}

bool Step(const Progress& progress, long long done, long long total)
{
    return !progress.step || progress.step(done, total);
}

// Points on the selected lines of `db`, 64-bit.
long long SelectedPoints(ZrDataBase& db)
{
    // Skips the same lines as the working loops, unselected or null, so their running count ends
    // exactly at this total.
    long long total = 0;
    for (int l = 0; l < db.GetLineCount(); ++l)
        if (db.GetLineSelect(l))
            if (ZrLine* line = db.GetLine(l))
                total += std::max(0, line->GetPointCount());
    return total;
}

bool ValidColumn(ZrDataBase& db, int column)
{
    return column >= 0 && column < db.GetChannelCount();
}

} // namespace

bool MergeValue(MergeMode mode, double first, double second, double third, double& value)
{
    // Set first, so every refusal below leaves the null marker in the output.
    value = kNullValue;
    if (!Usable(first) || !Usable(second) || !Usable(third))
        return false;
    int a = 0;
    int b = 0;
    if (!TruncToInt(first, a) || !TruncToInt(second, b))
        return false;
    if (mode == MergeMode::Time) {
        // Hour and minute are truncated, the second keeps its fraction, and the result is in
        // hours: 10, 30 and 36 give (36 + 1800) / 3600 + 10 = 10.51.
        value = (third + b * 60.0) / 3600.0 + a;
        return true;
    }
    int c = 0;
    if (!TruncToInt(third, c))
        return false;
    // A local receives the conversion, so a refused date cannot leave a partial value in the
    // caller's output.
    double date = kNullValue;
    if (!ProcessTools::SetYYMMDD(a, b, c, date))
        return false;
    value = date;
    return true;
}

RunResult MergeColumns(ZrDataBase& db, MergeMode mode, int first, int second, int third, int target,
                       const Progress& progress)
{
    if (!ValidColumn(db, first) || !ValidColumn(db, second) || !ValidColumn(db, third) || !ValidColumn(db, target))
        return RunResult::Failed;
    // At least 1, so the step callback is not handed a total of zero when no points are selected.
    const long long total = std::max(1LL, SelectedPoints(db));
    long long done = 0;
    for (int l = 0; l < db.GetLineCount(); ++l) {
        if (!db.GetLineSelect(l))
            continue;
        ZrLine* line = db.GetLine(l);
        if (!line)
            continue;
        const int points = std::max(0, line->GetPointCount());
        // The sources are copies taken before anything is written to the line, so the result would
        // be the same even if the target were one of them.
        const std::vector<double> a = ColumnValues(*line, first, points);
        const std::vector<double> b = ColumnValues(*line, second, points);
        const std::vector<double> c = ColumnValues(*line, third, points);
        // Starts from what the target already holds, so a row whose parts do not merge keeps its
        // value.
        std::vector<double> out = ColumnValues(*line, target, points);
        bool changed = false;
        for (int j = 0; j < points; ++j) {
            double v = kNullValue;
            if (MergeValue(mode, a[j], b[j], c[j], v)) {
                out[j] = v;
                changed = true;
            }
            if ((j + 1) % kStepEvery == 0 && !Step(progress, done + j + 1, total))
                return RunResult::Cancelled;
        }
        // A line without a single merged row is not written back at all. Lines are written one by
        // one, so a cancel leaves earlier lines changed and the caller has to undo them.
        if (changed)
            if (ZrChannel* ch = line->GetChannel(target))
                ch->SetChannelData(out.data(), points);
        done += points;
        if (!Step(progress, done, total))
            return RunResult::Cancelled;
    }
    return RunResult::Done;
}

void DeleteColumns(ZrDataBase& db, int first, int second, int third)
{
    // Highest index first, since deleting a column moves those after it down: for 2, 5 and 3 the
    // order is 5, 3, 2. The set also drops duplicates, which would otherwise delete a neighbour
    // that moved into the freed place.
    std::set<int, std::greater<int>> columns{first, second, third};
    for (int c : columns)
        if (ValidColumn(db, c))
            db.DeleteChannel(c);
}

RunResult RunMerge(ZrDataBase& db, const MergeRequest& request, const Progress& progress, int* newColumn)
{
    if (newColumn)
        *newColumn = -1;
    const int first = request.first;
    const int second = request.second;
    const int third = request.third;
    if (!ValidColumn(db, first) || !ValidColumn(db, second) || !ValidColumn(db, third) ||
        request.target.trimmed().isEmpty())
        return RunResult::Failed;
    db.SetCheckpoint();
    const int target = db.AddChannel(request.target.trimmed(), ZR_STYLE_NUMERIC, 1);
    // A target equal to a source would make the merge overwrite its own input, so this counts as
    // failure just like a negative index.
    if (target < 0 || target == first || target == second || target == third) {
        db.ResumeDB();
        db.ClearCheckpoint();
        return RunResult::Failed;
    }
    if (progress.begin)
        progress.begin(QStringLiteral("Date/time merge..."), 500);
    Step(progress, 0, 100);
    const RunResult r = MergeColumns(db, request.mode, first, second, third, target, progress);
    if (progress.end)
        progress.end();
    if (r != RunResult::Done) {
        db.ResumeDB();
        db.ClearCheckpoint();
        return r;
    }
    // Must come before the sources are deleted, while `target` is still the new column's index.
    db.SetChannelFormat(target,
                        request.mode == MergeMode::Date ? kDateFormatPosition : kTimeFormatPosition);
    // The index reported to the caller after the deletion: each distinct source left of the target
    // moves it down by one. With target 7 and sources 1, 2 and 2 the result is 5.
    int merged = target;
    if (!request.keepSources) {
        DeleteColumns(db, first, second, third);
        const std::set<int> gone{first, second, third};
        for (int c : gone)
            if (c < target)
                --merged;
    }
    db.ClearCheckpoint();
    if (newColumn)
        *newColumn = merged;
    return RunResult::Done;
}

bool TimeKey(double date, double time, double& key)
{
    if (!Usable(date) || !Usable(time))
        return false;
    // Real seconds from the calendar day: the date encoding's 366 slots a
    // year would put a day's gap between 28 February and 1 March of a
    // common year.
    double seconds = 0.0;
    if (!ProcessTools::GetDateTimeKey(date, time, seconds) || !std::isfinite(seconds))
        return false;
    key = seconds;
    return true;
}

void TimeIndex::Finish()
{
    // Needed after the last sample is added and before the first lookup, which searches by
    // bisection. The stable sort keeps samples with equal keys in the order they were added, and
    // the lookup relies on that to return the first of them.
    std::stable_sort(m_pairs.begin(), m_pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

long long TimeIndex::Nearest(double key, double errorRange) const
{
    if (m_pairs.empty() || !std::isfinite(key))
        return -1;
    // The null marker as range means no limit. Otherwise the range must be zero or more; the
    // negated comparison also turns away NaN.
    const bool limited = errorRange != kNullValue;
    if (limited && !(errorRange >= 0.0))
        return -1;
    const auto byKey = [](const std::pair<double, double>& p, double k) { return p.first < k; };
    // First sample whose key is not below the wanted one, so an exact match is found here with
    // distance 0.
    const auto above = std::lower_bound(m_pairs.begin(), m_pairs.end(), key, byKey);
    long long best = -1;
    double bestDistance = 0.0;
    if (above != m_pairs.begin()) {
        // The first added of the samples sharing the key just below.
        const double lowKey = std::prev(above)->first;
        const auto low = std::lower_bound(m_pairs.begin(), above, lowKey, byKey);
        best = low - m_pairs.begin();
        bestDistance = key - lowKey;
    }
    if (above != m_pairs.end()) {
        const double d = above->first - key;
        // Strictly less, so a tie goes to the earlier time. With keys 100, 100 and 110, a wanted
        // 105 is 5 away from both sides and gives position 0, while 106 gives position 2.
        if (best < 0 || d < bestDistance) {
            best = above - m_pairs.begin();
            bestDistance = d;
        }
    }
    // The limit is inclusive: a sample exactly `errorRange` seconds away still counts.
    if (best >= 0 && limited && !(bestDistance <= errorRange))
        return -1;
    return best;
}

QString ExtractColumnName(const QString& referenceDbName, const QString& columnName)
{
    // Only the last extension is cut: "a.b.db" with column "Mag" gives "a.b_Mag". Without a dot
    // the database part stays empty and the name is "_Mag".
    const int dot = referenceDbName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? referenceDbName.left(dot) : QString();
    return stem + QLatin1Char('_') + columnName;
}

RunResult ExtractByTime(ZrDataBase& target, ZrDataBase& reference, const ExtractRequest& rq,
                        const Progress& progress, int* newColumn)
{
    if (newColumn)
        *newColumn = -1;
    // The current line only supplies the new column's name and style; the values come from the
    // selected lines.
    ZrLine* refCurrent = reference.GetCurLine();
    if (!refCurrent || !ValidColumn(target, rq.targetDate) || !ValidColumn(target, rq.targetTime) ||
        !ValidColumn(reference, rq.referenceDate) || !ValidColumn(reference, rq.referenceTime) ||
        !ValidColumn(reference, rq.referenceColumn))
        return RunResult::Failed;
    ZrChannel* source = refCurrent->GetChannel(rq.referenceColumn);
    if (!source)
        return RunResult::Failed;
    // Name and style are read before the column is added, because the reference may be the target
    // database itself and `source` should not be relied on once its columns change.
    const QString name = ExtractColumnName(reference.GetDbName(), source->GetChannelName());
    const int style = source->GetChannelDataStyle();

    target.SetCheckpoint();
    // For use once progress has begun, as it also ends the indicator. The failure just below
    // happens before that and undoes the column by itself.
    const auto cancel = [&]() {
        target.ResumeDB();
        target.ClearCheckpoint();
        if (progress.end)
            progress.end();
        return RunResult::Cancelled;
    };
    const int column = target.AddChannel(name, style, 1);
    if (column < 0 || column == rq.targetDate || column == rq.targetTime) {
        target.ResumeDB();
        target.ClearCheckpoint();
        return RunResult::Failed;
    }

    // Reference pass: every keyed sample of the selected lines, then sorted.
    if (progress.begin)
        progress.begin(QStringLiteral("Statistical Data..."), 500);
    if (!Step(progress, 0, 100))
        return cancel();
    TimeIndex index;
    {
        // The reference pass reports against twice its point count, so reading fills the first
        // half and the sort completes it: 1000 points run to 1000 of 2000, then jump to 2000.
        const long long refTotal = std::max(1LL, SelectedPoints(reference));
        long long done = 0;
        for (int l = 0; l < reference.GetLineCount(); ++l) {
            if (!reference.GetLineSelect(l))
                continue;
            ZrLine* line = reference.GetLine(l);
            if (!line)
                continue;
            const int points = std::max(0, line->GetPointCount());
            const std::vector<double> dates = ColumnValues(*line, rq.referenceDate, points);
            const std::vector<double> times = ColumnValues(*line, rq.referenceTime, points);
            const std::vector<double> values = ColumnValues(*line, rq.referenceColumn, points);
            for (int j = 0; j < points; ++j) {
                double key = 0.0;
                // Only the time stamp decides whether a sample is kept. A null value with a valid
                // stamp is indexed too, so a target row nearest to it receives null.
                if (TimeKey(dates[j], times[j], key))
                    index.Add(key, values[j]);
                if ((j + 1) % kStepEvery == 0 && !Step(progress, done + j + 1, refTotal * 2))
                    return cancel();
            }
            done += points;
            if (!Step(progress, done, refTotal * 2))
                return cancel();
        }
        index.Finish();
        if (!Step(progress, refTotal * 2, refTotal * 2))
            return cancel();
    }

    // Matching pass.
    if (progress.begin)
        progress.begin(QStringLiteral("Extract data column by time..."), 0);
    if (!Step(progress, 0, 100))
        return cancel();
    const long long total = std::max(1LL, SelectedPoints(target));
    long long done = 0;
    for (int l = 0; l < target.GetLineCount(); ++l) {
        if (!target.GetLineSelect(l))
            continue;
        ZrLine* line = target.GetLine(l);
        if (!line)
            continue;
        const int points = std::max(0, line->GetPointCount());
        const std::vector<double> dates = ColumnValues(*line, rq.targetDate, points);
        const std::vector<double> times = ColumnValues(*line, rq.targetTime, points);
        std::vector<double> out = ColumnValues(*line, column, points);
        for (int j = 0; j < points; ++j) {
            double key = 0.0;
            if (TimeKey(dates[j], times[j], key)) {
                // No sample, or none within the range, gives null. A row without a usable stamp of
                // its own is not looked up and keeps what was read from the new column.
                const long long i = index.Nearest(key, rq.errorRange);
                out[static_cast<std::size_t>(j)] = i >= 0 ? index.ValueAt(i) : kNullValue;
            }
            if ((j + 1) % kStepEvery == 0 && !Step(progress, done + j + 1, total))
                return cancel();
        }
        if (rq.fill == GapFill::Akima)
            FillDummyGapsAkima(out.data(), points, 1, zrfill::kNoGapLimit);
        else if (rq.fill == GapFill::CubicSpline)
            FillDummyGapsCubicSpline(out.data(), points, 1, zrfill::kNoGapLimit);
        // Written after the gap fill, which works on this line's buffer alone, so a gap is not
        // bridged with values from a neighbouring line.
        if (ZrChannel* ch = line->GetChannel(column))
            ch->SetChannelData(out.data(), points);
        done += points;
        if (!Step(progress, done, total))
            return cancel();
    }
    if (progress.end)
        progress.end();
    // Reached only when every selected line went through; from here the new column stays and its
    // index is reported.
    target.ClearCheckpoint();
    if (newColumn)
        *newColumn = column;
    return RunResult::Done;
}

} // namespace zrdt
