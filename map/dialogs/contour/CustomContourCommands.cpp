// "Custom Contours": the dialog on the map window in front (else the first
// visible map or grid window, else a map the user opens), its page handed to
// the dialog; once OK built the layer, the map's closing steps.
#include "app/CMainFrame.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/contour/CDlgContourCustom.h"
#include "map/dialogs/contour/ZrContourCommands.h"

#include <QStringList>

namespace zr::gridlayer {

namespace {

void RunCustomContours(CMainFrame& frame)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapOrGrid, false, target))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgContourCustom(&frame);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetView(target.view.data());
    dialog->SetFrame(&frame);
    QStringList grids;
    int active = 0;
    frame.GetOpenGridNames(grids, active);
    dialog->SetOpenGrids(grids, active);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallCustomContourCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Runs whenever asked: without a map or grid window it offers to open a
    // map.
    frame.RegisterCommand(kCmdCustomContours, [main] { RunCustomContours(*main); }, [] { return true; });
}

} // namespace zr::gridlayer
