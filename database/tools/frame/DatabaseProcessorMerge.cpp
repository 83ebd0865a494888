// The work of the line tools that build lines from other lines: Copy Line,
// Merge Lines and Collate Lines by Reference Column.
//
// Points move in bulk: each column of a line is read once, the new columns
// are gathered in memory, a new line is created with its final point count,
// and each column of a line is written once. Values are carried exactly
// (numbers as doubles, text columns as their texts), missing values stay
// missing, and a column shorter than its line reads as missing values past
// its end, as its line's rows do.
#include "database/tools/frame/DatabaseProcessor.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {

// Steps the stepper at most once per block of this many points moved (and at
// the end of each column), so that a run over millions of points costs no
// more in progress calls than one over a few thousand.
constexpr long long kMergeStepBlock = 1 << 16;

// One column of a line read in bulk: numbers for a numeric column, texts for
// a text column.
struct MergeColumnData {
    bool text = false;
    std::vector<double> values;
    std::vector<QString> texts;

    size_t size() const { return text ? texts.size() : values.size(); }
};

bool MergeIsText(const ZrChannel* channel)
{
    return channel->GetChannelDataStyle() != ZR_STYLE_NUMERIC;
}

// Channel `channel` read whole and cut or padded with missing values to
// `rows` (the line's point count).
void MergeReadColumn(const ZrChannel* channel, int rows, MergeColumnData& out)
{
    out.text = MergeIsText(channel);
    if (out.text) {
        out.values.clear();
        out.texts = channel->GetChannelTexts();
        out.texts.resize(size_t(rows));
    } else {
        out.texts.clear();
        out.values = channel->GetChannelValues();
        out.values.resize(size_t(rows), ZR_NULL_VALUE);
    }
}

// Appends the first `rows` rows of `source` (rows past its end are missing)
// to `out`.
void MergeAppendRows(const ZrChannel* source, int rows, MergeColumnData& out)
{
    if (out.text) {
        std::vector<QString> texts = source->GetChannelTexts();
        const size_t keep = std::min(texts.size(), size_t(rows));
        out.texts.insert(out.texts.end(), std::make_move_iterator(texts.begin()),
                         std::make_move_iterator(texts.begin() + std::ptrdiff_t(keep)));
        out.texts.resize(out.texts.size() + (size_t(rows) - keep));
    } else {
        const std::vector<double> values = source->GetChannelValues();
        const size_t keep = std::min(values.size(), size_t(rows));
        out.values.insert(out.values.end(), values.begin(), values.begin() + std::ptrdiff_t(keep));
        out.values.resize(out.values.size() + (size_t(rows) - keep), ZR_NULL_VALUE);
    }
}

// Replaces the whole of `channel` by `data` (one write).
bool MergeWriteColumn(ZrChannel* channel, const MergeColumnData& data)
{
    if (data.size() > size_t(INT_MAX))
        return false;
    if (data.text)
        return channel->SetChannelTexts(data.texts);
    return channel->SetChannelData(data.values.data(), int(data.values.size()));
}

QString MergeTooManyPointsText(long long points)
{
    return Lang("A line cannot hold %1 points.", "测线不能包含%1个点。").arg(points);
}

// The reference text of a numeric value: fixed notation with `decimals`
// places ("12.00"); the missing value has none.
QString MergeReferenceNumber(double value, int decimals)
{
    if (value == ZR_NULL_VALUE)
        return QString();
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

// Groups equal texts: an open-addressing table of group numbers keyed by a
// cheap hash of the text's UTF-16 units. A reference column holds a few
// hundred names over millions of points, so the table stays in cache.
class MergeTextGroups {
public:
    // The group of `text` among `groups`, or -1 after noting that the next
    // group (groups.size()) will be `text`.
    int Find(const QString& text, const std::vector<QString>& groups)
    {
        const uint64_t h = Hash(text);
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        size_t i = size_t(h) & (m_slots.size() - 1);
        while (m_slots[i] >= 0) {
            const int g = m_slots[i];
            if (m_hashes[size_t(g)] == h && groups[size_t(g)] == text)
                return g;
            i = (i + 1) & (m_slots.size() - 1);
        }
        m_slots[i] = int(groups.size());
        m_hashes.push_back(h);
        ++m_used;
        return -1;
    }

private:
    static uint64_t Hash(const QString& text)
    {
        uint64_t h = 1469598103934665603ull;
        const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype k = 0, n = text.size(); k < n; ++k)
            h = (h ^ p[k]) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    void Grow()
    {
        std::vector<int> table(m_slots.empty() ? 1024 : m_slots.size() * 2, -1);
        for (size_t g = 0; g < m_hashes.size(); ++g) {
            size_t i = size_t(m_hashes[g]) & (table.size() - 1);
            while (table[i] >= 0)
                i = (i + 1) & (table.size() - 1);
            table[i] = int(g);
        }
        m_slots.swap(table);
    }

    std::vector<int> m_slots;
    std::vector<uint64_t> m_hashes;
    size_t m_used = 0;
};

// A target line of the collation: an existing line (possibly the collated
// line itself) or one to be created.
struct MergeCollateTarget {
    int line = -1;        // existing line, or the new line once created
    bool created = false; // made by this run
    QString type;
    QString number;
    int basePoints = 0;   // the points it had before the run
    int count = 0;        // points it receives
    int offset = 0;       // its first entry in the gathered order
};

} // namespace

