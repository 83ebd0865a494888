/*
 * Connects the interpolation dialog to the database commands: the installed handler runs it
 * modally over the context's view and reports true only for an accepted dialog, so a view without
 * a database gives false.
 */
#include "database/tools/interp/ZrInterpolationTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/interp/CDlgInterpolateDummies.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunDataInterpolation(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgInterpolateDummies dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallInterpolationTools()
{
    SetDatabaseTool(kCmdDataInterpolation,
                    [](ZrDatabaseToolContext& c) { return RunDataInterpolation(c.view) == QDialog::Accepted; });
}

} // namespace zr
