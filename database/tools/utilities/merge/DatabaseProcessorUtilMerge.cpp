// The merge of whole databases into another: lines found by full name and
// columns by lower-case name through hash tables (a survey of thousands of
// lines and hundreds of columns would otherwise be searched once per line
// and column), and each column written once per line.
#include <QHash>

#include <algorithm>
#include <climits>
#include <memory>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace {

// The number of an array element's name: what C's atoi reads from the text
// between the last "[" and the last "]" (0 when there is none or it is no
// number; clamped to the int range).
int MergeElementNumber(const QString& name)
{
    const qsizetype open = name.lastIndexOf(QLatin1Char('['));
    const qsizetype close = name.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close <= open)
        return 0;
    const QString text = name.mid(open + 1, close - open - 1);
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

// Lower-case column name -> first column of that name.
QHash<QString, int> MergeColumnTable(const ZrDataBase& db)
{
    QHash<QString, int> table;
    const int n = db.GetChannelCount();
    table.reserve(n);
    // Backwards, so that the first column of a name wins.
    for (int i = n - 1; i >= 0; --i)
        table[db.GetChannelName(i).toLower()] = i;
    return table;
}

// Copies source rows [from, n) into target rows [from + offset, n + offset)
// of one column, in one write: numbers as numbers when both columns are
// numeric, else as texts the target reads (as a cell edit would). Rows past
// the source's end read missing; the target's other rows stay.
bool MergeColumnRows(ZrChannel* target, const ZrChannel* source, long long from, long long n, long long offset)
{
    if (from >= n)
        return true;
    const long long end = n + offset;
    const bool numeric = target->GetChannelDataStyle() == ZR_STYLE_NUMERIC
                         && source->GetChannelDataStyle() == ZR_STYLE_NUMERIC;
    // A target column still empty needs no read.
    const bool keepTarget = target->GetChannelPointCount() > 0;
    if (numeric) {
        // One buffer filled in place, left uninitialised where it is
        // written: the target's rows before the copied ones, the source's
        // rows, then the target's rows after them (rows past either
        // channel's end read missing).
        const long long size = std::max(end, static_cast<long long>(target->GetChannelPointCount()));
        auto out = std::make_unique_for_overwrite<double[]>(size_t(size));
        const long long start = from + offset;
        if (start > 0 && target->GetValueRange(0, int(start), out.get()) != int(start))
            return false;
        if (source->GetValueRange(int(from), int(n - from), out.get() + start) != int(n - from))
            return false;
        if (size > end && target->GetValueRange(int(end), int(size - end), out.get() + end) != int(size - end))
            return false;
        return target->SetChannelData(out.get(), int(size));
    }
    const std::vector<QString> src = source->GetChannelTexts();
    std::vector<QString> out = keepTarget ? target->GetChannelTexts() : std::vector<QString>();
    if (static_cast<long long>(out.size()) < end)
        out.resize(size_t(end));
    const long long have = std::min<long long>(n, static_cast<long long>(src.size()));
    for (long long r = from; r < n; ++r)
        out[size_t(r + offset)] = r < have ? src[size_t(r)] : QString();
    return target->SetChannelTexts(out);
}

// The rows of one line: column i of `channels` goes into raw column
// targets[i] (-1: none), rows P.. only where `kept[i]` in mode "Merge".
int MergeLineColumns(ZrLine* target, ZrLine* source, const std::vector<int>& targets, const std::vector<char>& kept,
                     const std::vector<int>& channels, int mode, QString& failure, ZrDataBase* db)
{
    const long long p = target->GetPointCount();
    const long long n = source->GetPointCount();
    const long long rows = mode == DatabaseProcessor::kMergeAppendMerge ? p + n : std::max(p, n);
    if (!zrtool::RowsWithinLimit(rows)) {
        failure = zrtool::RowLimitText(target->GetLineFullName());
        return 0;
    }
    for (size_t i = 0; i < channels.size(); ++i) {
        ZrChannel* from = source->GetChannel(channels[i]);
        ZrChannel* to = target->GetChannel(targets[i]);
        if (!from || !to)
            continue;
        long long first = 0;
        long long offset = 0;
        if (mode == DatabaseProcessor::kMergeKeep && kept[i])
            first = p;
        else if (mode == DatabaseProcessor::kMergeAppendMerge)
            offset = p;
        if (!MergeColumnRows(to, from, first, n, offset)) {
            failure = db ? db->GetLastError() : QString();
            return 0;
        }
    }
    // The line grows to its rows also where no column was written.
    const long long now = target->GetPointCount();
    if (now < rows)
        target->InsertRow(int(now), int(rows - now));
    return 1;
}

} // namespace