int DatabaseProcessor::CopyLine(int source, int target, const QString& type, const QString& number)
{
    m_failure.clear();
    if (!m_db)
        return 0;
    ZrDataBase& db = *m_db;
    ZrLine* from = db.GetLine(source);
    if (!from || target >= db.GetLineCount())
        return 0;
    const int rows = from->GetPointCount();
    if (target < 0) {
        target = db.AddLine(rows, QString(), QString());
        if (target < 0) {
            m_failure = db.GetLastError();
            return 0;
        }
        db.SetLineFullName(target, type, number);
        db.SelectLine(target, db.GetLineSelect(source));
        // The new line may have moved the line objects: take the source again.
        from = db.GetLine(source);
    }
    ZrLine* to = db.GetLine(target);
    const int channels = from->GetChannelCount();
    const long long total = (long long)rows * channels;
    MergeColumnData column;
    for (int c = 0; c < channels; ++c) {
        ZrChannel* in = from->GetChannel(c);
        ZrChannel* out = to->GetChannel(c);
        if (!in || !out)
            continue;
        MergeReadColumn(in, rows, column);
        if (!MergeWriteColumn(out, column)) {
            m_failure = MergeTooManyPointsText(rows);
            return 0;
        }
        if (m_stepper && !m_stepper->Step((long long)(c + 1) * rows, total))
            return 0;
    }
    db.SetIndex(target);
    return 1;
}

int DatabaseProcessor::MergeLines(int firstLine, std::vector<int>& lines, int existingOutput,
                                  const QString& outputName, int retain)
{
    m_failure.clear();
    if (!m_db)
        return 0;
    ZrDataBase& db = *m_db;
    const bool replacing = existingOutput >= 0 && existingOutput < db.GetLineCount();
    const LineIndex replaced = replacing ? db.GetLineIndex(existingOutput) : LineIndex();
    lines.insert(lines.begin(), firstLine);

    // The merged line is made with its final point count.
    std::vector<int> rows(lines.size(), 0);
    long long total = 0;
    for (size_t e = 0; e < lines.size(); ++e) {
        const ZrLine* line = db.GetLine(lines[e]);
        rows[e] = line ? line->GetPointCount() : 0;
        total += rows[e];
    }
    // The new line, the deletions and every column reach the journal together.
    ZrBulkChange bulk(db);
    const int merged = db.AddLine(total > INT_MAX ? INT_MAX : int(total), QString(), QString());
    if (merged < 0) {
        m_failure = db.GetLastError();
        return 0;
    }

    ZrLine* out = db.GetLine(merged);
    const int channels = out->GetChannelCount();
    const long long work = total * channels;
    long long done = 0;
    long long lastStep = 0;
    MergeColumnData column;
    for (int c = 0; c < channels; ++c) {
        ZrChannel* target = out->GetChannel(c);
        if (!target)
            continue;
        column.text = MergeIsText(target);
        column.values.clear();
        column.texts.clear();
        if (column.text)
            column.texts.reserve(size_t(total));
        else
            column.values.reserve(size_t(total));
        for (size_t e = 0; e < lines.size(); ++e) {
            ZrLine* line = db.GetLine(lines[e]);
            ZrChannel* source = line ? line->GetChannel(c) : nullptr;
            if (source)
                MergeAppendRows(source, rows[e], column);
            else if (column.text)
                column.texts.resize(column.texts.size() + size_t(rows[e]));
            else
                column.values.resize(column.values.size() + size_t(rows[e]), ZR_NULL_VALUE);
            done += rows[e];
            if (m_stepper && done - lastStep >= kMergeStepBlock) {
                lastStep = done;
                if (!m_stepper->Step(done, work))
                    return 0;
            }
        }
        if (!MergeWriteColumn(target, column)) {
            m_failure = MergeTooManyPointsText(total);
            return 0;
        }
        if (m_stepper) {
            lastStep = done;
            if (!m_stepper->Step(done, work))
                return 0;
        }
    }

    // The name: a leading type letter gives the type; "D" (Defined) is
    // dropped like the other letters, any other first character of a
    // Defined name is part of the name.
    const QString type = zrtool::LineTypeNameFromLetter(outputName);
    QString number = outputName;
    if (type != QLatin1String("Defined")
        || (!number.isEmpty() && (number.at(0) == QLatin1Char('D') || number.at(0) == QLatin1Char('d'))))
        number = number.mid(1).trimmed();
    db.SetLineFullName(merged, type, number);
    // The merged line stands in for the line it replaces.
    if (replacing)
        db.SetLineIndex(merged, replaced);

    // Every line to delete is deleted once, from the highest index down so
    // that the indices still to come stay valid. A line listed twice (line 1
    // picked again, or replaced by the result) must not take its neighbour
    // with it on a second deletion.
    std::vector<int> doomed;
    if (retain == 0)
        doomed = lines;
    if (replacing)
        doomed.push_back(existingOutput);
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (int index : doomed)
        if (index >= 0 && index < merged)
            db.DeleteLine(index, 1);
    db.SetIndex(db.GetLineCount() - 1);
    return 1;
}

