/*
 * Carries out the profile curve commands on a database window and registers them as tools under
 * their command ids. Two of them run a modal dialog over the spreadsheet view and report whether
 * it was accepted; the third walks the window's panes and empties them.
 */
#include "database/profile/ZrProfileCommands.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZoralSplitWnd.h"
#include "database/pickers/CDlgSelectChannel.h"
#include "database/profile/CDlgChartView.h"
#include "database/profile/CDlgDrawArrayChart.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

bool RunDrawProfileCurve(CDlgGridView& view)
{
    CDlgSelectChannel dlg(&view);
    // HasColumns is tested first, so a dialog with nothing to offer is never shown.
    if (!dlg.HasColumns() || ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    view.AddProfileCurve(dlg.Channel());
    return true;
}

bool RunDrawArrayProfileCurve(CDlgGridView& view)
{
    CDlgDrawArrayChart dlg(&view);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted;
}

int ClearAllProfileCurves(CChildFrame& window)
{
    int cleared = 0;
    // Row 0 is not asked for a pane; the profile rows start at 1. A row without a pane, or whose
    // pane is not built, is passed over and not counted.
    for (int row = 1; row < ZoralSplitWnd::kRows; ++row) {
        CDlgChartView* pane = window.ProfilePane(row);
        if (pane && pane->IsBuilt()) {
            pane->ClearCurves();
            ++cleared;
        }
    }
    return cleared;
}

void InstallProfileTools()
{
    // None of them changes the database: their entries refresh nothing.
    SetDatabaseTool(kCmdDrawProfileCurve, [](ZrDatabaseToolContext& c) { return RunDrawProfileCurve(c.view); });
    SetDatabaseTool(kCmdDrawArrayProfileCurve,
                    [](ZrDatabaseToolContext& c) { return RunDrawArrayProfileCurve(c.view); });
    SetDatabaseTool(kCmdClearAllProfileCurves, [](ZrDatabaseToolContext& c) {
        ClearAllProfileCurves(c.window);
        return false;
    });
}

} // namespace zr
