#include "map/dialogs/polyfile/ZrPolygonFileCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/polyfile/PolygonFileDialogs.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QPointer>

namespace zr::polyfile {

namespace {

CDlgMapView* MapViewOf(CMainFrame& frame)
{
    CDlgMapView* view = GetActiveMapView(frame);
    CMapDoc* doc = view ? view->GetMapDoc() : nullptr;
    return doc && doc->GetBasemap() ? view : nullptr;
}

// Settings, view and frame; the dialog is rejected when the view or its
// document goes while it is open or hidden.
void Prepare(PolygonFileDialogBase& dialog, CMainFrame& frame, CDlgMapView& view)
{
    if (const auto place = mapdlg::ProjectMapSettings(&frame); !place.ini.isEmpty())
        dialog.SetSettingsFile(place.ini, place.folder);
    dialog.SetMapView(&view);
    dialog.SetFrame(&frame);
    RejectDialogWhenGone(dialog, {&view, view.GetMapDoc()});
}

template <typename Dialog>
void OpenPicking(CMainFrame& frame)
{
    CDlgMapView* view = MapViewOf(frame);
    if (!view)
        return;
    auto* dialog = new Dialog(&frame);
    Prepare(*dialog, frame, *view);
    // The files are written while the dialog is up: nothing is left for its end.
    ZrOpenDialog::Open(*dialog, [dialog](int) { dialog->deleteLater(); });
}

} // namespace

void OpenCreatePolygonFile(CMainFrame& frame)
{
    OpenPicking<CDlgCreatePolygonPLYFile>(frame);
}

void OpenCreateRectangleFile(CMainFrame& frame)
{
    OpenPicking<CDlgCreateRectPLYFile>(frame);
}

void OpenCreateGeoPolygonFile(CMainFrame& frame)
{
    CDlgMapView* view = MapViewOf(frame);
    if (!view)
        return;
    CDlgCreateGeoPLYFile dialog(&frame);
    Prepare(dialog, frame, *view);
    ZrModalDialog::Run(dialog);
}

void InstallPolygonFileCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    auto enabled = [main] { return MapViewOf(*main) != nullptr; };
    frame.RegisterCommand(kCmdCreatePolygonFile, [main] { OpenCreatePolygonFile(*main); }, enabled);
    frame.RegisterCommand(kCmdCreateRectangleFile, [main] { OpenCreateRectangleFile(*main); }, enabled);
    frame.RegisterCommand(kCmdCreateGeoPolygonFile, [main] { OpenCreateGeoPolygonFile(*main); }, enabled);
    // The frame tools run once a visible map window is in front.
    SetFrameTool(kCmdDataSelectionPolygonFile, [](ZrFrameToolContext& t) { OpenCreatePolygonFile(t.frame); });
    SetFrameTool(kCmdDataSelectionRectangleFile, [](ZrFrameToolContext& t) { OpenCreateRectangleFile(t.frame); });
}

} // namespace zr::polyfile
