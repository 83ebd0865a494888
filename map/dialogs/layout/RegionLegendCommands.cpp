#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgPolygonLegend.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

bool HasPolygonLayer(const model::ZrBasemap& page)
{
    for (const auto& [key, group] : page.Groups())
        if (group && group->GetPolygonCount() > 0)
            return true;
    return false;
}

// The map window in front when its page has a layer with polygons.
CChildFrameMap* RegionLegendWindow(const CMainFrame& frame)
{
    CChildFrameMap* window = CChildFrameMap::From(frame.ActiveChildFrame());
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    const model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    return page && HasPolygonLayer(*page) ? window : nullptr;
}

void RunRegionLegend(CMainFrame& frame)
{
    CChildFrameMap* window = RegionLegendWindow(frame);
    if (!window)
        return;
    MapDialogTarget target;
    target.window = window;
    target.doc = window->GetMapDoc();
    target.view = window->GetMapView();
    if (ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgPolygonLegend(&frame);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetView(target.view.data());
    dialog->SetFrame(&frame);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, [command](int result) {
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
        document::DocumentTarget page{on.doc.data(), on.view.data(), {}};
        document::RunPageDialog(page, [](model::ZrBasemap&) { return true; });
    });
}

} // namespace

void InstallRegionLegendCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        document::kCmdRegionSymbolLegend, [main] { RunRegionLegend(*main); },
        [main] { return RegionLegendWindow(*main) != nullptr; });
}

} // namespace zr::layout
