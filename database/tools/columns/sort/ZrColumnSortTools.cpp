/*
 * Connects the three sorting dialogs to the database commands and to direct callers. Both routes
 * end in RunSortDialog, which creates the dialog on the stack, hands it the busy key and runs it
 * modally. InstallColumnSortTools() has to run before the commands can reach these tools.
 */
#include "database/tools/columns/sort/ZrColumnSortTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/columns/sort/CDlgSortAllbyMultipleChannels.h"
#include "database/tools/columns/sort/CDlgSortAllbyOneChannel.h"
#include "database/tools/columns/sort/CDlgSortSingleChannel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

template <typename Dialog> int RunSortDialog(ZrDataBase& db, const void* busyKey)
{
    Dialog dlg(&db);
    dlg.SetBusyKey(busyKey);
    return ZrModalDialog::Run(dlg);
}

// Wraps a dialog type as a command handler without captures: database and view come from the
// context at each call. It answers true only when the dialog ended with Accepted, which includes a
// run that was cancelled after OK.
template <typename Dialog> ZrDatabaseTool SortToolOf()
{
    return [](ZrDatabaseToolContext& c) {
        return RunSortDialog<Dialog>(c.db, zrtool::BusyKeyOf(&c.view)) == QDialog::Accepted;
    };
}

} // namespace

int RunSortAllBySingleColumn(ZrDataBase& db, const void* busyKey)
{
    return RunSortDialog<CDlgSortAllbyOneChannel>(db, busyKey);
}

int RunSortAllByMultipleColumns(ZrDataBase& db, const void* busyKey)
{
    return RunSortDialog<CDlgSortAllbyMultipleChannels>(db, busyKey);
}

int RunSortSpecifiedColumn(ZrDataBase& db, const void* busyKey)
{
    return RunSortDialog<CDlgSortSingleChannel>(db, busyKey);
}

void InstallColumnSortTools()
{
    SetDatabaseTool(kCmdSortAllBySingleColumn, SortToolOf<CDlgSortAllbyOneChannel>());
    SetDatabaseTool(kCmdSortAllByMultipleColumns, SortToolOf<CDlgSortAllbyMultipleChannels>());
    SetDatabaseTool(kCmdSortSpecifiedColumn, SortToolOf<CDlgSortSingleChannel>());
}

} // namespace zr
