#include "map/dialogs/polygon/ZrPolygonCommands.h"

#include "map/dialogs/MapDialogSettings.h"
#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/polygon/CDlgDrawFromAPolygonFile.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

void InstallPolygonCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdDrawPolygon,
        [main] {
            CChildFrameMap* window = FindAnyMapWindow(*main);
            CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
            if (!doc || !doc->GetBasemap() || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            CDlgDrawFromAPolygonFile dlg(main);
            dlg.SetMapDocument(doc);
            dlg.SetMapView(GetActiveMapView(*main));
            if (const auto place = mapdlg::ProjectMapSettings(main); !place.ini.isEmpty())
                dlg.SetSettingsFile(place.ini, place.folder);
            dlg.Initialize();
            // On OK the page was changed in the document's edit scope, which
            // marked it modified and rendered its views as it ended.
            ZrModalDialog::Run(dlg);
        },
        [] { return true; });
}

} // namespace zr
