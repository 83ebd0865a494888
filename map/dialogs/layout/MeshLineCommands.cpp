#include "map/dialogs/layout/LayoutCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgReDrawGrid.h"
#include "map/frame/CChildFrameMap.h"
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

// The map window in front when its document has a page.
CChildFrameMap* MeshLineWindow(const CMainFrame& frame)
{
    CChildFrameMap* window = CChildFrameMap::From(frame.ActiveChildFrame());
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    return doc && doc->GetBasemap() ? window : nullptr;
}

void RunRedrawMeshLines(CMainFrame& frame)
{
    CChildFrameMap* window = MeshLineWindow(frame);
    if (!window)
        return;
    MapDialogTarget target;
    target.window = window;
    target.doc = window->GetMapDoc();
    target.view = window->GetMapView();
    if (ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame))
        return;
    const model::ZrBasemap& page = *target.doc->GetBasemap();
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    // The dialog edits a copy: a colour chosen before Cancel never reaches the page.
    auto param = std::make_shared<items::MeshLineParam>(document::MeshLineDefaults(page));
    auto* dialog = new CDlgReDrawGrid(&frame);
    dialog->SetParam(param.get());
    dialog->SetPage(&page);
    dialog->Initialize();
    command->Open(dialog, [command, param](int result) {
        if (result != QDialog::Accepted)
            return;
        const MapDialogTarget& on = command->Target();
        const document::DocumentTarget target{on.doc.data(), on.view.data(), QString()};
        const document::CommandResult done = document::RedrawMeshLines(target, [&param](items::MeshLineParam& p) {
            p = *param;
            return true;
        });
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
        [main] { return MeshLineWindow(*main) != nullptr; });
}

} // namespace zr::layout
