/*
 * Runs the column tools that change a view's database: the fiducial dialogs, the column and array
 * deletions and the insertion of rows. Every Run function first passes through columnEditDatabase,
 * which refuses a view without a database, a busy one or a read-only one, and only then opens its
 * dialog. Row insertion and array-unit deletion also refresh the view themselves after an accepted
 * dialog. InstallColumnEditTools registers the functions with the command tables, so it has to run
 * before those commands can reach them.
 */
#include "database/tools/columns/ZrColumnEditTools.h"

#include <QDialog>

#include <algorithm>

#include "app/progress/ZrBusyGuard.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/delete/CDlgDelArrayElement.h"
#include "database/tools/columns/delete/CDlgDelSelChannel.h"
#include "database/tools/columns/delete/CDlgDeleteArray.h"
#include "database/tools/columns/delete/CDlgGridInsertRow.h"
#include "database/tools/columns/fiducial/CDlgChangeFiducialChannel.h"
#include "database/tools/columns/fiducial/CDlgCreateFiducialChannel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// The view's database when a tool may change it now; else null (told why).
ZrDataBase* columnEditDatabase(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return nullptr;
    // The busy test comes before the read-only test, so a database that is both gets only the busy
    // message.
    if (ZrBusyGuard::RefuseIfBusy(zrtool::BusyKeyOf(&view), &view))
        return nullptr;
    if (db->IsReadOnly()) {
        ZrMessageBox::Warning(ZoralGrid::ReadOnlyMessage(), QStringLiteral("Tip!"), &view);
        return nullptr;
    }
    return db;
}

} // namespace

int RunChangeFiducialColumn(CDlgGridView& view)
{
    if (!columnEditDatabase(view))
        return -1;
    CDlgChangeFiducialChannel dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunNewFiducialColumn(CDlgGridView& view)
{
    if (!columnEditDatabase(view))
        return -1;
    CDlgCreateFiducialChannel dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunDeleteSelectedColumns(CDlgGridView& view)
{
    if (!columnEditDatabase(view))
        return -1;
    return CDlgDelSelChannel::Open(view) ? 1 : -1;
}

int RunDeleteArray(CDlgGridView& view)
{
    ZrDataBase* db = columnEditDatabase(view);
    if (!db)
        return -1;
    QString label;
    ZrLine* line = db->GetCurLine();
    // Without a grid the column is -1. When no channel is found the label stays empty and the
    // dialog still opens.
    const int column = view.GetGrid() ? view.GetGrid()->CurrentColumn() : -1;
    if (ZrChannel* ch = line ? line->GetChannel(column) : nullptr)
        label = ch->GetChannelArrayLabel();
    CDlgDeleteArray dlg(&view);
    dlg.SetArrayLabel(label);
    return ZrModalDialog::Run(dlg);
}

int RunInsertPoint(CDlgGridView& view)
{
    ZrDataBase* db = columnEditDatabase(view);
    if (!db || !db->GetCurLine())
        return -1;
    CDlgGridInsertRow dlg(&view);
    const int result = ZrModalDialog::Run(dlg);
    if (result != QDialog::Accepted)
        return result;
    int row = 0;
    // The clicked row wins when there is one. Otherwise the current row is used, and std::max
    // turns the -1 of an invalid index into 0, so with neither the rows go in at row 0.
    if (ZoralGrid* grid = view.GetGrid())
        row = grid->ClickedRow() >= 0 ? grid->ClickedRow() : std::max(0, grid->currentIndex().row());
    DatabaseProcessor processor(db);
    if (!processor.InsertRows(db->GetIndex(), row, dlg.Rows())) {
        // A failed insertion skips the refresh, and a message appears only if the processor left a
        // text.
        if (!processor.FailureText().isEmpty())
            zrtool::ToolMessage(processor.FailureText(), &view);
        return result;
    }
    view.RefreshLineView(db->GetIndex(), true);
    return result;
}

int RunDeleteArrayUnit(CDlgGridView& view)
{
    ZrDataBase* db = columnEditDatabase(view);
    if (!db)
        return -1;
    CDlgDelArrayElement dlg(&view);
    const int result = ZrModalDialog::Run(dlg);
    if (result == QDialog::Accepted)
        view.RefreshLineView(db->GetIndex(), true);
    return result;
}

void InstallColumnEditTools()
{
    // The int result becomes a bool here: -1 (refused) and 0 (Rejected) both report false.
    SetDatabaseTool(kCmdChangeFidColumn, [](ZrDatabaseToolContext& c) {
        return RunChangeFiducialColumn(c.view) == QDialog::Accepted;
    });
    SetDatabaseTool(kCmdNewFiducialColumn,
                    [](ZrDatabaseToolContext& c) { return RunNewFiducialColumn(c.view) == QDialog::Accepted; });
    using namespace gridcmd;
    // View tools report nothing back, so the results are dropped.
    SetViewTool(kDeleteSelectedColumns, [](CDlgGridView& v) { RunDeleteSelectedColumns(v); });
    SetViewTool(kDeleteArray, [](CDlgGridView& v) { RunDeleteArray(v); });
    SetViewTool(kInsertPoint, [](CDlgGridView& v) { RunInsertPoint(v); });
    // The main menu's "Delete Assay Unit" reaches the view's command.
    SetViewTool(kDeleteArrayUnit, [](CDlgGridView& v) { RunDeleteArrayUnit(v); });
}

} // namespace zr
