#pragma once
// The decisions of the text import wizard's pages, apart from their widgets:
// reading and guessing the rows, guessing separators and column types,
// turning split marks into widths, and editing the column list (types,
// arrays, the line column). The pages call these; tests call them directly.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "import/ZrImportRecords.h"

namespace zr::importwiz {

// Page 1 holds at most this many preview rows (one more than it reports).
inline constexpr int kMaxPreviewRows = 10001;
// The preview shows at most this many rows at the start.
inline constexpr int kDefaultPreviewRows = 500;

// Reads a file's preview rows: every line that is not blank, as it stands
// (fixed-width columns count from the line's first character, so nothing is
// trimmed here), stopping after kMaxPreviewRows rows. False with `message` set when the file
// cannot be opened or is empty; `rows` is then empty.
using PreviewReader = std::function<bool(const QString& path, QStringList& rows, QString& message)>;
bool ReadPreviewRows(const QString& path, QStringList& rows, QString& message);

// Page 1's first guess, row numbers counted from 1 (0 header: none).
struct RowGuess {
    int header = 0;
    int dataStart = 0;
    int preview = 0;
};
// Without rows every value is 0 (the page leaves its boxes empty then).
RowGuess GuessRows(const QStringList& rows);
// "Number of Data Rows": the count, or ">10000" beyond that.
QString RowCountText(qsizetype rows);
// Page 1's Next checks on the texts of its boxes (row numbers counted from
// 1; an empty or non-numeric box fails). Empty when they pass, else the
// message.
QString CheckRowSettings(const QString& header, const QString& dataStart, const QString& preview);

// Page 2's separator guess from up to five data rows (m_bDetect is cleared).
void GuessSeparators(const QStringList& rows, int dataStart, int previewRows, SeparatorOptions& options);

// Clears and splits one row with the line-level options (separators, not
// fixed widths). The row is not trimmed.
QStringList SplitBySeparators(const QString& row, const SeparatorOptions& options);

// The data type and format a field suggests: "Value" (0) with format 0 for a
// plain number, "Value" with the recognised date/time format for a number
// with split characters, else "String" (1) with format 0. `field` is trimmed.
void GuessFieldType(const QString& field, int& dataType, int& dataFormat);

// The separator page's preview: the column names (from the header row, and
// "Column %d" for positions without one) and the split data rows.
struct SeparatorPreview {
    QStringList names;
    std::vector<QStringList> rows;
    std::vector<int> rowNumbers;  // counted from 1
};
SeparatorPreview BuildSeparatorPreview(const QStringList& rows, int headerRow, int dataStart, int previewRows,
                                       const SeparatorOptions& options);

// True when the split differs from the one the column list was built with:
// a separator check, the repeat flag, or (with "Other" checked) its text.
bool SeparatorSplitChanged(const SeparatorOptions& before, const SeparatorOptions& now);

// One column record per name: units from the unit row, types guessed from the
// first data row.
ColumnParamList BuildSeparatorColumns(const QStringList& rows, const QStringList& names, int unitRow,
                                      int dataStart, const SeparatorOptions& options);

// ---- Fixed widths -------------------------------------------------------

// A row prepared for the fixed-width page: cleared with the line-level clear
// characters and retain flag, never trimmed.
QString PrepareFixedRow(const QString& row, const SeparatorOptions& options);
// The character boundary nearest to a click at content position `x`.
int BoundaryAt(double x, double charWidth);
// Adds the mark at `p` or, when it is there, removes it. Boundary 0 adds
// nothing. True when the marks changed.
bool ToggleMark(std::vector<int>& marks, int p);
// Sorts the marks and turns them into the widths between them.
std::vector<int> MarksToWidths(std::vector<int>& marks);
// The marks at the running sums of the widths (non-positive widths and sums
// beyond the int range are dropped).
std::vector<int> WidthsToMarks(const std::vector<int>& widths);
// The column list of a fixed-width split: widths.size() + 1 columns.
ColumnParamList BuildWidthColumns(const QStringList& rows, int headerRow, int unitRow, int dataStart,
                                  const std::vector<int>& widths, const SeparatorOptions& options);

// ---- Column list editing (page 3 and the batch page) --------------------

// The record that holds a column's settings: its own, or its array's first
// column's. -1 for an index outside the list.
int RecordOf(const ColumnParamList& columns, int c);
// Number of columns in the array whose first column is `first`.
int ArraySize(const ColumnParamList& columns, int first);
// The grid titles: the name, or "name[k]" for array elements numbered from 1
// at each array's first column.
QStringList ColumnTitles(const ColumnParamList& columns);
// "Empty Data", "Read data import." or "No data was imported.".
QString StatusText(const ColumnParamList& columns);
// Every member of the array whose first column is `c` becomes a plain Data
// column (nothing when `c` is no array's first column).
void DissolveArray(ColumnParamList& columns, int c);
// Makes `c` the first column of an array of up to `amount` columns (1 when
// amount < 1); stops at the end or at another array. Returns the columns
// taken (0 when `c` already is an array element).
int MakeArray(ColumnParamList& columns, int c, int amount);
// "Amount" changed on an array's first column: the array is rebuilt with up
// to `amount` columns. `crossed` is set when another array stopped it.
int ResizeArray(ColumnParamList& columns, int c, int amount, bool& crossed);
// The first (or, with `last`, the last) column of type Lines; -1 when none.
int LineColumn(const ColumnParamList& columns, bool last = false);
// Makes `c` the line column. Empty on success (or when it already is); else
// the message naming the existing line column, and nothing changes.
QString MakeLineColumn(ColumnParamList& columns, int c);

// The message when another array stops "Amount".
QString ArrayCrossMessage();

} // namespace zr::importwiz
