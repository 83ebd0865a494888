// DatabaseProcessor: the sorting of points and of single columns.
#include "database/tools/frame/DatabaseProcessor.h"

#include <vector>

#include "database/tools/columns/sort/ZrSortOrder.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// A column's samples as n keys: slots past its end read as missing.
std::vector<double> SortKeyValues(ZrChannel* ch, int n)
{
    std::vector<double> v = ch->GetChannelValues();
    // The resize also cuts a column longer than n, so the keys match the line's points one to one.
    v.resize(size_t(n), ZR_NULL_VALUE);
    return v;
}

std::vector<QString> SortKeyTexts(ZrChannel* ch, int n)
{
    std::vector<QString> t = ch->GetChannelTexts();
    // Added slots are empty strings, the text counterpart of the null value used for numbers.
    t.resize(size_t(n));
    return t;
}

// Entry k of the permutation is the old index of the item that lands at k. Items {a, b, c} with
// {2, 0, 1} become {c, a, b}.
template <typename T> std::vector<T> SortGather(const std::vector<T>& items, const std::vector<int>& permutation)
{
    std::vector<T> out;
    out.reserve(permutation.size());
    for (int p : permutation)
        out.push_back(items[size_t(p)]);
    return out;
}

} // namespace

// The whole permutation is checked before a column moves, so a bad one leaves the line as it was.
// A false from the channel loop can come after earlier columns have already been reordered, so
// callers end their work on it.
bool DatabaseProcessor::ApplyPointOrder(int line, const std::vector<int>& permutation, bool skipProtected)
{
    ZrLine* l = m_db ? m_db->GetLine(line) : nullptr;
    if (!l)
        return false;
    const int n = l->GetPointCount();
    if (permutation.size() != size_t(n))
        return false;
    // The right length, the range test and no repeats together prove that each old row appears
    // exactly once. For n = 3, {0, 1, 3} fails on the range and {0, 2, 2} on the second 2; either
    // would lose a row.
    std::vector<char> seen(size_t(n), 0);
    for (int p : permutation) {
        if (p < 0 || p >= n || seen[size_t(p)])
            return false;
        seen[size_t(p)] = 1;
    }
    const int channels = l->GetChannelCount();
    for (int c = 0; c < channels; ++c) {
        ZrChannel* ch = l->GetChannel(c);
        // A protected column left out here keeps its old order while the other columns of the line
        // move.
        if (!ch || (skipProtected && ch->GetChannelProtect() != 0))
            continue;
        if (ch->GetChannelPointCount() >= n) {
            if (!ch->ResetSortData(permutation))
                return false;
            continue;
        }
        // The engine reorders only whole columns: a short one is filled up
        // first, else it would keep its order while the others move.
        if (ch->GetChannelDataStyle() == 0) {
            // With n = 4, samples {5, 7} are filled up to {5, 7, null, null}, and the permutation
            // {3, 1, 0, 2} gives {null, 7, 5, null}. The column is as long as the line afterwards.
            const std::vector<double> sorted = SortGather(SortKeyValues(ch, n), permutation);
            if (!ch->SetChannelData(sorted.data(), n))
                return false;
        } else if (!ch->SetChannelTexts(SortGather(SortKeyTexts(ch, n), permutation))) {
            return false;
        }
    }
    return true;
}

// Works on selected lines only and moves whole rows through ApplyPointOrder. A line changes only
// after its order is complete, so a stop while ordering leaves that line untouched but keeps the
// lines sorted before it. Having no database counts as success.
bool DatabaseProcessor::SortLinesByChannel(int channel, bool ascending, bool skipProtected)
{
    if (!m_db)
        return true;
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* key = line ? line->GetChannel(channel) : nullptr;
        const int n = line ? line->GetPointCount() : 0;
        if (!key || n == 0)
            continue;
        // The keys are turned into integer classes first. The direction is settled there, since
        // SelectionOrder gets only the classes and no ascending flag.
        std::vector<int> classes;
        if (key->GetChannelDataStyle() == 0)
            classes = zrsort::NumberClasses(SortKeyValues(key, n), ascending);
        else if (key->GetChannelDataStyle() == 1)
            classes = zrsort::TextClasses(SortKeyTexts(key, n), ascending);
        else
            continue;
        std::vector<int> permutation;
        const long long base = static_cast<long long>(i) * n;
        const long long total = static_cast<long long>(lines) * n;
        const bool done = zrsort::SelectionOrder(classes, permutation, [&](long long positions) {
            return !m_stepper || m_stepper->Step(base + positions, total);
        });
        if (!done)
            return false;
        // A line already in order is left alone, which also keeps its short columns from being
        // filled up.
        if (!zrsort::IsIdentity(permutation) && !ApplyPointOrder(i, permutation, skipProtected))
            return false;
    }
    return true;
}