int DatabaseProcessor::MergeLineData(ZrLine* target, ZrLine* source, const std::vector<int>& columnMap,
                                     const std::vector<int>& channels, int mode)
{
    m_failure.clear();
    if (!target || !source || columnMap.size() != channels.size() || mode < kMergeKeep || mode > kMergeAppendMerge)
        return 0;
    std::vector<int> targets(columnMap);
    std::vector<char> kept(columnMap.size(), 0);
    for (size_t i = 0; i < channels.size(); ++i) {
        if (columnMap[i] >= 0)
            continue;
        kept[i] = 1;
        ZrChannel* from = source->GetChannel(channels[i]);
        targets[i] = from ? target->GetChannelIndex(from->GetChannelName()) : -1;
    }
    return MergeLineColumns(target, source, targets, kept, channels, mode, m_failure, m_db);
}

int DatabaseProcessor::MergeDatabase(const std::vector<ZrDataBase*>& sources, unsigned lineChoice,
                                     unsigned columnChoice, int mode)
{
    m_failure.clear();
    if (!m_db || mode < kMergeKeep || mode > kMergeAppendMerge)
        return 0;
    ZrDataBase& raw = *m_db;
    // The lines and columns a source needs are made first, reaching the
    // journal together (each AddLine would otherwise write the whole line
    // order); the values are written afterwards, outside the bulk, where
    // whole columns stay in memory without a second copy at its end.
    struct MergeBulkScope {
        ZrDataBase& db;
        explicit MergeBulkScope(ZrDataBase& d) : db(d) { db.BeginBulkChange(); }
        ~MergeBulkScope() { db.EndBulkChange(); }
        MergeBulkScope(const MergeBulkScope&) = delete;
        MergeBulkScope& operator=(const MergeBulkScope&) = delete;
    };

    if (raw.IsEmptyDb() && raw.GetLineCount() > 0)
        raw.DeleteLine(0, 1);

    const long long sourceCount = static_cast<long long>(sources.size());
    for (long long v = 0; v < sourceCount; ++v) {
        ZrDataBase* src = sources[size_t(v)];
        if (!src || src == &raw || src->IsEmptyDb())
            continue;

        std::vector<int> lines;
        if (lineChoice <= 1) {
            for (int j = 0; j < src->GetLineCount(); ++j)
                if (lineChoice == 1 || src->GetLineSelect(j))
                    lines.push_back(j);
        }
        std::vector<int> channels;
        if (columnChoice <= 1) {
            for (int c = 0; c < src->GetChannelCount(); ++c)
                if (columnChoice == 1 || src->GetShowChannel(c))
                    channels.push_back(c);
        }

        auto bulk = std::make_unique<MergeBulkScope>(raw);
        // Column pass.
        ZrLine* sourceLine = src->GetCurLine();
        if (!sourceLine && src->GetLineCount() > 0)
            sourceLine = src->GetLine(0);
        QHash<QString, int> names = MergeColumnTable(raw);
        std::vector<int> columnMap;
        columnMap.reserve(channels.size());
        for (int c : channels) {
            const QString name = src->GetChannelName(c);
            const auto found = names.constFind(name.toLower());
            if (found != names.constEnd()) {
                columnMap.push_back(mode == kMergeKeep ? -1 : found.value());
                continue;
            }
            ChannelHead head;
            src->GetChannelHead(c, head);
            int index = -1;
            int position = -1;
            if (!head.arrayLabel.isEmpty()) {
                const int element = MergeElementNumber(name);
                bool before = false;
                for (int i = 0; i < raw.GetChannelCount(); ++i) {
                    ChannelHead other;
                    if (!raw.GetChannelHead(i, other)
                        || other.arrayLabel.compare(head.arrayLabel, Qt::CaseInsensitive) != 0)
                        continue;
                    position = i;
                    if (element < MergeElementNumber(other.name)) {
                        before = true;
                        break;
                    }
                }
                if (position >= 0) {
                    if (!before)
                        ++position;
                    index = raw.InsertChannel(name, head.dataStyle, position);
                    if (index >= 0)
                        for (int& entry : columnMap)
                            if (entry >= index)
                                ++entry;
                }
            }
            if (position < 0)
                index = raw.AddChannel(name, head.dataStyle, 1);
            if (index < 0) {
                m_failure = raw.GetLastError();
                return 0;
            }
            raw.SetChannelUnit(index, head.unit);
            raw.SetChannelArrayLabel(index, head.arrayLabel);
            raw.SetChannelFormat(index, head.format);
            raw.SetChannelDecimals(index, head.decimals);
            raw.SetChannelProtect(index, head.protect ? 1 : 0);
            raw.SetChannelShow(index, head.show);
            if (ZrChannel* ch = sourceLine ? sourceLine->GetChannel(c) : nullptr) {
                raw.SetChannelIncrement(index, ch->GetChannelIncrement());
                raw.SetChannelFidStart(index, ch->GetChannelFidStart());
            }
            columnMap.push_back(index);
            names = MergeColumnTable(raw);
        }

        // The raw column of every transferred column, found once.
        std::vector<int> rawColumns(columnMap);
        std::vector<char> kept(columnMap.size(), 0);
        for (size_t i = 0; i < channels.size(); ++i) {
            if (columnMap[i] >= 0)
                continue;
            kept[i] = 1;
            rawColumns[i] = names.value(src->GetChannelName(channels[i]).toLower(), -1);
        }

        // Line pass: full name -> first raw line of that name.
        QHash<QString, int> lineOf;
        lineOf.reserve(raw.GetLineCount() + int(lines.size()));
        for (int i = raw.GetLineCount() - 1; i >= 0; --i)
            lineOf[raw.GetLineFullName(i)] = i;
        const long long total = static_cast<long long>(lines.size());
        std::vector<int> targets(size_t(total), -1);
        for (long long k = 0; k < total; ++k) {
            const int j = lines[size_t(k)];
            ZrLine* from = src->GetLine(j);
            if (!from)
                continue;
            const QString fullName = from->GetLineFullName();
            const LineIndex record = src->GetLineIndex(j);
            const auto match = lineOf.constFind(fullName);
            int target = -1;
            if (match != lineOf.constEnd() && mode != kMergeAppend) {
                target = match.value();
            } else if (match != lineOf.constEnd()) {
                target = raw.AddLine(0, QString(), QString());
                if (target < 0) {
                    m_failure = raw.GetLastError();
                    return 0;
                }
                raw.SetLineFullName(target, record.lineStyle, record.lineNo);
                ZrLine* added = raw.GetLine(target);
                added->SetLineFlightNo(record.flightNo);
                added->SetLineDate(record.date);
                added->SetLineSelect(record.select);
            } else {
                CreateLineInfo info;
                info.lineStyle = record.lineStyle;
                info.lineNo = record.lineNo;
                info.date = record.date;
                info.flightNo = record.flightNo;
                info.version = record.version;
                info.select = record.select;
                if (!raw.AddLine(info)) {
                    m_failure = raw.GetLastError();
                    if (m_failure.isEmpty())
                        m_failure = Lang("The line %1 cannot be added.", "无法添加测线%1。").arg(fullName);
                    return 0;
                }
                target = raw.GetLineCount() - 1;
            }
            const QString targetName = raw.GetLineFullName(target);
            if (!lineOf.contains(targetName))
                lineOf.insert(targetName, target);
            targets[size_t(k)] = target;
        }
        bulk.reset();

        // Value pass, in the same order: a later source line of an earlier
        // one's name lands on the rows that one left.
        for (long long k = 0; k < total; ++k) {
            if (targets[size_t(k)] < 0)
                continue;
            if (!MergeLineColumns(raw.GetLine(targets[size_t(k)]), src->GetLine(lines[size_t(k)]), rawColumns, kept,
                                  channels, mode, m_failure, m_db))
                return 0;
            if (m_stepper && !m_stepper->Step(v * total + k + 1, total * sourceCount))
                return 0;
        }
    }
    return 1;
}
