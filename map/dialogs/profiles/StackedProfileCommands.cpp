/*
 * Registers two commands whose handlers follow the same sequence: find an idle target window,
 * start a MapDialogCommand on it, create the dialog and hand it to that command to open. When no
 * target is found the handler returns before anything is started or created.
 */
#include "map/dialogs/profiles/StackedProfileCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/profiles/CDlgProfileLegend.h"
#include "map/dialogs/profiles/CDlgProfilePlot.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

namespace zr {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

void RunStackedProfileMap(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapOrGrid, true, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgProfilePlot(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    mapdlg::RememberInProjectSettings(frame, *dialog);
    // Must follow the setters above: it fills the controls from the database and the remembered
    // settings, and leaves them empty while no database is set.
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

void RunStackedProfileLegend(CMainFrame& frame)
{
    MapDialogTarget target;
    // Uses the same HasProfilePlot test that enables the command at registration, so the two have
    // to change together.
    if (!mapdlg::FindIdlePageTarget(frame, target, document::HasProfilePlot))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = mapdlg::MakePageDialog<CDlgProfileLegend>(frame, target);
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallStackedProfileCommands(CMainFrame& frame)
{
    // The registered lambdas run after this function has returned and hold this pointer, so the
    // frame must outlive its commands.
    CMainFrame* main = &frame;
    // Runs whenever asked: without a map it offers to open one, without a
    // database likewise.
    frame.RegisterCommand(kCmdStackedProfileMap, [main] { RunStackedProfileMap(*main); }, [] { return true; });
    frame.RegisterCommand(
        kCmdStackedProfileLegend, [main] { RunStackedProfileLegend(*main); },
        [main] { return mapdlg::PageWindowInFront(*main, document::HasProfilePlot) != nullptr; });
}

} // namespace zr
