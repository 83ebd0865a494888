#include "map/dialogs/plots/ZrPlotCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/CDlgLinePathPlot.h"
#include "map/dialogs/plots/CDlgLocationPlot.h"
#include "map/dialogs/plots/CDlgPosting.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>
#include <QPointer>

namespace zr {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;
using mapdlg::MapKind;

// The map and database the command works on; false when either is missing
// or the map is busy with other work.
bool FindTarget(CMainFrame& frame, MapKind kind, MapDialogTarget& target)
{
    if (!mapdlg::FindMapDialogTarget(frame, kind, true, target) || !target.doc || !target.database)
        return false;
    return !ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame);
}

template <class Dialog>
void RememberIn(CMainFrame& frame, Dialog& dialog)
{
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
    if (!place.ini.isEmpty())
        dialog.SetSettingsFile(place.ini, place.folder);
}

// After OK the dialog's layer is on the page: the map's closing steps.
std::function<void(int)> FinishWhenAccepted(MapDialogCommand* command)
{
    return [command](int result) {
        if (result == QDialog::Accepted)
            command->FinishOnMap();
    };
}

void RunPointPositionSymbol(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindTarget(frame, MapKind::MapDocument, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgLocationPlot(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    RememberIn(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, FinishWhenAccepted(command));
}

void RunDrawLine(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindTarget(frame, MapKind::AnyMap, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgLinePathPlot(&frame);
    RememberIn(frame, *dialog);
    dialog->Initialize();
    QPointer<CDlgLinePathPlot> guard(dialog);
    dialog->SetApply([command, guard](const items::LinePathParam& param) {
        const MapDialogTarget& t = command->Target();
        model::ZrBasemap* page = t.doc ? t.doc->GetBasemap() : nullptr;
        if (!command->TargetAlive() || !page || !t.database)
            return false;
        mapdlg::MapLayerBuild builder(t.doc.data(), *page, guard.data());
        items::CLinePathPlot* placed = nullptr;
        if (plots::PlaceLinePaths(builder, *t.database, param, &placed) != mapdlg::LayerBuildResult::Built)
            return false;
        // The drawn survey is the one the map's linkage follows.
        if (placed && t.view)
            t.view->LinkLinePathLayer(placed->name);
        return true;
    });
    command->Open(dialog, FinishWhenAccepted(command));
}

void RunLabelValue(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!FindTarget(frame, MapKind::AnyMap, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgPosting(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    RememberIn(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, FinishWhenAccepted(command));
}

} // namespace

void InstallMapPlotCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Each runs whenever asked: without a map it says so or offers to open
    // one, without a database it offers to open one.
    frame.RegisterCommand(kCmdPointPositionSymbol, [main] { RunPointPositionSymbol(*main); }, [] { return true; });
    frame.RegisterCommand(kCmdDrawLine, [main] { RunDrawLine(*main); }, [] { return true; });
    frame.RegisterCommand(kCmdLabelValue, [main] { RunLabelValue(*main); }, [] { return true; });
}

} // namespace zr
