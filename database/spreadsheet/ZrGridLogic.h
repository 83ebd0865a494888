#pragma once
// The spreadsheet's rules that need no widget: how a value is shown, how a
// grid row maps to a point of the line, which colour a column gets, how many
// columns and rows the grid lays out, and how clipboard and typed text turn
// into values. The grid and its view call these; tests check them directly.
#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ZrDataBase;
class ZrLine;

// Display text of a channel value: "" for the null value and magnitudes
// above 1e15 (the grid shows those as "*"); a non-zero format gives the
// library's text of that format; format 0 prints `decimals` places, two when
// decimals is negative.
QString FormatChannelValue(double value, int decimals, int format);

namespace zr::grid {

// A message in the current language (UTF-8 texts).
QString Text(const char* english, const char* chinese);

// Width a grid column gets when it is new or was hidden.
inline constexpr int kDefaultColumnWidth = 160;
// Rows a grid lays out at least, so that a short line still fills the view.
inline constexpr int kMinVirtualRows = 40;

// How the rows of the grid map to the points of the shown line. Without a
// master channel row r is point r. With a master channel m every cell
// operation (showing, editing, typing, pasting, cutting, copying, copying
// and pasting rows) uses the one rule
//     point = relative start of m + r * increment of m
// and the grid has as many data rows as m has real points. Row r "owns" the
// points [point(r), point(r) + increment): deleting rows deletes those.
struct RowMapping {
    int rows = 0;           // data rows R
    int increment = 1;
    int relativeStart = 0;  // master fiducial start - line fiducial start
    int fidStart = 0;       // fiducial of row 0 (line's, or the master's)
    int master = -1;

    // -1 when the row is outside [0, rows) or the point is no int.
    int PointOf(int row) const;
    // Fiducial number shown in the row header (1-based); 0 outside the rows.
    std::int64_t FiducialOf(int row) const;
};

// The mapping of `line` (its master channel, when it has one).
RowMapping MappingForLine(ZrLine& line);

// Colours of the first K columns from their array labels (blanks trimmed)
// and protection flags: plain columns white, consecutive members of one
// array one colour, neighbouring arrays alternating between two, protected
// columns grey.
std::vector<QColor> ColumnColours(const QStringList& arrayLabels, const std::vector<bool>& protect);

// Grid columns for K channels of which `hidden` are hidden on a screen
// `screenWidth` pixels wide: at least two spare columns, and enough
// default-width columns to fill the screen.
int GridColumnCount(int channels, int hidden, int screenWidth);
// Rows laid out: the data rows, but at least a screenful (and 40).
int GridVirtualRows(int dataRows, int screenHeight, int rowHeight);

// Reads a typed or pasted cell text for a numeric channel of data format
// `format`. Empty (after trimming) gives the null value; a plain number or a
// text of the column's format gives its value. False when the text is no
// value of the column (letters in a number column).
bool ParseCellValue(const QString& text, int format, double& value);

// Clipboard text as a table: rows end at CR LF, LF or CR (a final line end
// adds no row), cells are split at tabs. At most `maxRows` rows and
// `maxColumns` cells per row are taken, so a huge clipboard costs no more
// than the grid can use.
std::vector<QStringList> ParseClipboardTable(const QString& text, int maxRows, int maxColumns);

} // namespace zr::grid
