#include "map/dialogs/symbols/ProportionalLegendCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/symbols/CDlgClrProportionalLegend.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

namespace zr {

namespace {

void RunProportionalLegend(CMainFrame& frame, bool colorLegend, bool scaleLegend)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapDocument, false, target))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgClrProportionalLegend(&frame);
    dialog->SetLegendFlags(colorLegend, scaleLegend);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetPickView(target.view.data(), &frame);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallProportionalLegendCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Each runs whenever asked: without a map it says so.
    const auto always = [] { return true; };
    frame.RegisterCommand(kCmdColorGradingSymbolLegend, [main] { RunProportionalLegend(*main, true, false); }, always);
    frame.RegisterCommand(kCmdScaleSymbolLegend, [main] { RunProportionalLegend(*main, false, true); }, always);
    frame.RegisterCommand(kCmdColorGradingScaleSymbolLegend, [main] { RunProportionalLegend(*main, true, true); },
                          always);
}

} // namespace zr
