/*
 * Opens the column search, replace and repetition dialogs for a grid view and ties each one to a
 * database command. InstallColumnSearchTools registers a small function per command; when the
 * command runs, that function takes the view from the context, runs the dialog and reports whether
 * it ended with Accepted.
 */
#include "database/tools/columns/search/ZrColumnSearchTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/columns/repeat/CDlgRepeatChannelNeaten.h"
#include "database/tools/columns/repeat/CDlgRepeatXYNeaten.h"
#include "database/tools/columns/search/CDlgSearch.h"
#include "database/tools/columns/search/CDlgSearchReplace.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunColumnSearch(CDlgGridView& view)
{
    // A view without a database gives Rejected before a dialog is built, which the registered
    // command reports as false.
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgSearch dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

int RunColumnSearchReplace(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // The view is passed twice, as the grid to work on and as the parent window.
    CDlgSearchReplace dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

int RunMaskRepeatedValues(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // This dialog works on the database alone; the view serves only as its parent window.
    CDlgRepeatChannelNeaten dlg(view.GetDataBase(), &view);
    return ZrModalDialog::Run(dlg);
}

int RunCollateSameLocation(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgRepeatXYNeaten dlg(view.GetDataBase(), &view);
    return ZrModalDialog::Run(dlg);
}

void InstallColumnSearchTools()
{
    // The functions capture nothing, so one registration serves whichever view the context brings.
    SetDatabaseTool(kCmdColumnSearch,
                    [](ZrDatabaseToolContext& c) { return RunColumnSearch(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdColumnSearchReplace,
                    [](ZrDatabaseToolContext& c) { return RunColumnSearchReplace(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdMaskRepeatedValues,
                    [](ZrDatabaseToolContext& c) { return RunMaskRepeatedValues(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdCollateSameLocation,
                    [](ZrDatabaseToolContext& c) { return RunCollateSameLocation(c.view) == QDialog::Accepted; });
}

} // namespace zr
