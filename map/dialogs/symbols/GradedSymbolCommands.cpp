#include "map/dialogs/symbols/GradedSymbolCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/CDlgColorGradingSymbols.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

namespace zr {

namespace {

void RunGradedSymbols(CMainFrame& frame, bool colorGrading, bool scaleGrading)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindMapDialogTarget(frame, mapdlg::MapKind::MapDocument, true, target) || !target.doc
        || !target.database)
        return;
    if (ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgColorGradingSymbols(&frame);
    dialog->SetGradingFlags(colorGrading, scaleGrading);
    dialog->SetDatabase(target.database);
    dialog->SetMapDocument(target.doc.data());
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
