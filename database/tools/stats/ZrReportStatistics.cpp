/*
 * Gathers count, nulls, extremes, mean, deviation and sum over chosen rows of one column, or over
 * the columns of an array, across one or more lines. The request is first resolved into pieces,
 * each a channel with a row range. All pieces are then streamed twice through one buffer, since
 * the deviation needs the finished mean. The result carries the numbers and also their display
 * texts, which the dialog and the text report share. Progress is reported after each block, and a
 * cancel there ends the computation with false.
 */
#include "database/tools/stats/ZrReportStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zr {

namespace {

// Values read at a time: 65536 doubles, or 512 KiB. It is also the interval at which a cancel is
// noticed.
constexpr int kReportStatBlock = 1 << 16;

// One column of one line and the rows of it that are examined.
struct ReportStatPiece {
    ZrChannel* channel;
    int first;
    int count;
};

QString reportStatNumber(double v)
{
    // Fixed notation with six decimals: 1.5 becomes "1.500000", and 0.0000001 shows as "0.000000".
    return QString::asprintf("%f", v);
}

} // namespace

QString StatScopeText(int scope)
{
    switch (scope) {
    case kStatScopeCurrentLine:
        return Lang("Current Line", "当前测线");
    case kStatScopeSelectedLines:
        return Lang("Selected Lines", "选定测线");
    case kStatScopeAllLines:
        return Lang("All Lines", "所有测线");
    default:
        return QString();
    }
}

QString StatWholeRangeText()
{
    return Lang("All", "全部");
}

