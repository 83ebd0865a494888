/*
 * Turns channel values into text and back, maps grid rows to points, and works out colours and
 * grid sizes, without keeping any state between calls. MappingForLine reads the line once into a
 * RowMapping, whose methods then compute from those stored numbers, so the mapping must be built
 * again when the line or its master changes. Text going in passes through ParseClipboardTable to
 * be split and ParseCellValue to be read; FormatChannelValue goes the other way.
 */
#include "database/spreadsheet/ZrGridLogic.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"

QString FormatChannelValue(double value, int decimals, int format)
{
    // This test comes before the format choice, so missing, infinite and huge values give empty
    // text in every format.
    if (value == ZR_NULL_VALUE || !std::isfinite(value) || std::fabs(value) > 1e15)
        return QString();
    if (format != 0)
        return ProcessTools::FormatVal2Str(format, decimals, value);
    // Decimals come from a file: keep them to what a double can show.
    const int places = decimals < 0 ? 2 : std::min(decimals, 20);
    return QString::number(value, 'f', places);
}

namespace zr::grid {

QString Text(const char* english, const char* chinese)
{
    return QString::fromUtf8(zr::IsEnglish() ? english : chinese);
}

int RowMapping::PointOf(int row) const
{
    if (row < 0 || row >= rows)
        return -1;
    // Computed in 64 bits so that a large row times the increment cannot overflow before the range
    // check. With relativeStart 5 and increment 2, row 3 gives point 11. A negative relativeStart
    // can give a negative point, so callers test for p < 0 and not just for -1.
    const std::int64_t p = std::int64_t(relativeStart) + std::int64_t(row) * increment;
    if (p < std::numeric_limits<int>::min() || p > std::numeric_limits<int>::max())
        return -1;
    return int(p);
}

std::int64_t RowMapping::FiducialOf(int row) const
{
    if (row < 0 || row >= rows)
        return 0;
    // With fidStart 100 and increment 2, row 3 shows 100 + 6 + 1 = 107.
    return std::int64_t(fidStart) + std::int64_t(row) * increment + 1;
}

RowMapping MappingForLine(ZrLine& line)
{
    RowMapping map;
    const int master = line.GetLineMasterSample();
    ZrChannel* ch = master >= 0 ? line.GetChannel(master) : nullptr;
    // Without a usable master the default increment of 1 and relative start of 0 stay, which makes
    // row r point r.
    if (!ch) {
        map.rows = std::max(0, line.GetPointCount());
        map.fidStart = line.GetLineFidStart();
        return map;
    }
    map.master = master;
    // An increment below 1 would put all rows on one point or run backwards, so it is raised to 1.
    map.increment = std::max(1, ch->GetChannelIncrement());
    map.fidStart = ch->GetChannelFidStart();
    map.relativeStart = line.GetChannelRelativeStart(master);
    map.rows = std::max(0, ch->GetChannelRealPointCnt());
    return map;
}

std::vector<QColor> ColumnColours(const QStringList& arrayLabels, const std::vector<bool>& protect)
{
    const QColor white(255, 255, 255);
    const QColor first(255, 213, 170);
    const QColor second(205, 255, 203);
    std::vector<QColor> colours;
    colours.reserve(size_t(arrayLabels.size()));
    QString previous;
    for (qsizetype j = 0; j < arrayLabels.size(); ++j) {
        const QString label = arrayLabels[j].trimmed();
        QColor c;
        if (label.isEmpty())
            c = white;
        else if (j > 0 && label.compare(previous, Qt::CaseInsensitive) == 0)
            c = colours.back();
        else if (previous.isEmpty())
            c = first;
        else
            c = colours.back() == first ? second : first;
        colours.push_back(c);
        previous = label;
    }
    // Grey is laid on in a second pass because the loop above compares with colours.back(); grey
    // put in earlier would upset the alternation.
    for (size_t j = 0; j < colours.size() && j < protect.size(); ++j) {
        if (protect[j])
            colours[j] = QColor(180, 180, 180);
    }
    return colours;
}

int GridColumnCount(int channels, int hidden, int screenWidth)
{
    // Must come before the clamp, which needs an upper bound that is not below 0.
    channels = std::max(0, channels);
    hidden = std::clamp(hidden, 0, channels);
    // A 1920 pixel screen gives 1920 / 160 - 2 = 10. With 5 channels, 2 of them hidden, the result
    // is max(7, 12) = 12 columns.
    const int fill = std::max(0, screenWidth) / kDefaultColumnWidth - 2;
    return std::max(channels + 2, fill + hidden);
}

int GridVirtualRows(int dataRows, int screenHeight, int rowHeight)
{
    const int screenRows = rowHeight > 0 ? std::max(0, screenHeight) / rowHeight : 0;
    return std::max(std::max(0, dataRows), std::max(kMinVirtualRows, screenRows));
}

bool ParseCellValue(const QString& text, int format, double& value)
{
    const QString t = text.trimmed();
    // "*" is what the grid shows for a missing number, so a copied missing cell pastes back as
    // missing.
    if (t.isEmpty() || t == QLatin1String("*")) {
        value = ZR_NULL_VALUE;
        return true;
    }
    if (ProcessTools::IsAllNumber(t)) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok && std::isfinite(v)) {
            value = v;
            return true;
        }
        return false;
    }
    if (format == 0)
        return false;
    const double v = ProcessTools::FormatStr2Val(format, t);
    // The null value coming back from the format reader counts as unreadable text here. On every
    // false return `value` is left as it was.
    if (v == ZR_NULL_VALUE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::vector<QStringList> ParseClipboardTable(const QString& text, int maxRows, int maxColumns)
{
    std::vector<QStringList> rows;
    if (maxRows <= 0 || maxColumns <= 0)
        return rows;
    const QStringView all(text);
    qsizetype pos = 0;
    const qsizetype n = all.size();
    while (pos < n && int(rows.size()) < maxRows) {
        qsizetype end = pos;
        while (end < n && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = all.mid(pos, end - pos);
        QStringList cells;
        qsizetype c = 0;
        while (true) {
            const qsizetype tab = line.indexOf(u'\t', c);
            const QStringView cell = tab < 0 ? line.mid(c) : line.mid(c, tab - c);
            if (cells.size() < maxColumns)
                cells.append(cell.toString());
            if (tab < 0 || cells.size() >= maxColumns)
                break;
            c = tab + 1;
        }
        rows.push_back(std::move(cells));
        if (end >= n)
            break;
        // CR LF is stepped over as one line end; taken singly it would add an empty row after each
        // line. "1\t2\r\n3\n" gives the rows {1, 2} and {3}, while an empty line in the middle
        // gives a row with one empty cell.
        pos = end + ((all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n') ? 2 : 1);
    }
    return rows;
}

} // namespace zr::grid
