/*
 * Turns a text file's preview rows into guessed settings and a list of column records, then edits
 * that list in place. ReadPreviewRows supplies the rows and GuessRows proposes the row settings.
 * From there one path runs through GuessSeparators, BuildSeparatorPreview and
 * BuildSeparatorColumns, the other through ToggleMark, MarksToWidths and BuildWidthColumns. The
 * functions share no state; the caller carries rows, options and columns between them. GuessRows
 * and CheckRowSettings count rows from 1, while the functions that split rows take indexes from 0,
 * so the caller must convert.
 */
#include "import/wizard/ZrImportWizardLogic.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

#include "import/ZrImportTextReader.h"
#include "libs/linedb/ProcessTools.h"

namespace zr::importwiz {

namespace {

// A box's text as a row number; false when it is empty or not an integer.
bool ReadInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool InRange(const QStringList& rows, int index)
{
    return index >= 0 && index < rows.size();
}

QString DefaultName(int n)
{
    return QStringLiteral("Column %1").arg(n);
}

} // namespace

bool ReadPreviewRows(const QString& path, QStringList& rows, QString& message)
{
    rows.clear();
    ZrImportTextReader reader;
    QString why;
    if (!reader.Open(path, &why)) {
        message = QStringLiteral("The file cannot be opened!");
        if (!why.isEmpty())
            message += u'\n' + why;
        return false;
    }
    // Size 0 is the sole content that is refused. A file holding nothing but blank lines passes
    // and returns true with no rows, so callers must still cope with an empty list.
    if (reader.Size() == 0) {
        message = QStringLiteral("The opened file is empty!");
        return false;
    }
    QString line;
    // The count is tested before reading, so no further line is fetched once the limit is reached.
    while (rows.size() < kMaxPreviewRows && reader.ReadLine(line)) {
        const bool blank = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
        if (!blank)
            rows.append(line);
    }
    return true;
}

RowGuess GuessRows(const QStringList& rows)
{
    RowGuess g;
    if (rows.isEmpty())
        return g;
    int comments = 0;
    while (comments < rows.size() && rows[comments].startsWith(u'/'))
        ++comments;
    // At least one row is set aside as the header. Two leading rows that start with a slash give
    // header 2 and data start 3, so the last of them serves as the header; with no such row the
    // result is header 1 and data start 2.
    comments = std::max(comments, 1);
    // A single row is taken as data, with header 0 for none.
    if (rows.size() == 1) {
        g.header = 0;
        g.dataStart = 1;
    } else {
        g.header = comments;
        g.dataStart = comments + 1;
    }
    const int m = static_cast<int>(std::min<qsizetype>(rows.size(), kDefaultPreviewRows));
    // Very long rows make the list slow to lay out: start with fewer of them.
    const int dataIndex = g.dataStart - 1;
    // dataStart counts from 1, hence the index one lower. If every row starts with a slash,
    // dataStart lies past the end, and InRange keeps the lookup from running off the list.
    if (InRange(rows, dataIndex) && rows[dataIndex].size() >= 500 && m > 100)
        g.preview = 100;
    else
        g.preview = m;
    return g;
}

QString RowCountText(qsizetype rows)
{
    // The reader stops at 10001 rows, so that count only proves there are more than 10000. Exactly
    // 10000 rows are still shown as a number.
    return rows > kMaxPreviewRows - 1 ? QStringLiteral(">10000") : QString::number(rows);
}

QString CheckRowSettings(const QString& header, const QString& dataStart, const QString& preview)
{
    int h = 0, d = 0, p = 0;
    // The header must lie above the data: header 0 with data start 1 passes, header 1 with data
    // start 1 fails.
    if (!ReadInt(header, h) || !ReadInt(dataStart, d) || d < 0 || h >= d)
        return QStringLiteral("Column name parameter setting is incorrect!");
    // The preview has to reach the first data row; being equal to the data start is enough.
    if (!ReadInt(preview, p) || p < d)
        return QStringLiteral("The starting row number exceeds the preview boundary!");
    return {};
}

void GuessSeparators(const QStringList& rows, int dataStart, int previewRows, SeparatorOptions& o)
{
    if (o.m_bDetect) {
        int examined = 0;
        // dataStart is an index from 0, and previewRows limits the index, not the number of rows
        // examined. The first row containing one of the four characters decides. Within a row the
        // order of the tests ranks them, so "a b;c" picks the space although a semicolon follows,
        // and "a b,c" picks the comma.
        for (int i = std::max(dataStart, 0); i < rows.size() && i < previewRows && examined < 5; ++i, ++examined) {
            const QString& row = rows[i];
            // A separator in the first position only starts the row; it does
            // not tell how fields are split.
            if (row.indexOf(u',', 1) > 0) {
                o.m_nComma = 1;
                break;
            }
            if (row.indexOf(u' ', 1) > 0) {
                o.m_nSpace = 1;
                break;
            }
            if (row.indexOf(u';', 1) > 0) {
                o.m_nSemicolon = 1;
                break;
            }
            if (row.indexOf(u'\t', 1) > 0) {
                o.m_nTab = 1;
                break;
            }
        }
        // This reads the flag, not the branch taken above, so a space option already set on entry
        // turns repeat on as well.
        if (o.m_nSpace)
            o.m_nRepeat = 1;
    }
    // Cleared even when nothing was found, so another call with the same options leaves the user's
    // choices alone.
    o.m_bDetect = 0;
}

QStringList SplitBySeparators(const QString& row, const SeparatorOptions& options)
{
    QStringList clear, seps, fields;
    options.GetClearCharacters(clear);
    options.GetSeparators(seps);
    QString text = row;
    // Clearing works on a copy and comes before the split, so a character that is both cleared and
    // a separator may be gone by the time fields are cut.
    ClearCharacters(text, clear, options.m_nRetain);
    SplitSettings split;
    split.repeat = options.m_nRepeat;
    SplitImportLine(text, seps, split, fields);
    return fields;
}

void GuessFieldType(const QString& field, int& dataType, int& dataFormat)
{
    const QString t = field.trimmed();
    // The plain number test comes first, so a field that meets both tests keeps format 0.
    if (ProcessTools::IsAllNumber(t)) {
        dataType = 0;
        dataFormat = 0;
    } else if (ProcessTools::IsNumberWithSplit(t)) {
        dataType = 0;
        dataFormat = ProcessTools::IsSpecialDataFmt(t);
    } else {
        dataType = 1;
        dataFormat = 0;
    }
}

SeparatorPreview BuildSeparatorPreview(const QStringList& rows, int headerRow, int dataStart, int previewRows,
                                       const SeparatorOptions& options)
{
    SeparatorPreview p;
    // A header index outside the rows, such as -1, leaves the names empty, and the loop below then
    // names all columns by default.
    if (InRange(rows, headerRow))
        p.names = SplitBySeparators(rows[headerRow].trimmed(), options);
    qsizetype columns = 0;
    // previewRows is an end index, not a count of data rows: with dataStart 3 and previewRows 10,
    // indexes 3 to 9 are split, which makes seven rows.
    const qsizetype end = std::min<qsizetype>(rows.size(), std::max(previewRows, 0));
    for (qsizetype i = std::max(dataStart, 0); i < end; ++i) {
        QStringList fields = SplitBySeparators(rows[i], options);
        // columns holds the widest row so far, so names grow only when a row is wider. With header
        // names "a" and "b" and a row of four fields, positions 2 and 3 get "Column 2" and "Column
        // 3"; these default names use the position counted from 0.
        for (; columns < fields.size(); ++columns) {
            if (columns >= p.names.size())
                p.names.append(DefaultName(static_cast<int>(columns)));
        }
        p.rows.push_back(std::move(fields));
        p.rowNumbers.push_back(static_cast<int>(i + 1));
    }
    return p;
}

bool SeparatorSplitChanged(const SeparatorOptions& a, const SeparatorOptions& b)
{
    if (a.m_nComma != b.m_nComma || a.m_nSpace != b.m_nSpace || a.m_nSemicolon != b.m_nSemicolon ||
        a.m_nTab != b.m_nTab || a.m_nOther != b.m_nOther || a.m_nRepeat != b.m_nRepeat)
        return true;
    // The text of "Other" has no effect on the split while its box is unchecked, so a change to it
    // counts only when b has it checked.
    return b.m_nOther && a.m_strOther != b.m_strOther;
}

ColumnParamList BuildSeparatorColumns(const QStringList& rows, const QStringList& names, int unitRow,
                                      int dataStart, const SeparatorOptions& options)
{
    QStringList units, data;
    if (InRange(rows, unitRow))
        units = SplitBySeparators(rows[unitRow], options);
    // A single data row decides all the types. If it is missing or short, the columns without a
    // field fall back to type 1 below.
    if (InRange(rows, dataStart))
        data = SplitBySeparators(rows[dataStart], options);
    ColumnParamList columns;
    columns.reserve(static_cast<size_t>(names.size()));
    // The names fix the number of columns; unit or data fields beyond them are ignored.
    for (qsizetype c = 0; c < names.size(); ++c) {
        ColumnParam col;
        col.m_nArrayIndex = -1;
        col.m_nColumnType = Data;
        col.m_strName = col.m_strHeaderName = names[c];
        if (c < units.size())
            col.m_strUnit = units[c];
        if (c < data.size())
            GuessFieldType(data[c], col.m_nDataType, col.m_nDataFormat);
        else {
            col.m_nDataType = 1;
            col.m_nDataFormat = 0;
        }
        columns.push_back(std::move(col));
    }
    return columns;
}

// ---- Fixed widths ---------------------------------------------------------

QString PrepareFixedRow(const QString& row, const SeparatorOptions& options)
{
    QStringList clear;
    options.GetClearCharacters(clear);
    QString text = row;
    ClearCharacters(text, clear, options.m_nRetain);
    return text;
}

int BoundaryAt(double x, double charWidth)
{
    // Written as negated comparisons so that NaN, which fails every ordered comparison, also ends
    // up at 0.
    if (!(charWidth > 0) || !(x > 0))
        return 0;
    // Adding 0.5 before the cut rounds to the nearest boundary. With a width of 8, x = 27 gives
    // 3.875 and so 3, while x = 29 gives 4.125 and so 4.
    const double p = x / charWidth + 0.5;
    // Converting a double beyond the int range is undefined behaviour, so the limit is tested
    // before the cast.
    if (p >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(p);
}

bool ToggleMark(std::vector<int>& marks, int p)
{
    // The search comes before the sign test, so a mark of 0 or less that is already in the list
    // can still be removed. New marks go at the end unsorted; MarksToWidths puts them in order.
    const auto it = std::find(marks.begin(), marks.end(), p);
    if (it != marks.end()) {
        marks.erase(it);
        return true;
    }
    if (p <= 0)
        return false;
    marks.push_back(p);
    return true;
}

std::vector<int> MarksToWidths(std::vector<int>& marks)
{
    // Sorts the caller's own list, because each width is the distance to the mark before it. Marks
    // 10, 4, 4 become 4, 4, 10 and give widths 4 and 6; the duplicate adds a width of 0 and is
    // dropped.
    std::sort(marks.begin(), marks.end());
    std::vector<int> widths;
    int previous = 0;
    for (int m : marks) {
        if (m - previous > 0)
            widths.push_back(m - previous);
        previous = m;
    }
    return widths;
}

std::vector<int> WidthsToMarks(const std::vector<int>& widths)
{
    std::vector<int> marks;
    long long sum = 0;
    for (int w : widths) {
        if (w <= 0)
            continue;
        // Summed in a wider type so the int limit can be tested without overflow. Widths 4 and 6
        // give marks 4 and 10, the inverse of MarksToWidths. Sums only grow, so the first one
        // beyond the limit ends the loop.
        sum += w;
        if (sum > std::numeric_limits<int>::max())
            break;
        marks.push_back(static_cast<int>(sum));
    }
    return marks;
}

ColumnParamList BuildWidthColumns(const QStringList& rows, int headerRow, int unitRow, int dataStart,
                                  const std::vector<int>& widths, const SeparatorOptions& options)
{
    SplitSettings split;
    split.fixedWidth = true;
    split.widths = widths;
    // Rows are cleared through PrepareFixedRow before cutting, because clearing can shift
    // characters and the widths must be measured on the same text. An index outside the rows gives
    // no fields.
    const auto fieldsOf = [&](int index) {
        QStringList fields;
        if (InRange(rows, index)) {
            QString text = PrepareFixedRow(rows[index], options);
            SplitImportLine(text, {}, split, fields);
        }
        return fields;
    };
    const QStringList header = fieldsOf(headerRow);
    const QStringList units = fieldsOf(unitRow);
    const QStringList data = fieldsOf(dataStart);

    ColumnParamList columns;
    // Two widths, say 4 and 6, end at positions 4 and 10 and leave a third column for the rest of
    // the line. No widths at all still give one column.
    const size_t count = widths.size() + 1;
    columns.reserve(count);
    int defaultNumber = 1;
    for (size_t i = 0; i < count; ++i) {
        const qsizetype c = static_cast<qsizetype>(i);
        ColumnParam col;
        col.m_nArrayIndex = -1;
        col.m_nColumnType = Data;
        // Field names keep no padding: the header's blanks only fill the width.
        QString name = c < header.size() ? header[c].trimmed() : QString();
        // The counter advances for unnamed columns alone and starts at 1: header fields "", "A",
        // "" become "Column 1", "A", "Column 2". BuildSeparatorPreview numbers by position
        // instead.
        if (name.isEmpty())
            name = DefaultName(defaultNumber++);
        col.m_strName = col.m_strHeaderName = name;
        if (c < units.size())
            col.m_strUnit = units[c].trimmed();
        if (c < data.size())
            GuessFieldType(data[c], col.m_nDataType, col.m_nDataFormat);
        else {
            col.m_nDataType = 1;
            col.m_nDataFormat = 0;
        }
        columns.push_back(std::move(col));
    }
    return columns;
}

// ---- Column list editing --------------------------------------------------

int RecordOf(const ColumnParamList& columns, int c)
{
    if (c < 0 || static_cast<size_t>(c) >= columns.size())
        return -1;
    const ColumnParam& col = columns[static_cast<size_t>(c)];
    // An array element stores the list index of its array's first column. An index outside the
    // list is not followed; the column then counts as its own record.
    if (col.m_nColumnType == Array && col.m_nArrayIndex >= 0 &&
        static_cast<size_t>(col.m_nArrayIndex) < columns.size())
        return col.m_nArrayIndex;
    return c;
}

int ArraySize(const ColumnParamList& columns, int first)
{
    // Membership goes by the stored index alone, so the elements need not be adjacent to be
    // counted.
    return static_cast<int>(std::count_if(columns.begin(), columns.end(), [first](const ColumnParam& c) {
        return c.m_nColumnType == Array && c.m_nArrayIndex == first;
    }));
}

QStringList ColumnTitles(const ColumnParamList& columns)
{
    QStringList titles;
    int number = 0;
    int previousArray = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnParam& col = columns[i];
        const int rec = RecordOf(columns, static_cast<int>(i));
        // Plain columns, and array columns whose index points outside the list, show their own
        // name. They also end the run, so an element after them starts again at 1.
        if (col.m_nColumnType != Array || rec != col.m_nArrayIndex) {
            titles.append(col.m_strName);
            previousArray = -1;
            continue;
        }
        // Numbering restarts at an array's first column and whenever the array changes. If columns
        // 1 to 3 belong to the array at column 1, named "T", their titles are T[1], T[2] and T[3],
        // all built from the first column's name.
        number = (previousArray == rec && static_cast<size_t>(rec) != i) ? number + 1 : 1;
        previousArray = rec;
        titles.append(QStringLiteral("%1[%2]").arg(columns[static_cast<size_t>(rec)].m_strName).arg(number));
    }
    return titles;
}

QString StatusText(const ColumnParamList& columns)
{
    if (columns.empty())
        return QStringLiteral("Empty Data");
    const bool any = std::any_of(columns.begin(), columns.end(), [](const ColumnParam& c) {
        return c.m_nColumnType == Data || c.m_nColumnType == Array;
    });
    return any ? QStringLiteral("Read data import.") : QStringLiteral("No data was imported.");
}

void DissolveArray(ColumnParamList& columns, int c)
{
    for (ColumnParam& col : columns) {
        if (col.m_nColumnType == Array && col.m_nArrayIndex == c) {
            col.m_nColumnType = Data;
            col.m_nArrayIndex = -1;
        }
    }
}

namespace {

// Takes columns from `c` on into the array of `c` while fewer than `amount`
// are taken; another array stops it (`crossed`).
int TakeArray(ColumnParamList& columns, int c, int amount, bool& crossed)
{
    crossed = false;
    int taken = 0;
    // Elements are taken side by side from c. With c = 1, amount 3 and another array starting at
    // column 3, columns 1 and 2 are taken, crossed is set and the result is 2. Reaching the end of
    // the list also gives a smaller result but leaves crossed false.
    for (size_t j = static_cast<size_t>(c); j < columns.size() && taken < amount; ++j) {
        ColumnParam& col = columns[j];
        // Free refers to array membership alone: a column of another type, such as Lines, is taken
        // and turned into an Array column.
        const bool free = col.m_nArrayIndex < 0 || col.m_nColumnType != Array;
        if (!free && col.m_nArrayIndex != c) {
            crossed = true;
            break;
        }
        col.m_nArrayIndex = c;
        col.m_nColumnType = Array;
        ++taken;
    }
    return taken;
}

} // namespace

int MakeArray(ColumnParamList& columns, int c, int amount)
{
    if (c < 0 || static_cast<size_t>(c) >= columns.size())
        return 0;
    ColumnParam& first = columns[static_cast<size_t>(c)];
    if (first.m_nColumnType == Array)
        return 0;
    // ColumnTitles appends its own index, so a name read as "T[1]" would otherwise be shown as
    // "T[1][1]". The header name keeps its original text.
    if (first.m_strName.endsWith(QLatin1String("[0]")) || first.m_strName.endsWith(QLatin1String("[1]")))
        first.m_strName.chop(3);
    bool crossed = false;
    // The crossed flag is dropped here; the caller can compare the returned count with the amount
    // it asked for.
    return TakeArray(columns, c, std::max(amount, 1), crossed);
}

int ResizeArray(ColumnParamList& columns, int c, int amount, bool& crossed)
{
    crossed = false;
    // Amount 0 leaves the array as it is. A negative amount goes on, and the array dissolves: its
    // columns are released below and none are taken back.
    if (c < 0 || static_cast<size_t>(c) >= columns.size() || amount == 0)
        return 0;
    // All elements are released before any are taken, so shrinking leaves no stale members. An
    // array on columns 2 to 5 resized to 2 keeps columns 2 and 3, and 4 and 5 become plain Data.
    for (size_t j = static_cast<size_t>(c); j < columns.size(); ++j) {
        if (columns[j].m_nArrayIndex == c) {
            columns[j].m_nArrayIndex = -1;
            columns[j].m_nColumnType = Data;
        }
    }
    return TakeArray(columns, c, amount, crossed);
}

int LineColumn(const ColumnParamList& columns, bool last)
{
    int found = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].m_nColumnType == Lines) {
            found = static_cast<int>(i);
            if (!last)
                break;
        }
    }
    return found;
}

QString MakeLineColumn(ColumnParamList& columns, int c)
{
    if (c < 0 || static_cast<size_t>(c) >= columns.size())
        return {};
    // The list is meant to hold one line column at most, so an existing one must be given up
    // first. Nothing has been changed by the time the message is returned.
    const int line = LineColumn(columns);
    if (line == c)
        return {};
    if (line >= 0)
        return QStringLiteral("The column %1 is already as a line column, please delete the raw line column, "
                              "and then select this column as line column")
            .arg(columns[static_cast<size_t>(line)].m_strName);
    columns[static_cast<size_t>(c)].m_nColumnType = Lines;
    // A column outside arrays carries index -1, as in DissolveArray, so TakeArray sees it as free.
    columns[static_cast<size_t>(c)].m_nArrayIndex = -1;
    return {};
}

QString ArrayCrossMessage()
{
    return QStringLiteral("The array is out of bounds and crosses another array.");
}

} // namespace zr::importwiz
