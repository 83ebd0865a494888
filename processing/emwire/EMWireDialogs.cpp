/*
 * Puts the EM wiring dialog behind a map command: a start-up hook registers the command on each
 * main frame, and running it finds a map and its database, starts a map dialog command and gives
 * it the prepared dialog to open.
 */
#include "processing/emwire/EMWireDialogs.h"

#include "processing/emwire/CDlgEMWire.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"

namespace emwire {

namespace {

void RunEMWiringMap(CMainFrame& frame)
{
    zr::mapdlg::MapDialogTarget target;
    // Any map or grid window ("Open Map" offered once when none is open),
    // and the active database.
    if (!zr::mapdlg::FindIdleMapTarget(frame, zr::mapdlg::MapKind::AnyMap, true, target))
        return;
    zr::mapdlg::MapDialogCommand* command = zr::mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgEMWire(&frame);
    // The database and the map document go in before Initialize, so both are set when it runs;
    // Open comes last.
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    dialog->Initialize();
    command->Open(dialog, zr::mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallEMWireCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(kCmdEMWiringMap, [main] { RunEMWiringMap(*main); }, [] { return true; });
}

void InstallEMWireCommand()
{
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallEMWireCommands(frame); });
}

} // namespace emwire
