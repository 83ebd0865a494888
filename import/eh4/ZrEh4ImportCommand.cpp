#include "import/eh4/ZrEh4ImportCommand.h"

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "import/eh4/CDlgImportEH4.h"
#include "import/wizard/ZrImportCommands.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

bool RunEh4ImportCommand(CMainFrame& frame)
{
    if (!frame.RequireActiveDatabase())
        return false;
    CDlgGridView* view = ActiveDatabaseView(frame);
    ZrDataBase* db = view ? view->GetDataBase() : nullptr;
    if (!db)
        return false;
    // The index file of a survey folder is named "@".
    const QString path = ZrFilePicker::GetOpenFileName(QStringLiteral("EH4@ Import"), frame.ProjectDir(),
                                                       QStringLiteral("EH4 Index File (@);;All Files (*)"), &frame);
    if (path.isEmpty())
        return false;
    CDlgImportEH4 dlg;
    dlg.SetDataBase(db);
    dlg.SetIndexPath(path);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    view->RefreshLineView(db->GetIndex(), true);
    return true;
}

void InstallEh4ImportCommand(CMainFrame& frame)
{
    frame.RegisterCommand(
        kCmdEh4Import, [&frame] { RunEh4ImportCommand(frame); },
        [&frame] { return frame.FindDatabaseFrame(0) != nullptr; });
}

} // namespace zr
