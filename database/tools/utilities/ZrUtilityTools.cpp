/*
 * Runs the two sub-database dialogs modally and hooks them into the database command table. The
 * two runners differ only in the dialog they build; a shared helper hands it the frame and busy
 * key before the run and reads the written file's path after it.
 */
#include "database/tools/utilities/ZrUtilityTools.h"

#include <QDialog>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/CDlgCreateSubDatebaseMask.h"
#include "database/tools/utilities/CDlgSubsetDatabase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

int RunSubDatabaseDialog(CDlgSubDatabaseBase& dlg, CMainFrame* frame, const void* busyKey, QString& openAfter)
{
    dlg.SetMainFrame(frame);
    dlg.SetBusyKey(busyKey);
    const int result = ZrModalDialog::Run(dlg);
    // Anything but OK clears openAfter, so a path the caller's string held before is not taken for
    // a new file.
    openAfter = result == QDialog::Accepted ? dlg.OpenAfter() : QString();
    return result;
}

} // namespace

int RunSubsetDatabase(CMainFrame* frame, ZrDataBase& db, const void* busyKey, QString& openAfter)
{
    CDlgSubsetDatabase dlg(&db);
    return RunSubDatabaseDialog(dlg, frame, busyKey, openAfter);
}

int RunMaskColumnSubDatabase(CMainFrame* frame, ZrDataBase& db, const void* busyKey, QString& openAfter)
{
    CDlgCreateSubDatebaseMask dlg(&db);
    return RunSubDatabaseDialog(dlg, frame, busyKey, openAfter);
}

void InstallDatabaseUtilityTools()
{
    // The command counts as carried out only when the dialog was accepted.
    SetDatabaseTool(kCmdCreateSubDatabase, [](ZrDatabaseToolContext& c) {
        return RunSubsetDatabase(&c.frame, c.db, zrtool::BusyKeyOf(&c.view), c.openAfter) == QDialog::Accepted;
    });
    SetDatabaseTool(kCmdMaskColumnSubDatabase, [](ZrDatabaseToolContext& c) {
        return RunMaskColumnSubDatabase(&c.frame, c.db, zrtool::BusyKeyOf(&c.view), c.openAfter)
            == QDialog::Accepted;
    });
}

} // namespace zr
