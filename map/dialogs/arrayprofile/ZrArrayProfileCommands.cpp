#include "map/dialogs/arrayprofile/ZrArrayProfileCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/arrayprofile/CDlgSoundingProfilePlot.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

namespace zr {

bool RunArrayProfileCurve(CMainFrame& frame, ZrDataBase& db, ZrChildFrame* databaseWindow)
{
    // The window the user started from, active again after each pick.
    ZrChildFrame* startWindow = frame.ActiveChildFrame();
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapDocument, false, target))
        return false;
    target.database = &db;
    target.databaseWindow = databaseWindow;
    if (startWindow)
        frame.ActivateChildFrame(startWindow);

    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgSoundingProfilePlot(&frame);
    dialog->SetDatabase(&db);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetDefaultTemplate(CMainFrame::GetDefaultColorTable());
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->SetPickTarget(target.view.data(), &frame, startWindow);
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
    return true;
}

void InstallArrayProfileTool()
{
    // The dialog runs on after the command returns; the database it shows
    // changes nothing, so the spreadsheet needs no refresh.
    SetDatabaseTool(kCmdArrayProfileCurve, [](ZrDatabaseToolContext& c) {
        RunArrayProfileCurve(c.frame, c.db, &c.window);
        return false;
    });
}

} // namespace zr
