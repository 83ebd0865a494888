#include "map/dialogs/symbols/GradedSymbolCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/symbols/CDlgColorGradingSymbols.h"
#include "map/view/CMapDoc.h"

namespace zr {

namespace {

void RunGradedSymbols(CMainFrame& frame, bool colorGrading, bool scaleGrading)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapDocument, true, target))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgColorGradingSymbols(&frame);
    dialog->SetGradingFlags(colorGrading, scaleGrading);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

} // namespace

void InstallGradedSymbolCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Each runs whenever asked: without a map it says so or offers to open
    // one, without a database it offers to open one.
    frame.RegisterCommand(kCmdColorGradingSymbols, [main] { RunGradedSymbols(*main, true, false); },
                          [] { return true; });
    frame.RegisterCommand(kCmdScaleSymbols, [main] { RunGradedSymbols(*main, false, true); }, [] { return true; });
    frame.RegisterCommand(kCmdColorGradingScaleSymbols, [main] { RunGradedSymbols(*main, true, true); },
                          [] { return true; });
}

} // namespace zr
