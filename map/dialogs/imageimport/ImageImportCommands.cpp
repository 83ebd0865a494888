// "Image Import": the dialog opens on the first visible map window and,
// once it ends with OK, the picture is placed on that map.
#include "map/dialogs/MapImportCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/imageimport/CDlgPlaceImagOnMap.h"
#include "map/dialogs/imageimport/ImageImportCommands.h"
#include "map/dialogs/imageimport/ImagePlacement.h"
#include "map/frame/CChildFrameMap.h"

#include <QDialog>

namespace zr::mapimport {

bool ImportImageOnMap(CMainFrame& frame)
{
    mapdlg::MapDialogTarget target;
    if (!mapdlg::FindIdleMapTarget(frame, mapdlg::MapKind::MapDocument, false, target))
        return false;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = mapdlg::MakePageDialog<CDlgPlaceImagOnMap>(frame, target);
    // The handler runs when the dialog ends, after this function has returned, so it captures the
    // two pointers by value and reaches the frame and the window through the command.
    command->Open(dialog, [command, dialog](int result) {
        if (result != QDialog::Accepted)
            return;
        // The rectangle is passed as an address inside the dialog, so the dialog must live until
        // the call returns; null stands for the page rectangle. Passing the window keeps the
        // picture on the map the dialog was opened for.
        PlaceImageOnMap(command->Frame(), dialog->ImagePath(), dialog->HasRectangle() ? &dialog->Rectangle() : nullptr,
                        command->Target().window);
    });
    return true;
}

void InstallImageImportCommands(CMainFrame& frame)
{
    // Both handlers keep a copy of this pointer, so the frame must outlive its registered
    // commands.
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdImageImport, [main] { ImportImageOnMap(*main); },
        [main] {
            const CChildFrameMap* window = mapdlg::PageWindowInFront(*main);
            return window && !window->IsGridWindow();
        });
}

} // namespace zr::mapimport
