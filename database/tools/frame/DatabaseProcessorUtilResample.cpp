// Renumbering lines on a column of sample numbers, and trimming every column
// to the fiducial range of a reference column. The renumbering plans every
// line before it changes one, so a bad number or an oversized line refuses
// the whole run with the database untouched; each column is then read and
// written once, whole.
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace {

// One kept reference sample: its sample number and relative fiducial.
struct RefidPair {
    // The target slot in the renumbered line, counted from 0.
    long long number = 0;
    // The slot of the sample in a column read whole, relative to the line rather than counted in
    // samples.
    long long fiducial = 0;
};

// A line's renumbering: the kept pairs in sorted order and N.
struct RefidPlan {
    // Stays false for a line without the reference column or without a usable number in it; such a
    // line is left as it is.
    bool changes = false;
    std::vector<RefidPair> pairs;
    long long count = 0; // N: the largest number + 1
};

// The value at slot `fiducial` of a column read whole (null outside).
double RefidValueAt(const std::vector<double>& values, long long slot)
{
    // The range check also catches the -1 that RefidSlotOf returns for a sample off the grid, so
    // callers can nest the two calls.
    return slot >= 0 && slot < static_cast<long long>(values.size()) ? values[static_cast<size_t>(slot)]
                                                                       : ZR_NULL_VALUE;
}

// The slot of channel `c` on the line that holds relative fiducial `f`, or -1
// when `f` is not on the channel's own sampling grid.
long long RefidSlotOf(long long f, long long relativeStart, long long increment)
{
    // Keeps the remainder below from dividing by zero.
    if (increment < 1)
        increment = 1;
    // With start 2 and increment 5, fiducial 12 is on the grid and 13 is not. The result is the
    // fiducial itself, not a sample number, because whole columns are indexed by fiducial slot.
    if ((f - relativeStart) % increment != 0)
        return -1;
    return f;
}

} // namespace

// Moves every column so that the row of a sample becomes the number held in the reference column.
// Returns 1 when done, -1 with the reason in m_failure when refused, and 0 when the stepper stops
// the run, by which time earlier columns may already be rewritten.
int DatabaseProcessor::RefidDatabase(int reference, int start, int increment, int maxGap, int method)
{
    m_failure.clear();
    if (!m_db || reference < 0 || reference >= m_db->GetChannelCount() || method < 0 || method > 3) {
        m_failure = Lang("Invalid renumbering parameters.", "重新编号参数无效。");
        return -1;
    }
    // The order of this table defines the meaning of `method`, which was checked to be 0 to 3
    // above.
    const ZrFillMethod methods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                    ZrFillMethod::Nearest};
    const ZrFillMethod fill = methods[method];
    const int lines = m_db->GetLineCount();
    const int channels = m_db->GetChannelCount();

    // Every line planned before anything changes.
    std::vector<RefidPlan> plans(static_cast<size_t>(std::max(0, lines)));
    for (int l = 0; l < lines; ++l) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* ref = line ? line->GetChannel(reference) : nullptr;
        if (!ref)
            continue;
        const long long n = ref->GetChannelRealPointCnt();
        // Fiducials follow from the reference column's own sampling: start 3, increment 2 and
        // three samples give 3, 5 and 7.
        const long long s = line->GetChannelRelativeStart(reference);
        const long long inc = std::max(1, ref->GetChannelIncrement());
        const std::vector<double> values = ref->GetChannelValues();
        std::vector<std::pair<double, long long>> samples;
        samples.reserve(static_cast<size_t>(std::max(0LL, n)));
        for (long long k = 0; k < n; ++k) {
            const long long f = s + k * inc;
            samples.emplace_back(RefidValueAt(values, f), f);
        }
        // Stable: equal values keep their fiducial order.
        std::stable_sort(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        RefidPlan& plan = plans[static_cast<size_t>(l)];
        for (const auto& [v, f] : samples) {
            if (!std::isfinite(v) || v == ZR_NULL_VALUE)
                continue;
            // Truncation goes toward zero: 4.9 becomes 4, -0.4 becomes 0 and is accepted, while
            // -1.2 becomes -1 and refuses the run.
            const double t = std::trunc(v);
            if (t < 0) {
                m_failure = Lang("Reference channel must be positive!", "参考列必须为正值！");
                return -1;
            }
            // Compared as a double before the conversion, so a huge value does not reach the
            // integer. The largest number let through is kMaxLineRows - 1, which makes the count
            // exactly kMaxLineRows.
            if (t >= double(zrtool::kMaxLineRows)) {
                m_failure = zrtool::RowLimitText(line->GetLineFullName());
                return -1;
            }
            plan.pairs.push_back({static_cast<long long>(t), f});
        }
        if (plan.pairs.empty())
            continue;
        plan.changes = true;
        long long largest = 0;
        for (const RefidPair& p : plan.pairs)
            largest = std::max(largest, p.number);
        // Rows count from 0, so numbers 3 and 7 need 8 slots, 0 to 7.
        plan.count = largest + 1;
    }

    // The reference column takes no step, hence one channel less; the minimum of 1 keeps the total
    // from being zero for a single-column database. Lines left unchanged are in the total but take
    // no step.
    const long long total = static_cast<long long>(lines) * std::max(1, channels - 1);
    long long done = 0;
    for (int l = 0; l < lines; ++l) {
        const RefidPlan& plan = plans[static_cast<size_t>(l)];
        if (!plan.changes)
            continue;
        ZrLine* line = m_db->GetLine(l);
        const long long N = plan.count;
        // Slots below `start` are dropped: with N 8 and start 3, five rows remain and copying
        // begins at slot 3. With start 10, no rows remain and `from` stops at N.
        const long long rows = std::max(0LL, N - start);
        const long long from = std::min(N, std::max(0LL, static_cast<long long>(start)));
        for (int c = 0; c < channels; ++c) {
            ZrChannel* ch = line->GetChannel(c);
            if (!ch)
                continue;
            if (c == reference) {
                // The reference column gets the complete sequence instead of its old samples, so
                // gaps and duplicates vanish from it: start 3 and N 8 write 3, 4, 5, 6, 7.
                std::vector<double> numbers(static_cast<size_t>(rows));
                for (long long m = 0; m < rows; ++m)
                    numbers[static_cast<size_t>(m)] = double(start + m);
                ch->DeleteAllPoint();
                ch->SetChannelFidStart(start);
                ch->SetChannelIncrement(increment);
                ch->SetChannelData(numbers.data(), static_cast<int>(rows));
                continue;
            }
            // Each column can have its own start and increment, so a reference fiducial has to be
            // checked against this column's grid.
            const long long u = line->GetChannelRelativeStart(c);
            const long long v = std::max(1, ch->GetChannelIncrement());
            if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
                // Texts move with their numbers; a gap stays empty.
                const std::vector<QString> texts = ch->GetChannelTexts();
                std::vector<QString> moved(static_cast<size_t>(N));
                // When several samples share a number, the last pair in sorted order wins: 4.2 and
                // 4.7 both go to slot 4, and the text belonging to 4.7 stays.
                for (const RefidPair& p : plan.pairs) {
                    const long long slot = RefidSlotOf(p.fiducial, u, v);
                    moved[static_cast<size_t>(p.number)] =
                        slot >= 0 && slot < static_cast<long long>(texts.size()) ? texts[static_cast<size_t>(slot)]
                                                                                  : QString();
                }
                moved.erase(moved.begin(), moved.begin() + from);
                ch->DeleteAllPoint();
                ch->SetChannelFidStart(start);
                ch->SetChannelIncrement(increment);
                ch->SetChannelTexts(moved);
            } else {
                // Read before DeleteAllPoint, which removes the samples the new column is built
                // from.
                const std::vector<double> values = ch->GetChannelValues();
                std::vector<double> w(static_cast<size_t>(N), ZR_NULL_VALUE);
                for (const RefidPair& p : plan.pairs)
                    w[static_cast<size_t>(p.number)] = RefidValueAt(values, RefidSlotOf(p.fiducial, u, v));
                // Gaps are filled over all N slots before the rows below `start` are cut off, so
                // samples under `start` can still support the filling near the first kept row.
                FillDummyGaps(fill, w.data(), static_cast<int>(N), 0, maxGap);
                ch->DeleteAllPoint();
                ch->SetChannelFidStart(start);
                ch->SetChannelIncrement(increment);
                ch->SetChannelData(w.data() + from, static_cast<int>(rows));
            }
            if (m_stepper && !m_stepper->Step(++done, total))
                return 0;
        }
    }
    return 1;
}

