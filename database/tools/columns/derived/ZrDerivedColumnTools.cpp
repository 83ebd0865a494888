/*
 * Runs the derived-column dialogs modally over a grid view and ties them to the commands that open
 * them. Each Run function answers Rejected for a view without a database; otherwise it builds its
 * dialog on the stack and returns what the modal run gives. InstallDerivedColumnTools registers
 * these functions under their command ids, and the mask tool a second time for the column-header
 * menu, so the commands reach them only after it has been called.
 */
#include "database/tools/columns/derived/ZrDerivedColumnTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/derived/CDlgCoordinateRotation.h"
#include "database/tools/columns/derived/CDlgCreateLineChannel.h"
#include "database/tools/columns/derived/CDlgCreateMask.h"
#include "database/tools/columns/derived/CDlgMakeDistChannel.h"
#include "database/tools/columns/derived/CDlgPickAnomalies.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunNewDistanceColumn(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgMakeDistChannel dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

int RunAbnormalValuePicking(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgPickAnomalies dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

int RunNewLineColumn(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // No owner: it is handed the database alone.
    CDlgCreateLineChannel dlg(view.GetDataBase());
    // Built from the database alone, the dialog has no view to take a busy key from, so the view's
    // key is handed over before the run.
    dlg.SetBusyKey(zrtool::BusyKeyOf(&view));
    return ZrModalDialog::Run(dlg);
}

int RunCreateMaskColumn(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgCreateMask dlg(view.GetDataBase());
    return ZrModalDialog::Run(dlg);
}

int RunRotateCoordinates(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgCoordinateRotation dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallDerivedColumnTools()
{
    const auto hook = [](int id, int (*run)(CDlgGridView&)) {
        // The lambda copies the function pointer, because hook's parameter is gone by the time the
        // stored tool is called. Only Accepted becomes true; Rejected, also the answer for a view
        // without a database, becomes false.
        SetDatabaseTool(id, [run](ZrDatabaseToolContext& c) { return run(c.view) == QDialog::Accepted; });
    };
    hook(kCmdNewDistanceColumn, RunNewDistanceColumn);
    hook(kCmdAbnormalValuePicking, RunAbnormalValuePicking);
    hook(kCmdNewLineColumn, RunNewLineColumn);
    hook(kCmdCreateMaskColumn, RunCreateMaskColumn);
    hook(kCmdRotateCoordinates, RunRotateCoordinates);
    // The column-header menu's own command refreshes the window on OK.
    gridcmd::SetViewTool(gridcmd::kCreateMask, [](CDlgGridView& view) {
        if (RunCreateMaskColumn(view) == QDialog::Accepted)
            zrtool::RefreshAfterTool(&view, view.GetDataBase());
    });
}

} // namespace zr
