/*
 * Lets the user change the mesh line settings of a map page and redraws the lines with them. The
 * dialog works on a copy of the page's settings, and its result handler passes that copy to the
 * document only after acceptance.
 */
#include "map/dialogs/layout/LayoutCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgReDrawGrid.h"
#include "map/items/CRefGridLine.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>

#include <memory>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

// Without an idle page to work on, the command ends here and opens nothing.
void RunRedrawMeshLines(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return;
    const model::ZrBasemap& page = *target.doc->GetBasemap();
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    // The dialog edits a copy: a colour chosen before Cancel never reaches the page.
    auto param = std::make_shared<items::MeshLineParam>(document::MeshLineDefaults(page));
    auto* dialog = new CDlgReDrawGrid(&frame);
    // The dialog gets a bare pointer; the shared pointer captured by the result handler keeps the
    // copy alive. Settings and page are set before Initialize, which fills the dialog.
    dialog->SetParam(param.get());
    dialog->SetPage(&page);
    dialog->Initialize();
    command->Open(dialog, [command, param](int result) {
        if (result != QDialog::Accepted)
            return;
        const document::CommandResult done =
            document::RedrawMeshLines(mapdlg::DocumentTargetOf(*command), [&param](items::MeshLineParam& p) {
                p = *param;
                return true;
            });
        // A refusal is reported and leaves the map step out; an end that is neither Refused nor
        // Done passes silently.
        if (done.end == document::CommandEnd::Refused) {
            ZrMessageBox::Warning(done.message, QStringLiteral("Tip!"), &command->Frame());
            return;
        }
        if (done.end == document::CommandEnd::Done)
            command->FinishOnMap();
    });
}

} // namespace

void InstallMeshLineCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        document::kCmdRedrawMeshLines, [main] { RunRedrawMeshLines(*main); },
        [main] { return mapdlg::PageWindowInFront(*main) != nullptr; });
}

} // namespace zr::layout
