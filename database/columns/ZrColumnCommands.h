#pragma once
// The spreadsheet's column commands that run a column dialog. The grid's
// menus call them with the column under the menu; each refreshes the view
// itself when it changed the database.
#include <QRect>

class CDlgGridView;
class ZrDataBase;

namespace zr {

// "Column Properties": edits the channel at `column` of the current line.
void RunColumnEdit(CDlgGridView& view, int column);
// "New Column": adds a channel at the end.
void RunNewColumn(CDlgGridView& view);
// "Insert Column": inserts a channel before `column`, never inside an array.
void RunInsertColumn(CDlgGridView& view, int column);
// "Display Column": the modeless list of columns to show, placed under the
// header cell `headerCell` (screen coordinates). It is as high as its rows
// (at most ten), so `bottomY` is not needed; an open one is replaced.
void ShowColumnListPopup(CDlgGridView& view, const QRect& headerCell, int bottomY);
// "Add Array Unit".
void RunAddArrayUnit(CDlgGridView& view);

// Where "Insert Column" before `column` really inserts: moved left to the
// first member when `column` is inside an array, clamped to the columns.
int InsertionPosition(ZrDataBase& db, int column);

} // namespace zr
