/*
 * Runs the two marking dialogs modally on a database window and registers them as database tools.
 * A tool reports true only when its dialog was accepted; a view without a database gives Rejected
 * and no dialog is shown.
 */
#include "database/marking/ZrMarkingCommands.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/marking/CDlgApplyMask.h"
#include "database/marking/CDlgPointMarking.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunPointMarking(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return QDialog::Rejected;
    CDlgPointMarking dlg(db, &view);
    const int result = ZrModalDialog::Run(dlg);
    view.RefreshLineView(db->GetIndex(), true);
    return result;
}

int RunApplyMask(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgApplyMask dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallMarkingTools()
{
    // The lambdas capture nothing and take the view from the context of each call.
    SetDatabaseTool(kCmdPointMarking,
                    [](ZrDatabaseToolContext& c) { return RunPointMarking(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdApplyMask, [](ZrDatabaseToolContext& c) { return RunApplyMask(c.view) == QDialog::Accepted; });
}

} // namespace zr
