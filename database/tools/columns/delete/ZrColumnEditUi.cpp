/*
 * Thin wrappers that give the column dialogs their button row and labelled form rows through the
 * shared zrtool helpers.
 */
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrcoledit {

// With `help` false the set is just OK and Cancel; `okTip` is handed on for the buttons.
QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, const QString& okTip, bool help)
{
    return zrtool::MakeToolButtons(dialog, okTip,
                                   help ? zrtool::kToolOkCancelHelp : QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void AddRow(CZoralDialogEx* dialog, QGridLayout* grid, const QString& label, QWidget* control, int id,
            const QString& tip)
{
    // rowCount() is one past the grid's last row, so successive calls stack their rows downward in
    // call order.
    zrtool::AddFormRow(grid, grid->rowCount(), label, control, id, tip, dialog);
}

} // namespace zrcoledit
