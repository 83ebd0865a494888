// The main frame's wiring of the ways in: commands, project openers (used by
// dropped files and clones too), the grid-load progress display and the map
// properties dialog.
#include <QPointer>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "libs/raster/CProgressInterface.h"
#include "libs/raster/image/CComUtil.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/open/ZrGridLoad.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/open/ZrMapOpenersInternal.h"
#include "map/dialogs/params/CDlgMapProperty.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

bool MapOpenProjectMap(CMainFrame& frame, const QString& path, int mode)
{
    const bool opened = OpenMapFile(frame, path, mode) || FindMapWindowByPath(frame, path) != nullptr;
    // A project's maps are one batch: the answer about backups lasts until
    // the project has opened.
    openers::EndMapBatchSoon(frame);
    return opened;
}

} // namespace

void InstallMapOpenCommands(CMainFrame& frame)
{
    openers::ForgetMapBatch();
    const auto always = [] { return true; };
    for (int id : {kMapCmdOpenMap, kMapTreeOpenMap})
        frame.RegisterCommand(id, [&frame] { OnOpenMap(frame); }, always);
    for (int id : {kMapCmdOpenGrid, kMapTreeOpenGrid})
        frame.RegisterCommand(id, [&frame] { OnOpenGrid(frame); }, always);
    frame.RegisterCommand(kMapCmdLoadGrid, [&frame] { LoadGridOnMap(frame); }, always);

    frame.SetDocumentOpener(kProjectMap, [&frame](const QString& path, int mode) {
        return MapOpenProjectMap(frame, path, mode);
    });
    frame.SetDocumentOpener(kProjectGrid, [&frame](const QString& path, int) {
        for (CChildFrameMap* w : MapWindows(frame, kMapFrameGrid)) {
            if (gridplace::SameFile(w->GetFilePath(), path)) {
                frame.ActivateChildFrame(w);
                return true;
            }
        }
        return OpenGridAsMap(frame, path) != nullptr;
    });

    frame.SetGridReopener([&frame](const QString& path, const QString& csName, const QString& proj4) {
        return ReopenGridMap(frame, path, true, csName, proj4) != nullptr;
    });

    // Grid images keep their caches in the project's image-assist folder.
    frame.SetAssistDirectoryHandler([](const QString& folder) { SetAssistDirectory(folder); });

    // The grid-load display is the frame's progress indicator; its Cancel
    // stops the load.
    QPointer<CMainFrame> target(&frame);
    CProgressInterface::Hooks hooks;
    hooks.setTitle = [target](const QString& title) {
        if (target)
            target->SetProgressText(title, 0);
    };
    hooks.show = [target](bool show) {
        if (!target)
            return;
        if (show)
            target->BeginProgress(500);
        else
            target->EndProgress();
    };
    hooks.setPos = [target](int pos) {
        if (target && !target->StepProgress(pos, std::max(1, GridLoadProgress().High())))
            GridLoadProgress().Cancel();
    };
    GridLoadProgress().SetHooks(std::move(hooks));

    SetMapPropertiesHandler([](CChildFrameMap* window) {
        CDlgMapProperty dialog(window ? window->GetMapDoc() : nullptr, window ? &window->MainFrame() : nullptr);
        ZrModalDialog::Run(dialog);
    });
}

} // namespace zr
