#pragma once
// What the Copy Line, Merge Lines and Collate dialogs share: the button row,
// labelled rows, the line boxes in display order, and the end of a run.
#include <QString>

#include <vector>

class CZoralDialogEx;
class QDialogButtonBox;
class QGridLayout;
class QWidget;
class ZoralComboBox;
class ZrDataBase;

namespace zrmerge {

// OK (with `okTip`), Cancel and Help, with icons and tooltips; OK calls the
// dialog's accept(), Cancel reject(), Help ShowHelp().
QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, const QString& okTip);

// Adds `label` (right-aligned, buddy of `control`) and `control` as the next
// row of `grid`, with `tip` on the control and control id `id`.
void AddRow(QGridLayout* grid, const QString& label, QWidget* control, int id, const QString& tip);

// Fills `combo` with the lines of `db` in display order; the line index of
// each entry, in entry order.
std::vector<int> FillLines(ZoralComboBox* combo, ZrDataBase* db);

// The entry whose text is exactly `text` (letter case included), or -1.
int FindExact(const ZoralComboBox* combo, const QString& text);

// The line the entry at `entry` stands for through `order`, or -1.
int LineOfEntry(const std::vector<int>& order, int entry);

} // namespace zrmerge
