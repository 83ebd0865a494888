/*
 * Opens the column tools as modal dialogs and registers them with the spreadsheet's and the main
 * frame's commands. InstallColumnCopyTools stores small callbacks that lead to the Run functions,
 * most of which share one template.
 */
#include "database/tools/columns/copy/ZrColumnCopyTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/convert/CDlgSetDecimal.h"
#include "database/tools/columns/convert/CDlgUnitConvert.h"
#include "database/tools/columns/copy/CDlgCopyChannel.h"
#include "database/tools/columns/copy/CDlgCopyChannelMask.h"
#include "database/tools/columns/copy/CDlgDecimate.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// Works for any dialog constructed from a database, a view and a parent. The view is passed twice,
// as the grid the tool acts for and as the parent window. A view without a database yields
// Rejected and no dialog is built.
template <typename Dialog> int RunColumnCopyDialog(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return QDialog::Rejected;
    Dialog dlg(db, &view, &view);
    return ZrModalDialog::Run(dlg);
}

} // namespace

int RunCopyColumn(CDlgGridView& view)
{
    return RunColumnCopyDialog<CDlgCopyChannel>(view);
}

int RunReferenceCopyColumn(CDlgGridView& view)
{
    return RunColumnCopyDialog<CDlgCopyChannelMask>(view);
}

int RunDecimate(CDlgGridView& view)
{
    return RunColumnCopyDialog<CDlgDecimate>(view);
}

int RunDecimalPlacesSetting(CDlgGridView& view)
{
    return RunColumnCopyDialog<CDlgSetDecimal>(view);
}

int RunUnitConversion(ZrDataBase& db)
{
    CDlgUnitConvert dlg(&db);
    return ZrModalDialog::Run(dlg);
}

// View tools drop the dialog's result, while database tools report whether it was Accepted. For
// decimation that is also true after a cancelled run, because CDlgDecimate closes with Accepted in
// both cases.
void InstallColumnCopyTools()
{
    // The main menu's two copy commands run the spreadsheet's own.
    gridcmd::SetViewTool(gridcmd::kCopyColumn, [](CDlgGridView& v) { RunCopyColumn(v); });
    gridcmd::SetViewTool(gridcmd::kReferenceCopyColumn, [](CDlgGridView& v) { RunReferenceCopyColumn(v); });
    SetDatabaseTool(kCmdDecimate,
                    [](ZrDatabaseToolContext& c) { return RunDecimate(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdDecimalPlacesSetting,
                    [](ZrDatabaseToolContext& c) { return RunDecimalPlacesSetting(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdUnitConversion,
                    [](ZrDatabaseToolContext& c) { return RunUnitConversion(c.db) == QDialog::Accepted; });
}

} // namespace zr
