#pragma once
// Pieces the fiducial, column-deletion and row-insertion dialogs share.
#include <QString>

class CZoralDialogEx;
class QDialogButtonBox;
class QGridLayout;
class QWidget;

namespace zrcoledit {

// OK (tooltip `okTip`), Cancel and, with `help`, Help, each with its icon;
// OK and Cancel wired to accept() and reject(), Help to ShowHelp().
QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, const QString& okTip, bool help = true);
// Adds "label  control" as the next row of `grid`, the label the control's
// buddy; gives the control its id and tooltip.
void AddRow(CZoralDialogEx* dialog, QGridLayout* grid, const QString& label, QWidget* control, int id,
            const QString& tip);

} // namespace zrcoledit
