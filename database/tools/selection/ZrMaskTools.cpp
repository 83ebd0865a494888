/*
 * Connects the data selection commands to their dialogs. InstallMaskTools registers one handler
 * per command id; a handler takes the view or database from the context it is given, calls the
 * matching Run function and turns the answer into a bool. The dialogs live on the stack for the
 * length of one modal run.
 */
#include "database/tools/selection/ZrMaskTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/selection/CDlgApplyDataMask.h"
#include "database/tools/selection/CDlgMaskChannelPolygon.h"
#include "database/tools/selection/CDlgMaskXYPolygon.h"
#include "database/tools/selection/CDlgMaskXYbyZ.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

// Without a database the dialog is not even built, and Rejected makes the command handler answer
// false.
int RunMaskColumnByPolygon(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgMaskChannelPolygon dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunMaskXYByPolygon(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgMaskXYPolygon dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunMaskXYByReference(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgMaskXYbyZ dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunCreateMaskColumn(ZrDataBase& db, const void* busyKey)
{
    CDlgApplyDataMask dlg(&db);
    // Must be set before the dialog runs, because the run started from it uses the key.
    dlg.SetBusyKey(busyKey);
    return ZrModalDialog::Run(dlg);
}

bool RunRestoreXY(ZrDataBase& db, QWidget* parent)
{
    DatabaseProcessor processor(&db);
    // RestoreXY answers with a code, of which only 1 counts as restored.
    return processor.RestoreXY(parent) == 1;
}

void InstallMaskTools()
{
    SetDatabaseTool(kCmdMaskColumnByPolygon, [](ZrDatabaseToolContext& c) {
        return RunMaskColumnByPolygon(c.view) == QDialog::Accepted;
    });
    // True means the dialog closed as Accepted, which CDlgMaskXYPolygon also does after a
    // cancelled run.
    SetDatabaseTool(kCmdMaskXYByPolygon,
                    [](ZrDatabaseToolContext& c) { return RunMaskXYByPolygon(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdMaskXYByReference,
                    [](ZrDatabaseToolContext& c) { return RunMaskXYByReference(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdRestoreXY, [](ZrDatabaseToolContext& c) { return RunRestoreXY(c.db, &c.view); });
    SetDatabaseTool(kCmdCreateMaskColumn, [](ZrDatabaseToolContext& c) {
        return RunCreateMaskColumn(c.db, zrtool::BusyKeyOf(&c.view)) == QDialog::Accepted;
    });
}

} // namespace zr
