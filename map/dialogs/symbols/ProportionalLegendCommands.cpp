#include "map/dialogs/symbols/ProportionalLegendCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/CDlgClrProportionalLegend.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

namespace zr {

namespace {

void RunProportionalLegend(CMainFrame& frame, bool colorLegend, bool scaleLegend)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindMapDialogTarget(frame, mapdlg::MapKind::MapDocument, false, target) || !target.doc)
        return;
    if (ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgClrProportionalLegend(&frame);
    dialog->SetLegendFlags(colorLegend, scaleLegend);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetPickView(target.view.data(), &frame);
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
    if (!place.ini.isEmpty())
        dialog->SetSettingsFile(place.ini, place.folder);
    dialog->Initialize();
    command->Open(dialog, [command](int result) {
        if (result == QDialog::Accepted)
            command->FinishOnMap();
    });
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
