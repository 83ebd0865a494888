#pragma once
// Entry points of the fiducial, column-deletion and row-insertion tools for
// the main frame's commands and the spreadsheet's menus.
class CDlgGridView;

namespace zr {

// "Change Fid Column" and "New Fiducial Column" (Database Tools, Column Tools).
inline constexpr int kCmdChangeFidColumn = 32923;
inline constexpr int kCmdNewFiducialColumn = 32922;

// Each runs its tool on the database of `view` and returns the dialog's
// result (-1 when no dialog ran). A read-only database or one busy with
// another tool is refused with its message.
int RunChangeFiducialColumn(CDlgGridView& view);
int RunNewFiducialColumn(CDlgGridView& view);
// "Delete Selected Columns": opens the drop-down list (1), or -1.
int RunDeleteSelectedColumns(CDlgGridView& view);
// "Delete Array" for the array of the spreadsheet's current column.
int RunDeleteArray(CDlgGridView& view);
// "Insert Point": the number of rows, then the rows at the spreadsheet's
// current row of the current line; refused, with a message naming the line
// and nothing changed, when the line would grow too long.
int RunInsertPoint(CDlgGridView& view);
// "Delete Array Unit" / "Delete Assay Unit".
int RunDeleteArrayUnit(CDlgGridView& view);

// Hooks the tools into the main frame's commands and the spreadsheet's menus.
void InstallColumnEditTools();

} // namespace zr
