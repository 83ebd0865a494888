/*
 * Opens the array interpolation and timestamp dialogs modally on a database and registers both as
 * database commands, each reporting success when its dialog ends with Accepted.
 */
#include "database/tools/arrays/ZrArrayTools.h"

#include <QDialog>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/arrays/CDlgArrayInterpolate.h"
#include "database/tools/columns/timestamp/CDlgTimestampConver.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunArrayInterpolation(ZrDataBase& db, const void* busyKey)
{
    CDlgArrayInterpolate dlg(&db);
    dlg.SetBusyKey(busyKey);
    return ZrModalDialog::Run(dlg);
}

int RunTimestampConversion(ZrDataBase& db)
{
    CDlgTimestampConver dlg(&db);
    return ZrModalDialog::Run(dlg);
}

void InstallArrayTools()
{
    // The busy key comes from the command's view. An interpolation cancelled during its run still
    // returns true, because that dialog closes with Accepted.
    SetDatabaseTool(kCmdArrayDataInterpolation, [](ZrDatabaseToolContext& c) {
        return RunArrayInterpolation(c.db, zrtool::BusyKeyOf(&c.view)) == QDialog::Accepted;
    });
    SetDatabaseTool(kCmdTimeStampConversion,
                    [](ZrDatabaseToolContext& c) { return RunTimestampConversion(c.db) == QDialog::Accepted; });
}

} // namespace zr
