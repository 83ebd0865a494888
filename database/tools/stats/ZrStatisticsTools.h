#pragma once
// The statistics commands: the Statistical Tool over one column (current
// line, selected lines, all lines), over an array, and the database
// information, from the main menu and from the spreadsheet's menus.
class CDlgGridView;

namespace zr {

// Main menu ("Database Tools", "Statistics").
inline constexpr int kCmdStatisticsCurrentLine = 33089;
inline constexpr int kCmdStatisticsSelectedLines = 33090;
inline constexpr int kCmdStatisticsAllLines = 33091;
inline constexpr int kCmdStatisticsArray = 33143;

// The view's operations, with the column already chosen. Each runs the
// Statistical Tool modally after its checks (told to the user); the dialog's
// result, or -1 when a check stopped it.
// Rows first .. last of the current line's column (clamped to the column).
int StatisticalToolCurrentLine(CDlgGridView& view, int column, int firstRow, int lastRow);
int StatisticalToolSelectedLines(CDlgGridView& view, int column);
int StatisticalToolAllLines(CDlgGridView& view, int column);

// The spreadsheet's menus: the grid's first selected block must be one
// column; `scope` 0 takes its rows of the current line, 1 the selected
// lines, 2 all lines.
int ColumnStatistics(CDlgGridView& view, int scope);

// The main menu's commands: the column picker, then the operation above;
// -1 when the picker was cancelled.
int StatisticalToolWithPicker(CDlgGridView& view, int scope);
// The array picker, then the Statistical Tool in array mode.
int StatisticalToolArray(CDlgGridView& view);
// The database information sheet.
int DatabaseInformation(CDlgGridView& view);

// Hooks every statistics command into the main frame and the spreadsheet.
void InstallStatisticsTools();

} // namespace zr
