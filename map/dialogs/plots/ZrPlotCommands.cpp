/*
 * Registers three map commands and opens the dialog of each. A command first looks for an idle map
 * target, then starts a MapDialogCommand that holds this target while the dialog is open, prepares
 * the dialog and opens it with a finishing step for the map. The line path command also supplies
 * the function that builds the layer, since that work needs the command's target.
 */
#include "map/dialogs/plots/ZrPlotCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/CDlgLinePathPlot.h"
#include "map/dialogs/plots/CDlgLocationPlot.h"
#include "map/dialogs/plots/CDlgPosting.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QPointer>

namespace zr {

namespace {

using mapdlg::FindIdleMapTarget;
using mapdlg::FinishOnMapWhenAccepted;
using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;
using mapdlg::MapKind;
using mapdlg::RememberInProjectSettings;

// Asks for a map document, where the other two commands take any map. Nothing has been created yet
// when the target search fails, so the early return leaves nothing to undo.
void RunPointPositionSymbol(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindIdleMapTarget(frame, MapKind::MapDocument, true, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgLocationPlot(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    // All three commands attach the project settings before Initialize; keep this order when
    // adding a command.
    RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, FinishOnMapWhenAccepted(command));
}

void RunDrawLine(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindIdleMapTarget(frame, MapKind::AnyMap, true, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgLinePathPlot(&frame);
    RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    // The apply function may hold the dialog only through this guard, which turns null when the
    // dialog is destroyed, where a plain pointer would dangle.
    QPointer<CDlgLinePathPlot> guard(dialog);
    dialog->SetApply([command, guard](const items::LinePathParam& param) {
        // The target is read again at each apply, because the document, view or database can be
        // closed while the dialog is open. Any of the failed tests below returns false before a
        // layer is touched.
        const MapDialogTarget& t = command->Target();
        model::ZrBasemap* page = t.doc ? t.doc->GetBasemap() : nullptr;
        if (!command->TargetAlive() || !page || !t.database)
            return false;
        mapdlg::MapLayerBuild builder(t.doc.data(), *page, guard.data());
        // Stays null unless the builder reports a layer, so it is tested again before its name is
        // used.
        items::CLinePathPlot* placed = nullptr;
        if (plots::PlaceLinePaths(builder, *t.database, param, &placed) != mapdlg::LayerBuildResult::Built)
            return false;
        // The drawn survey is the one the map's linkage follows.
        if (placed && t.view)
            t.view->LinkLinePathLayer(placed->name);
        // The layer is in place at this point, so the result is true even when there is no view to
        // link.
        return true;
    });
    command->Open(dialog, FinishOnMapWhenAccepted(command));
}

void RunLabelValue(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindIdleMapTarget(frame, MapKind::AnyMap, true, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgPosting(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallMapPlotCommands(CMainFrame& frame)
{
    // The registered functions run long after this call returns, so they capture a pointer to the
    // frame; the frame must outlive its commands.
    CMainFrame* main = &frame;
    // Each runs whenever asked: without a map it says so or offers to open
    // one, without a database it offers to open one.
    frame.RegisterCommand(kCmdPointPositionSymbol, [main] { RunPointPositionSymbol(*main); }, [] { return true; });
    frame.RegisterCommand(kCmdDrawLine, [main] { RunDrawLine(*main); }, [] { return true; });
    frame.RegisterCommand(kCmdLabelValue, [main] { RunLabelValue(*main); }, [] { return true; });
}

} // namespace zr