int DatabaseProcessor::NeatenLineChannel(int lineIndex, int channel, int removeFlag)
{
    m_failure.clear();
    if (!m_db)
        return 0;
    ZrDataBase& db = *m_db;
    ZrLine* source = db.GetLine(lineIndex);
    ZrChannel* reference = source && channel >= 0 ? source->GetChannel(channel) : nullptr;
    if (!reference)
        return 0;
    const int n = source->GetPointCount();
    const int channels = source->GetChannelCount();

    // 1. The reference text of every point, as groups of equal texts (in
    //    order of first appearance), so that a name is worked out once.
    std::vector<int> slotOfPoint(size_t(n), 0);
    std::vector<QString> groupText;
    {
        MergeTextGroups groupOfText;
        const auto groupOf = [&](const QString& text) {
            const int g = groupOfText.Find(text, groupText);
            if (g >= 0)
                return g;
            groupText.push_back(text);
            return int(groupText.size()) - 1;
        };
        if (MergeIsText(reference)) {
            const std::vector<QString> texts = reference->GetChannelTexts();
            const QString none;
            for (int i = 0; i < n; ++i)
                slotOfPoint[size_t(i)] = groupOf(size_t(i) < texts.size() ? texts[size_t(i)] : none);
        } else {
            const std::vector<double> values = reference->GetChannelValues();
            const int decimals = std::clamp(reference->GetChannelDecimals(), 0, 30);
            // Equal values give equal texts: each distinct value is formatted once.
            std::unordered_map<uint64_t, int> groupOfBits;
            for (int i = 0; i < n; ++i) {
                const double v = size_t(i) < values.size() ? values[size_t(i)] : ZR_NULL_VALUE;
                uint64_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                const auto it = groupOfBits.find(bits);
                int g = 0;
                if (it != groupOfBits.end()) {
                    g = it->second;
                } else {
                    g = groupOf(MergeReferenceNumber(v, decimals));
                    groupOfBits.emplace(bits, g);
                }
                slotOfPoint[size_t(i)] = g;
            }
        }
    }

    // 2. The target of every group: the first line of that type (ignoring
    //    case) and number (exactly), else a new line, in order of first
    //    appearance.
    std::vector<MergeCollateTarget> targets;
    std::vector<int> slotOfGroup(groupText.size(), -1);
    {
        using Key = std::pair<QString, QString>;
        QHash<Key, int> lineOfName;
        const int lineCount = db.GetLineCount();
        lineOfName.reserve(lineCount);
        for (int l = 0; l < lineCount; ++l) {
            const LineIndex info = db.GetLineIndex(l);
            const Key key(info.lineStyle.toCaseFolded(), info.lineNo);
            if (!lineOfName.contains(key))
                lineOfName.insert(key, l);
        }
        QHash<Key, int> slotOfName;
        for (size_t g = 0; g < groupText.size(); ++g) {
            const QString& text = groupText[g];
            const QString type = ProcessTools::GetLineStyle(text);
            QString number = text;
            if (type.compare(QLatin1String("Defined"), Qt::CaseInsensitive) != 0
                || (!text.isEmpty() && (text.at(0) == QLatin1Char('D') || text.at(0) == QLatin1Char('d'))))
                number = text.mid(1);
            if (number.isEmpty())
                number = QStringLiteral("Null");
            const Key key(type.toCaseFolded(), number);
            auto slot = slotOfName.constFind(key);
            if (slot == slotOfName.constEnd()) {
                MergeCollateTarget t;
                const auto existing = lineOfName.constFind(key);
                if (existing != lineOfName.constEnd()) {
                    t.line = existing.value();
                    const ZrLine* line = db.GetLine(t.line);
                    t.basePoints = line ? line->GetPointCount() : 0;
                } else {
                    t.created = true;
                }
                t.type = type;
                t.number = number;
                slot = slotOfName.insert(key, int(targets.size()));
                targets.push_back(std::move(t));
            }
            slotOfGroup[g] = slot.value();
        }
    }

    // 3. Each target's points, in point order (a stable counting sort).
    for (int i = 0; i < n; ++i) {
        int& s = slotOfPoint[size_t(i)];
        s = slotOfGroup[size_t(s)];
        ++targets[size_t(s)].count;
    }
    int sourceSlot = -1;
    {
        int offset = 0;
        for (size_t s = 0; s < targets.size(); ++s) {
            MergeCollateTarget& t = targets[s];
            t.offset = offset;
            offset += t.count;
            if (!t.created && t.line == lineIndex) {
                sourceSlot = int(s);
                // With the remove flag the line keeps only what it receives.
                t.basePoints = removeFlag ? 0 : n;
            }
        }
    }
    std::vector<int> order(static_cast<size_t>(n));
    {
        std::vector<int> next(targets.size());
        for (size_t s = 0; s < targets.size(); ++s)
            next[s] = targets[s].offset;
        for (int i = 0; i < n; ++i)
            order[size_t(next[size_t(slotOfPoint[size_t(i)])]++)] = i;
    }
    int firstTarget = n > 0 ? slotOfPoint[0] : -1;

    // 4. The new lines, each with its final point count. They and every
    //    column written reach the journal together at the end: n new lines
    //    would otherwise write the line order n times.
    ZrBulkChange bulk(db);
    for (MergeCollateTarget& t : targets) {
        if (!t.created)
            continue;
        t.line = db.AddLine(t.count, QString(), QString());
        if (t.line < 0) {
            m_failure = db.GetLastError();
            return 0;
        }
        db.SetLineFullName(t.line, t.type, t.number);
    }
    if (firstTarget >= 0)
        firstTarget = targets[size_t(firstTarget)].line;
    source = db.GetLine(lineIndex);

    // 5. Column by column: the source column is read once and each target's
    //    column written once (its earlier points first, filled up to its
    //    point count, then the points it receives).
    const long long work = (long long)n * channels;
    long long done = 0;
    long long lastStep = 0;
    MergeColumnData from;
    MergeColumnData to;
    for (int c = 0; c < channels; ++c) {
        ZrChannel* in = source->GetChannel(c);
        if (!in)
            continue;
        MergeReadColumn(in, n, from);
        for (size_t s = 0; s < targets.size(); ++s) {
            const MergeCollateTarget& t = targets[s];
            ZrLine* line = db.GetLine(t.line);
            ZrChannel* out = line ? line->GetChannel(c) : nullptr;
            if (!out)
                continue;
            const long long points = (long long)t.basePoints + t.count;
            if (points > INT_MAX) {
                m_failure = MergeTooManyPointsText(points);
                return 0;
            }
            to.text = from.text;
            if (int(s) == sourceSlot) {
                if (to.text)
                    to.texts.assign(from.texts.begin(), from.texts.begin() + t.basePoints);
                else
                    to.values.assign(from.values.begin(), from.values.begin() + t.basePoints);
            } else if (t.basePoints > 0 && !t.created) {
                MergeReadColumn(out, t.basePoints, to);
                to.text = from.text;
            } else {
                to.texts.clear();
                to.values.clear();
            }
            const int* pick = order.data() + t.offset;
            if (to.text) {
                to.texts.reserve(size_t(points));
                for (int k = 0; k < t.count; ++k)
                    to.texts.push_back(from.texts[size_t(pick[k])]);
            } else {
                to.values.reserve(size_t(points));
                for (int k = 0; k < t.count; ++k)
                    to.values.push_back(from.values[size_t(pick[k])]);
            }
            if (!MergeWriteColumn(out, to)) {
                m_failure = MergeTooManyPointsText(points);
                return 0;
            }
            done += t.count;
            if (m_stepper && done - lastStep >= kMergeStepBlock) {
                lastStep = done;
                if (!m_stepper->Step(done, work))
                    return 0;
            }
        }
        if (m_stepper) {
            lastStep = done;
            if (!m_stepper->Step(done, work))
                return 0;
        }
    }

    // 6. Without its own points the collated line goes (it kept those it
    //    received from itself).
    if (removeFlag && sourceSlot < 0) {
        db.DeleteLine(lineIndex, 1);
        if (firstTarget > lineIndex)
            --firstTarget;
    }
    // A line without points and kept changes nothing, the current line
    // included.
    if (n > 0 || removeFlag)
        db.SetIndex(firstTarget);
    return 1;
}
