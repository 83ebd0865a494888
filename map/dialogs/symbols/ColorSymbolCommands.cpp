#include "map/dialogs/symbols/ColorSymbolCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/symbols/CDlgColorSymbol.h"
#include "map/dialogs/symbols/CDlgColorSymbolLegend.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrChildFrame.h"

#include <QDialog>
#include <QPointer>

namespace zr {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

// The legend dialog over the hidden "Color Symbols": the map window in
// front while it runs (it picks there), the window that was active before
// back in front afterwards, and the values taken back only on OK.
void RunColorSymbolLegend(MapDialogCommand* command, CDlgColorSymbol& symbols)
{
    CMainFrame& frame = command->Frame();
    const MapDialogTarget& target = command->Target();
    QPointer<ZrChildFrame> before = frame.ActiveChildFrame();
    QPointer<CDlgColorSymbol> owner(&symbols);
    if (target.window)
        frame.ActivateChildFrame(target.window.data());
    auto* legend = new CDlgColorSymbolLegend(&frame);
    legend->SetValues(symbols.Legend());
    legend->SetPickTarget(target.view.data(), &frame);
    QPointer<CDlgColorSymbolLegend> guard(legend);
    command->Open(legend, [command, owner, guard, before](int result) {
        if (result == QDialog::Accepted && owner && guard)
            owner->SetLegend(guard->Values());
        if (before)
            command->Frame().ActivateChildFrame(before.data());
        if (owner)
            owner->show();
    });
}

void RunColorSymbols(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapDocument, true, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgColorSymbol(&frame);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->SetLegendRunner([command](CDlgColorSymbol& symbols) { RunColorSymbolLegend(command, symbols); });
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallColorSymbolCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Both run whenever asked: without a map the command says so, without a
    // database it offers to open one.
    frame.RegisterCommand(kCmdColorSymbols, [main] { RunColorSymbols(*main); }, [] { return true; });
    frame.RegisterCommand(kCmdDrawSymbols, [main] { RunColorSymbols(*main); }, [] { return true; });
}

} // namespace zr
