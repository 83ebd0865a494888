#pragma once
// Pieces the column dialogs share: the format list, the OK/Cancel/Help row,
// and name comparisons.
#include <QString>

class QComboBox;
class QDialogButtonBox;
class CZoralDialogEx;

namespace zr {

// Fills `combo` with the names of the shared data formats, each carrying its
// list position as item data, and selects `position` (no selection when the
// list has no such position).
void FillFormatCombo(QComboBox& combo, int position);
// The position the selected item carries; `fallback` when nothing is selected.
int SelectedFormat(const QComboBox& combo, int fallback);

// OK, Cancel and Help with tooltips, OK wired to `onOk`, Cancel to reject().
QDialogButtonBox* MakeOkCancelHelp(CZoralDialogEx* dialog);

inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace zr
