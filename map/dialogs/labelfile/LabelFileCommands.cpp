#include "map/dialogs/MapImportCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/labelfile/CDlgFileToAnnote.h"
#include "map/dialogs/labelfile/LabelFileRead.h"

namespace zr::mapimport {

namespace {

void RunLabelingValuesByFile(CMainFrame& frame)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgFileToAnnote(&frame);
    dialog->SetFrame(&frame);
    // OK has labelled the map (its page changed in the document's edit
    // scope, which rendered the views): nothing is left for the end.
    command->Open(dialog, {});
}

} // namespace

void InstallLabelFileCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        labelfile::kCmdLabelingValuesByFile, [main] { RunLabelingValuesByFile(*main); },
        [main] { return mapdlg::PageWindowInFront(*main) != nullptr; });
}

} // namespace zr::mapimport
