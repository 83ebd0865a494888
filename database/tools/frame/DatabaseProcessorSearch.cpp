// The work of the column search/replace and of the two repetition tools.
#include "database/tools/frame/DatabaseProcessor.h"

#include <vector>

#include "database/tools/columns/repeat/ZrRepeatRules.h"
#include "database/tools/columns/search/ZrColumnSearch.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"

namespace {

// Points of the listed lines, for progress by points done.
long long SearchToolTotalPoints(ZrDataBase& db, const std::vector<int>& lines)
{
    // Summed as long long, since the int point counts of many lines can exceed an int together. An
    // index without a line adds nothing, as the loops below skip it too.
    long long total = 0;
    for (int l : lines)
        if (ZrLine* line = db.GetLine(l))
            total += line->GetPointCount();
    return total;
}

// A numeric column of a line as long as the line (missing slots null).
std::vector<double> SearchToolLineValues(ZrChannel* channel, int points)
{
    // A missing channel gives an empty vector, which the resize then fills with nulls. A column
    // longer than the line is cut, so the result has exactly points entries, or none when points
    // is negative.
    std::vector<double> v = channel ? channel->GetChannelValues() : std::vector<double>();
    v.resize(size_t(points > 0 ? points : 0), ZR_NULL_VALUE);
    return v;
}

} // namespace

// Returns 0 only when the stepper stops the work, else 1, even without a database. Lines finished
// before a stop keep their new values, while *replaced still reads 0 because the count is stored
// only at the end.
int DatabaseProcessor::ReplaceColumnData(const std::vector<int>& lines, int column, const QString& value,
                                         const QString& replacement, bool matchCase, bool whole, long long* replaced)
{
    long long count = 0;
    if (replaced)
        *replaced = 0;
    if (!m_db)
        return 1;
    const zrsearch::ZrCellMatcher matcher = zrsearch::ZrCellMatcher::ForReplace(value, matchCase, whole);
    const long long total = SearchToolTotalPoints(*m_db, lines);
    long long done = 0;
    for (int l : lines) {
        ZrLine* line = m_db->GetLine(l);
        // Step gets the points of the lines before this one. A scope without points passes a total
        // of 1 instead of 0.
        if (m_stepper && !m_stepper->Step(done, total > 0 ? total : 1))
            return 0;
        if (!line)
            continue;
        done += line->GetPointCount();
        ZrChannel* ch = line->GetChannel(column);
        if (!ch)
            continue;
        const zrsearch::ZrColumnCells cells(ch, zrsearch::ZrCellTextKind::Shown);
        const int n = cells.Count();
        std::vector<double> values;
        std::vector<QString> texts;
        bool changed = false;
        QString fresh;
        for (int i = 0; i < n; ++i) {
            if (!matcher.Matches(cells, i))
                continue;
            // Two tests decide a hit: the matcher picks the cell, then ReplacedText must also
            // succeed. A cell that fails the second one is neither changed nor counted.
            const QString text = cells.Text(i);
            if (!zrsearch::ReplacedText(text, value, replacement, matchCase, whole, fresh))
                continue;
            // The column is copied at its first hit only, so a column without hits is never copied
            // or written back.
            if (!changed) {
                if (cells.IsText())
                    texts = ch->GetChannelTexts();
                else
                    values = ch->GetChannelValues();
                changed = true;
            }
            if (cells.IsText())
                texts[size_t(i)] = fresh;
            else
                values[size_t(i)] = zrsearch::ReplacementValue(fresh, ch->GetChannelFormat());
            ++count;
        }
        // The write waits until the cell loop is over. The matcher therefore reads cells from a
        // column that has not been touched yet, and each changed column is written once.
        if (changed) {
            if (cells.IsText())
                ch->SetChannelTexts(texts);
            else
                ch->SetChannelData(values.data(), static_cast<int>(values.size()));
        }
    }
    if (replaced)
        *replaced = count;
    return 1;
}

// Each line is handed to the mask rules on its own, so a run of repeats is not followed from one
// line into the next. Returns 0 only on a stop by the stepper.
int DatabaseProcessor::MaskRepeats(int channel, int method)
{
    if (!m_db)
        return 1;
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    const long long total = SearchToolTotalPoints(*m_db, lines);
    long long done = 0;
    for (int l : lines) {
        if (m_stepper && !m_stepper->Step(done, total > 0 ? total : 1))
            return 0;
        ZrLine* line = m_db->GetLine(l);
        if (!line)
            continue;
        done += line->GetPointCount();
        ZrChannel* ch = line->GetChannel(channel);
        if (!ch)
            continue;
        if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
            std::vector<QString> texts = ch->GetChannelTexts();
            // The rules edit the local copy and report whether anything changed; only then is the
            // column written.
            if (zrrepeat::MaskRepeatedTexts(texts, method))
                ch->SetChannelTexts(texts);
        } else {
            std::vector<double> values = ch->GetChannelValues();
            if (zrrepeat::MaskRepeatedNumbers(values, method))
                ch->SetChannelData(values.data(), static_cast<int>(values.size()));
        }
    }
    return 1;
}

// False means no database, a column index out of range or a stop by the stepper. Lines collated
// before a stop stay collated.
bool DatabaseProcessor::CollateSameLocation(int x, int y, int target, int method, long long range)
{
    if (!m_db)
        return false;
    const int columns = m_db->GetChannelCount();
    if (x < 0 || y < 0 || target < 0 || x >= columns || y >= columns || target >= columns)
        return false;
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    const long long total = SearchToolTotalPoints(*m_db, lines);
    long long done = 0;
    for (int l : lines) {
        if (m_stepper && !m_stepper->Step(done, total > 0 ? total : 1))
            return false;
        ZrLine* line = m_db->GetLine(l);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        done += n;
        ZrChannel* tc = line->GetChannel(target);
        if (!tc)
            continue;
        // All three vectors are brought to n entries, so index i means the same point in each,
        // even when a column is shorter than the line.
        const std::vector<double> xs = SearchToolLineValues(line->GetChannel(x), n);
        const std::vector<double> ys = SearchToolLineValues(line->GetChannel(y), n);
        std::vector<double> ts = SearchToolLineValues(tc, n);
        if (!zrrepeat::CollateSameLocationValues(xs, ys, ts, method, range))
            continue;
        // Only present targets change: the column keeps its own length.
        const int own = tc->GetChannelPointCount();
        // With 10 points and a target of 7 samples, shared is 7 and results for slots 7 to 9 are
        // dropped. With 12 samples it is 10, and samples 10 and 11 stay as they are.
        const int shared = own < n ? own : n;
        if (tc->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
            std::vector<QString> texts = tc->GetChannelTexts();
            // The target is still unwritten here, so this gives the numbers from before the
            // collation. Only cells whose number differs are formatted anew; the others keep their
            // text exactly as it was, and a null result becomes an empty text.
            const std::vector<double> before = SearchToolLineValues(tc, n);
            for (int i = 0; i < shared; ++i)
                if (ts[size_t(i)] != before[size_t(i)])
                    texts[size_t(i)] = ts[size_t(i)] == ZR_NULL_VALUE ? QString() : zr::FormatShortest(ts[size_t(i)]);
            tc->SetChannelTexts(texts);
        } else {
            std::vector<double> values = tc->GetChannelValues();
            for (int i = 0; i < shared; ++i)
                values[size_t(i)] = ts[size_t(i)];
            tc->SetChannelData(values.data(), static_cast<int>(values.size()));
        }
    }
    return true;
}
