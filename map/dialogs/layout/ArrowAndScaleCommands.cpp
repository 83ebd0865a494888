// "Insert North Arrow" and "Redraw Scale Bar": each opens its dialog on the
// map window in front and, once it ends with OK, hands what it holds to the
// map document's command.
#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgNorthArrow.h"
#include "map/dialogs/layout/CDlgReDrawScale.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

using mapdlg::DocumentTargetOf;

void RunInsertNorthArrow(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = mapdlg::MakePageDialog<CDlgNorthArrow>(frame, target);
    command->Open(dialog, [command](int result) {
        if (result != QDialog::Accepted)
            return;
        // The dialog placed the arrow on OK; the command marks the map
        // modified and renders the view.
        document::RunPageDialog(DocumentTargetOf(*command), [](model::ZrBasemap&) { return true; });
    });
}

void RunRedrawScaleBar(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return;
    const model::ZrBasemap& page = *target.doc->GetBasemap();
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgReDrawScale(&frame);
    // A bar on the page opens with its own values; without one the dialog
    // starts unset, so that the remembered inputs fill it.
    dialog->SetValues(document::FindScaleBar(page) ? document::ScaleBarDefaults(page) : CDlgReDrawScale::Unset());
    dialog->SetView(target.view.data());
    dialog->SetFrame(&frame);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    command->Open(dialog, [command, dialog](int result) {
        // Cancel leaves the page, and so its picture, as it was.
        if (result != QDialog::Accepted)
            return;
        const document::ScaleBarSettings chosen = dialog->Values();
        // The handler's edit scope renders every view of the map.
        document::RedrawScaleBar(DocumentTargetOf(*command), [&chosen](document::ScaleBarSettings& s) {
            s = chosen;
            return true;
        });
    });
}

} // namespace

void InstallArrowAndScaleCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    const auto enabled = [main] { return mapdlg::PageWindowInFront(*main) != nullptr; };
    frame.RegisterCommand(document::kCmdInsertNorthArrow, [main] { RunInsertNorthArrow(*main); }, enabled);
    frame.RegisterCommand(document::kCmdRedrawScaleBar, [main] { RunRedrawScaleBar(*main); }, enabled);
}

} // namespace zr::layout