// The keys go to KeyClasses in the order of channels, and one permutation per line then moves the
// rows. Stops and failures return false as in SortLinesByChannel.
bool DatabaseProcessor::SortLinesByChannels(const std::vector<int>& channels, const std::vector<bool>& ascending,
                                            bool skipProtected)
{
    if (!m_db)
        return true;
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        const int n = line ? line->GetPointCount() : 0;
        // One point cannot be out of order, and leaving out empty lines keeps the progress total
        // above 0.
        if (n < 2)
            continue;
        std::vector<zrsort::SortKey> keys;
        for (size_t k = 0; k < channels.size(); ++k) {
            ZrChannel* ch = line->GetChannel(channels[k]);
            // A missing channel is dropped from the keys. The direction is looked up by k, not by
            // the size of keys, so the keys after a gap still get their own direction.
            if (!ch)
                continue;
            zrsort::SortKey key;
            key.dataStyle = ch->GetChannelDataStyle();
            // A direction list shorter than the channel list is allowed: keys past its end sort
            // ascending.
            key.ascending = k < ascending.size() ? bool(ascending[k]) : true;
            if (key.dataStyle == 0)
                key.values = SortKeyValues(ch, n);
            else if (key.dataStyle == 1)
                key.texts = SortKeyTexts(ch, n);
            keys.push_back(std::move(key));
        }
        std::vector<int> permutation;
        const long long base = static_cast<long long>(i) * n;
        const long long total = static_cast<long long>(lines) * n;
        const bool done = zrsort::SelectionOrder(zrsort::KeyClasses(keys, n), permutation, [&](long long positions) {
            return !m_stepper || m_stepper->Step(base + positions, total);
        });
        if (!done)
            return false;
        if (!zrsort::IsIdentity(permutation) && !ApplyPointOrder(i, permutation, skipProtected))
            return false;
    }
    return true;
}

// Sorts the samples of one column and leaves the other columns alone, so values do not stay with
// their original points. Use the line sorts above to keep rows together. Returns 0 on a stop, else
// 1.
int DatabaseProcessor::SortChannelValues(int channel, bool ascending)
{
    if (!m_db)
        return 1;
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* ch = line ? line->GetChannel(channel) : nullptr;
        // The -1 for a missing line or channel falls under the same skip as a style that is
        // neither 0 nor 1, so ch is not null below.
        const int style = ch ? ch->GetChannelDataStyle() : -1;
        if (style != 0 && style != 1)
            continue;
        // The length is the column's own, not the line's, so nothing is filled up or cut here and
        // the sample count stays the same.
        const int n = ch->GetChannelPointCount();
        if (n == 0)
            continue;
        std::vector<double> values;
        std::vector<QString> texts;
        std::vector<int> classes;
        if (style == 0) {
            values = ch->GetChannelValues();
            classes = zrsort::NumberClasses(values, ascending);
        } else {
            texts = ch->GetChannelTexts();
            classes = zrsort::TextClasses(texts, ascending);
        }
        std::vector<int> permutation;
        const long long base = static_cast<long long>(i) * n;
        const long long total = static_cast<long long>(lines) * n;
        const bool done = zrsort::SelectionOrder(classes, permutation, [&](long long positions) {
            return !m_stepper || m_stepper->Step(base + positions, total);
        });
        if (!done)
            return 0;
        if (zrsort::IsIdentity(permutation))
            continue;
        if (style == 0) {
            const std::vector<double> sorted = SortGather(values, permutation);
            ch->SetChannelData(sorted.data(), n);
        } else {
            ch->SetChannelTexts(SortGather(texts, permutation));
        }
    }
    return 1;
}