// Cuts every column to the fiducials covered by the reference column and gives it the reference's
// start and increment. Returns false for a bad reference or when a worker step reports a stop;
// columns handled before such a stop stay changed.
bool DatabaseProcessor::SameFidIncrement(int reference)
{
    if (!m_db || reference < 0 || reference >= m_db->GetChannelCount())
        return false;
    const int lines = m_db->GetLineCount();
    const int channels = m_db->GetChannelCount();
    const long long total = static_cast<long long>(lines) * channels;
    long long x = 0;
    for (int l = 0; l < lines; ++l) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* ref = line ? line->GetChannel(reference) : nullptr;
        if (!ref)
            continue;
        const long long b = ref->GetChannelFidStart();
        const long long c = std::max(1, ref->GetChannelIncrement());
        const long long d = ref->GetChannelRealPointCnt();
        // Read once ahead of the column loop, so all columns are cut against the same line start
        // while their own starts are being rewritten.
        const long long e = line->GetLineFidStart();
        if (d <= 0) {
            // No sample to align to: the line keeps every point.
            x += channels;
            // A skipped line counts all its columns at once, so the progress keeps pace with the
            // total.
            if (!zrtool::WorkerStep(*m_db, x, total))
                return false;
            continue;
        }
        for (int k = 0; k < channels; ++k) {
            ZrChannel* ch = line->GetChannel(k);
            if (ch) {
                const long long P = ch->GetChannelPointCount();
                // The first position behind the last reference fiducial: b 10, c 2 and d 5 end at
                // 18, so g is 19, and a column of 30 points loses 11. The tail is cut before the
                // head, since removing points in front would shift the positions g refers to.
                const long long g = b + c * (d - 1) + 1;
                if (g >= 0 && g < P)
                    ch->DeletePoint(static_cast<int>(g), static_cast<int>(P - g));
                // Removes what lies before the reference start: b 10 and e 4 drop 6 points. The
                // cap keeps the count within the int that DeletePoint is given.
                if (b - e > 0)
                    ch->DeletePoint(0, static_cast<int>(std::min<long long>(b - e, INT32_MAX)));
                // Set even when nothing was cut, so that all columns end with the same start and
                // increment.
                ch->SetChannelFidStart(static_cast<int>(b));
                ch->SetChannelIncrement(static_cast<int>(c));
            }
            if (!zrtool::WorkerStep(*m_db, ++x, total))
                return false;
        }
    }
    m_db->SetProgress(1);
    return true;
}
