// "Load Grid Legend" of the map view: the colour legend dialog on the view's
// page, opened without a modal loop (it hides while the user drags the bar's
// rectangle on the map); once it ends with OK the map's closing steps run.
#include "map/dialogs/GridLayerCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/gridlegend/CDlgColorLegend.h"
#include "map/dialogs/gridlegend/GridLegendCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QWidget>

namespace zr::gridlegend {

bool PageHasGridLayer(const model::ZrBasemap& page)
{
    for (int i = 0; i < page.GetGroupCount(); ++i) {
        const model::CBaseGroup* group = page.GetGroupAt(i);
        if (group && (group->type == model::kGroupTypeGrid || group->type == model::kGroupTypeSectionGrid))
            return true;
    }
    return false;
}

namespace {

// The main frame and the map window that hold `view`.
struct GridLegendHosts {
    CMainFrame* frame = nullptr;
    CChildFrameMap* window = nullptr;
};

GridLegendHosts HostsOf(CDlgMapView& view)
{
    GridLegendHosts hosts;
    for (QWidget* w = &view; w; w = w->parentWidget()) {
        if (!hosts.window)
            hosts.window = dynamic_cast<CChildFrameMap*>(w);
        if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
            hosts.frame = frame;
            break;
        }
    }
    if (!hosts.frame && hosts.window)
        hosts.frame = &hosts.window->MainFrame();
    if (!hosts.frame)
        if (CZoralApp* app = CZoralApp::Instance())
            hosts.frame = app->MainFrame();
    return hosts;
}

} // namespace

CDlgColorLegend* OpenGridLegend(CDlgMapView& view)
{
    CMapDoc* doc = view.GetMapDoc();
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    const GridLegendHosts hosts = HostsOf(view);
    if (!page || !hosts.frame || ZrBusyGuard::RefuseIfBusy(doc, hosts.frame))
        return nullptr;
    mapdlg::MapDialogTarget target;
    target.window = hosts.window;
    target.doc = doc;
    target.view = &view;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(*hosts.frame, target);
    auto* dialog = new CDlgColorLegend(hosts.frame);
    dialog->SetMapDocument(doc);
    dialog->SetView(&view);
    dialog->SetFrame(hosts.frame);
    // Each map keeps its own legend inputs, beside its file.
    dialog->SetSettingsFile(CDlgColorLegend::MapSettingsFile(page), QString());
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
    return dialog;
}

} // namespace zr::gridlegend

namespace zr::gridlayer {

void InstallGridLegendCommands(CMainFrame&)
{
    CDlgMapView::SetGridToolCommand(gridlegend::kCmdLoadGridLegend,
                                    {[](CDlgMapView& view) { gridlegend::OpenGridLegend(view); },
                                     [](const CDlgMapView& view) {
                                         const model::ZrBasemap* page = view.GetPage();
                                         return page && gridlegend::PageHasGridLayer(*page);
                                     }});
}

} // namespace zr::gridlayer
