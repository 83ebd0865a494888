#pragma once
// Pieces the three sorting dialogs share: their column and order lists, a
// labelled row, the button row and the progress run.
#include <QString>

#include <functional>

#include "app/progress/ZrToolProgress.h"

class CZoralDialogEx;
class DatabaseProcessor;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class ZrDataBase;

namespace zrsortui {

// The database's column names in column order, each carrying its column
// index; with `nullFirst` the list starts with "(Null)" (no column).
void FillSortColumns(QComboBox* combo, ZrDataBase* db, bool nullFirst);
// "Ascending Sort " (0) and "Descending Sort " (1).
void FillSortOrders(QComboBox* combo);
// A combo beside a right-aligned label in `grid`: in the next row, or in
// grid columns `column` and `column` + 1 of `row`.
QComboBox* AddSortRow(CZoralDialogEx* dialog, QGridLayout* grid, const QString& label, int controlId,
                      const QString& tip, int row = -1, int column = 0);

// Runs `work` as one tool run: the checkpoint first, the dialog hidden while
// the progress (captioned with the dialog's title) shows, and the database
// returned to the checkpoint when the work answers false (cancel or
// failure; a failure that was no cancel shows the engine's message).
// Returns the work's answer.
bool RunSortWork(CZoralDialogEx* dialog, ZrDataBase& db, const void* busyKey, const zr::ZrToolProgress& progress,
                 const std::function<bool(DatabaseProcessor&)>& work);

} // namespace zrsortui
