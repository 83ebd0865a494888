/*
 * Runs five line split dialogs through one template and registers each under its command id. A
 * command goes from its handler to RunLineSplitDialog, which builds the dialog on the view, runs
 * it modally and hands back its result.
 */
#include "database/tools/lines/split/ZrLineSplitTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/lines/split/CDlgSplitByPosition.h"
#include "database/tools/lines/split/CDlgSplitFiducial.h"
#include "database/tools/lines/split/CDlgSplitLineChannel.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

template <typename Dialog>
int RunLineSplitDialog(CDlgGridView& view)
{
    // Checked before the dialog is constructed, so a view without a database gives the same answer
    // as a cancelled dialog.
    if (!view.GetDataBase())
        return QDialog::Rejected;
    Dialog dlg(&view);
    return ZrModalDialog::Run(dlg);
}

template <typename Dialog>
void InstallLineSplitDialog(int id)
{
    // The dialog type is fixed at compile time, so the handler captures nothing; the caller has to
    // pair each dialog class with its own id.
    SetDatabaseTool(id, [](ZrDatabaseToolContext& c) { return RunLineSplitDialog<Dialog>(c.view) == QDialog::Accepted; });
}

} // namespace

int RunSplitByReferenceColumn(CDlgGridView& view)
{
    return RunLineSplitDialog<CDlgSplitLineChannel>(view);
}

int RunSplitByFiducialPoint(CDlgGridView& view)
{
    return RunLineSplitDialog<CDlgSplitFiducial>(view);
}

int RunSplitByDistance(CDlgGridView& view)
{
    return RunLineSplitDialog<CDlgSplitOnDistance>(view);
}

int RunSplitByPointSpacing(CDlgGridView& view)
{
    return RunLineSplitDialog<CDlgSplitPointDistance>(view);
}

int RunSplitByAzimuthDistance(CDlgGridView& view)
{
    return RunLineSplitDialog<CDlgSplitXYBreaks>(view);
}

void InstallLineSplitTools()
{
    InstallLineSplitDialog<CDlgSplitLineChannel>(kCmdSplitByReferenceColumn);
    InstallLineSplitDialog<CDlgSplitFiducial>(kCmdSplitByFiducialPoint);
    InstallLineSplitDialog<CDlgSplitOnDistance>(kCmdSplitByDistance);
    InstallLineSplitDialog<CDlgSplitPointDistance>(kCmdSplitByPointSpacing);
    InstallLineSplitDialog<CDlgSplitXYBreaks>(kCmdSplitByAzimuthDistance);
}

} // namespace zr
