#include "map/dialogs/contour/ZrContourCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/contour/CDlgContour.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

CChildFrameMap* FindContourWindow(CMainFrame& frame)
{
    // The map or grid window in front is the one the user contours; another
    // map is not brought forward over it.
    if (ZrChildFrame* active = frame.ActiveChildFrame();
        active && frame.IsFrameVisible(active) && active->DocKind() == ZrDocKind::Map)
        if (CChildFrameMap* window = CChildFrameMap::From(active))
            return window;
    ZrChildFrame* window = frame.FindMapFrame(1);
    if (!window)
        window = frame.FindGridFrame(1);
    return CChildFrameMap::From(window);
}

void InstallContourCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdStandardContour,
        [main] {
            CChildFrameMap* window = FindContourWindow(*main);
            CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
            if (!doc || !doc->GetBasemap() || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            CDlgContour dlg(main);
            dlg.SetMapDocument(doc);
            QStringList grids;
            int active = 0;
            main->GetOpenGridNames(grids, active);
            dlg.SetOpenGrids(grids, active);
            // Without a project there is no settings file to remember in.
            if (!main->ProjectDir().isEmpty())
                dlg.SetSettingsFile(main->GetMapSettingsIniPath(), main->ProjectDir());
            dlg.Initialize();
            ZrModalDialog::Run(dlg);
        },
        [main] { return main->FindMapFrame() != nullptr || main->FindGridFrame() != nullptr; });
}

} // namespace zr
