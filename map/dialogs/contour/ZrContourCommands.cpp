/*
 * Registers the two contour commands and finds the map each one works on. A handler looks its
 * target up again when it runs, refuses a busy document, and then sets up a dialog on the stack in
 * a fixed order: document, open grids where needed, settings file, Initialize, run. Each command
 * also has an enabled test, which looks for a window or a contour layer but opens nothing.
 */
#include "map/dialogs/contour/ZrContourCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/contour/CDlgAddLabelFromLines.h"
#include "map/dialogs/contour/CDlgContour.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CContour.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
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

CMapDoc* FindCustomLabelDocument(CMainFrame& frame)
{
    CDlgMapView* view = GetActiveMapView(frame);
    CMapDoc* doc = view ? view->GetMapDoc() : nullptr;
    const model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    // A missing page ends the loop before its first pass, so null is returned as for a page
    // without contours.
    for (int i = 0; page && i < page->GetGroupCount(); ++i) {
        const model::CBaseGroup* g = page->GetGroupAt(i);
        // The type tag and the class must both match; a group that only carries the tag does not
        // count as a contour layer.
        if (g && g->type == model::kGroupTypeContour && dynamic_cast<const items::CContour*>(g))
            return doc;
    }
    return nullptr;
}

void InstallContourCommands(CMainFrame& frame)
{
    // The handlers run long after this function has returned, so they hold the frame's address by
    // value. The frame must exist for as long as a command can be run.
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdStandardContour,
        [main] {
            // This can activate a window, so it belongs in the handler and not in the enabled
            // test.
            CChildFrameMap* window = FindContourWindow(*main);
            CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
            // The busy check comes last because it needs a document, and it stands before the
            // dialog so that no settings are entered for a map that cannot be changed now.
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
    frame.RegisterCommand(
        kCmdCustomLabel,
        [main] {
            CMapDoc* doc = FindCustomLabelDocument(*main);
            if (!doc || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            CDlgAddLabelFromLines dlg(main);
            dlg.SetMapDocument(doc);
            if (!main->ProjectDir().isEmpty())
                dlg.SetSettingsFile(main->GetMapSettingsIniPath(), main->ProjectDir());
            dlg.Initialize();
            // On OK the labelled page is marked modified and its views are
            // rendered as the dialog's edit scope ends.
            ZrModalDialog::Run(dlg);
        },
        [main] { return FindCustomLabelDocument(*main) != nullptr; });
}

} // namespace zr