bool ComputeReportStatistic(ZrDataBase* db, const ZrReportStatInput& input, const ZrToolProgress& progress,
                            ZrReportStatResult& r)
{
    // Clears what an earlier call left in the result. After a cancel the names and range texts are
    // already filled in, but the figures still have their defaults.
    r = ZrReportStatResult();
    if (!db)
        return false;
    const bool arrayMode = input.arrayMode == 1;
    // Only -1 in both rows means the whole column.
    const bool wholeColumn = input.firstRow == -1 && input.lastRow == -1;

    // The lines, in database order.
    std::vector<int> lines;
    r.lineText = StatScopeText(input.scope);
    r.rangeText = StatWholeRangeText();
    const int lineCount = db->GetLineCount();
    if (input.scope == kStatScopeCurrentLine) {
        // Without a current line the list stays empty and the computation goes on with no data.
        if (db->GetIndex() >= 0)
            lines.push_back(db->GetIndex());
        // Rows are counted from 0 in the input and from 1 in the text, so rows 0 and 9 read "1 to
        // 10". The widening to long long keeps the + 1 from overflowing an int.
        if (!wholeColumn)
            r.rangeText = Lang("%1 to %2", "%1 至 %2").arg(static_cast<long long>(input.firstRow) + 1)
                              .arg(static_cast<long long>(input.lastRow) + 1);
    } else if (input.scope == kStatScopeSelectedLines) {
        for (int i = 0; i < lineCount; ++i)
            if (db->GetLineSelect(i))
                lines.push_back(i);
    } else if (input.scope == kStatScopeAllLines) {
        for (int i = 0; i < lineCount; ++i)
            lines.push_back(i);
    }

    // The columns, named after the current line's.
    std::vector<int> columns;
    r.labelText = arrayMode ? Lang("Array Name", "阵列名称") : Lang("Column Name", "列名称");
    if (ZrLine* current = db->GetCurLine()) {
        if (arrayMode) {
            r.columnName = input.arrayLabel;
            for (int c = 0; c < current->GetChannelCount(); ++c) {
                ZrChannel* ch = current->GetChannel(c);
                // Case is ignored here, so labels that differ only in case are gathered together.
                if (ch && ch->GetChannelArrayLabel().compare(input.arrayLabel, Qt::CaseInsensitive) == 0)
                    columns.push_back(c);
            }
        } else {
            if (ZrChannel* ch = current->GetChannel(input.column))
                r.columnName = ch->GetChannelName();
            // Only the index is kept. The same index is applied to each line below, so lines are
            // matched by column position and not by name.
            columns.push_back(input.column);
        }
    }

    // Every piece and its rows. A row range applies to one column of the
    // current line; outside the column its rows read as nulls, as a cell of
    // the sheet past a column's end does.
    std::vector<ReportStatPiece> pieces;
    long long total = 0;
    for (int l : lines) {
        ZrLine* line = db->GetLine(l);
        if (!line)
            continue;
        for (int c : columns) {
            ZrChannel* ch = line->GetChannel(c);
            if (!ch)
                continue;
            ReportStatPiece piece{ch, 0, ch->GetChannelPointCount()};
            if (input.scope == kStatScopeCurrentLine && !arrayMode && !wholeColumn) {
                // The launchers clamp the rows to the column; so does this.
                const int last = std::min(input.lastRow, piece.count - 1);
                // With 100 points, rows 90 to 120 are cut to 90 to 99, which is 10 values. A range
                // that starts past the end, or has a negative first row, adds no piece.
                if (input.firstRow < 0 || last < input.firstRow)
                    continue;
                piece.first = input.firstRow;
                piece.count = last - input.firstRow + 1;
            }
            if (piece.count <= 0)
                continue;
            // Summed as long long, because many lines together can exceed the range of an int.
            total += piece.count;
            pieces.push_back(piece);
        }
    }

    if (progress.begin)
        progress.begin(Lang("Statistics...", "统计中..."), 500);
    // Every return from here on goes through this helper, so a begin is matched by an end after a
    // cancel as well.
    const auto finish = [&](bool ok) {
        if (progress.end)
            progress.end();
        return ok;
    };

    // The buffer is no larger than the data needs, but holds at least one element even when there
    // are no pieces.
    std::vector<double> block(static_cast<size_t>(std::min<long long>(kReportStatBlock, std::max(1LL, total))));
    // Each value is visited twice, so the end of the first pass is half of the progress. The
    // counter below runs on through both passes and must not be reset between them.
    const long long steps = total * 2;
    long long done = 0;
    // Runs `visit` over every value of every piece, block by block.
    const auto pass = [&](auto&& visit) {
        for (const ReportStatPiece& p : pieces) {
            for (int at = 0; at < p.count;) {
                // A piece of 150000 values is read as 65536, 65536 and 18928.
                const int n = std::min(kReportStatBlock, p.count - at);
                // A block that cannot be read in full is counted as nulls throughout. Otherwise
                // values left in the buffer by the previous block could enter the sums.
                if (p.channel->GetValueRange(p.first + at, n, block.data()) != n)
                    std::fill(block.begin(), block.begin() + n, ZR_NULL_VALUE);
                for (int i = 0; i < n; ++i)
                    visit(block[static_cast<size_t>(i)]);
                at += n;
                done += n;
                if (progress.step && !progress.step(done, steps))
                    return false;
            }
        }
        return true;
    };

    // First pass: nulls, sum and extremes. The extremes start from the first
    // value, so values beyond any preset bound are still found.
    long long nulls = 0;
    long long valid = 0;
    double sum = 0.0;
    double maximum = 0.0;
    double minimum = 0.0;
    if (!pass([&](double v) {
            if (v == ZR_NULL_VALUE) {
                ++nulls;
                return;
            }
            sum += v;
            // The test for the first valid value matters: starting from the preset 0, a column of
            // -5 and -3 would report a maximum of 0.
            if (valid == 0 || !(maximum > v))
                maximum = v;
            if (valid == 0 || !(v > minimum))
                minimum = v;
            ++valid;
        }))
        return finish(false);
    const double mean = valid >= 1 ? sum / static_cast<double>(valid) : 0.0;

    // Second pass: the squared deviations from the mean.
    double squares = 0.0;
    // The values are read again rather than kept from the first pass, so memory use stays at one
    // block however long the columns are. A cancel is still possible here.
    if (!pass([&](double v) {
            if (v != ZR_NULL_VALUE) {
                const double d = mean - v;
                squares += d * d;
            }
        }))
        return finish(false);

    r.total = total;
    r.nulls = nulls;
    r.sum = sum;
    r.maximum = maximum;
    r.minimum = minimum;
    r.mean = mean;
    // Divides by the number of values, not by one less: 1 and 3 have the mean 2 and squares adding
    // up to 2, which gives 1.
    r.stdDev = valid > 0 ? std::sqrt(squares / static_cast<double>(valid)) : 0.0;
    // Without a valid value the numbers stay 0 and only the texts show a star, so a caller has to
    // use the texts, or compare nulls with total, to tell this from real zeros.
    const bool none = valid == 0;
    const QString star = QStringLiteral("*");
    r.maximumText = none ? star : reportStatNumber(r.maximum);
    r.minimumText = none ? star : reportStatNumber(r.minimum);
    r.meanText = none ? star : reportStatNumber(r.mean);
    r.stdDevText = none ? star : reportStatNumber(r.stdDev);
    r.sumText = none ? star : reportStatNumber(r.sum);
    r.dbPath = db->GetDbPath();
    if (progress.step)
        progress.step(steps, steps);
    return finish(true);
}

QString ReportStatisticText(const ZrReportStatResult& r)
{
    QString t;
    t += QStringLiteral("statistical information \n\n");
    t += QStringLiteral("Database: %1\n").arg(r.dbPath);
    t += QStringLiteral("Data Column: %1\n").arg(r.columnName);
    t += QStringLiteral("Line: %1\n").arg(r.lineText);
    t += QStringLiteral("Statistical Range (Point): %1\n\n").arg(r.rangeText);
    // The two counts are formatted from the numbers; the figures below reuse the prepared texts,
    // so the file shows the same digits or stars as the dialog.
    t += QStringLiteral("Number of Data Points: %1\n").arg(r.total);
    t += QStringLiteral("Number of Null Points: %1\n").arg(r.nulls);
    t += QStringLiteral("Minimum: %1\n").arg(r.minimumText);
    t += QStringLiteral("Maximum: %1\n").arg(r.maximumText);
    t += QStringLiteral("Mean: %1\n").arg(r.meanText);
    t += QStringLiteral("Standard Deviation: %1\n").arg(r.stdDevText);
    t += QStringLiteral("Arithmetic Sum: %1\n").arg(r.sumText);
    return t;
}

} // namespace zr
