/*
 * Connects the database calculator command to a modal dialog run over the grid view it came from.
 */
#include "database/tools/calc/ZrCalculatorTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/calc/CDlgChannelMath.h"

namespace zr {

int RunDatabaseCalculator(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgChannelMath dlg(&view, &view);
    return dlg.RunModal();
}

void InstallCalculatorTools()
{
    // A view without a database yields Rejected, so the handler returns false.
    SetDatabaseTool(kCmdDatabaseCalculator,
                    [](ZrDatabaseToolContext& c) { return RunDatabaseCalculator(c.view) == QDialog::Accepted; });
}

} // namespace zr
