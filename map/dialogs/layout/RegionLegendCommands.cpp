/*
 * Offers the region symbol legend for the map page in front and runs its dialog there. One polygon
 * test decides both whether the command is enabled and whether it may start. The work after the
 * dialog closes sits in a completion handler, which reaches the page through the command's stored
 * target.
 */
#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgPolygonLegend.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

// Stops at the first group that holds a polygon; null groups are passed over.
bool HasPolygonLayer(const model::ZrBasemap& page)
{
    for (const auto& [key, group] : page.Groups())
        if (group && group->GetPolygonCount() > 0)
            return true;
    return false;
}

void RunRegionLegend(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target, HasPolygonLayer))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = mapdlg::MakePageDialog<CDlgPolygonLegend>(frame, target);
    command->Open(dialog, [command](int result) {
        // The target is read from the command because the local one is gone when the dialog
        // closes. Its window and view are each tested before use.
        const MapDialogTarget& on = command->Target();
        if (result != QDialog::Accepted) {
            // A pick may have left marks on the view.
            if (on.view)
                on.view->RefreshView(true);
            return;
        }
        if (on.window)
            command->Frame().ActivateChildFrame(on.window);
        if (on.view)
            on.view->StopCadEditing();
        // The dialog put its legend on the page; the document is marked
        // modified and the view redrawn.
        document::RunPageDialog(mapdlg::DocumentTargetOf(*command), [](model::ZrBasemap&) { return true; });
    });
}

} // namespace

// Both callbacks keep a pointer to the frame, so the frame must outlive its registered commands.
void InstallRegionLegendCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        document::kCmdRegionSymbolLegend, [main] { RunRegionLegend(*main); },
        [main] { return mapdlg::PageWindowInFront(*main, HasPolygonLayer) != nullptr; });
}

} // namespace zr::layout
