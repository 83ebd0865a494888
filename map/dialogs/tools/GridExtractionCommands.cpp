/*
 * Connects the map view's line extraction command to its dialog. The install step gives the view
 * class two handlers: one opens the dialog on the frame that holds the view, the other tells
 * whether the command can run. Opening gathers the grid and database names first, so no dialog is
 * built when the frame has no grid to offer.
 */
#include "map/dialogs/GridLayerCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "map/dialogs/tools/CDlgGridExtractionPoint.h"
#include "map/dialogs/tools/GridExtractionCommands.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace zr::gridlayer {

namespace {

// The main frame holding the view, else the program's.
CMainFrame* ExtractFrameOf(const QWidget* from)
{
    // The search starts at the widget itself and climbs its parents; a null start skips the loop
    // and falls back to the program's frame.
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMainFrame*>(const_cast<QWidget*>(w)))
            return frame;
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

bool ExtractAnyGridOpen(const CMainFrame& frame)
{
    QStringList names;
    int active = 0;
    frame.GetOpenGridNames(names, active);
    return !names.isEmpty();
}

} // namespace

CDlgGridExtractionPoint* RunExtractLines(CMainFrame& frame)
{
    QStringList grids;
    int active = 0;
    if (!frame.RequireOpenGrids(grids, active))
        return nullptr;
    QStringList databases;
    int activeDatabase = 0;
    frame.GetOpenDatabaseNames(databases, activeDatabase);
    auto* dialog = new CDlgGridExtractionPoint(&frame, &frame);
    dialog->SetInitData(grids, active, databases);
    // If the dialog is destroyed before the callback runs, the guarded pointer turns null and the
    // callback does nothing.
    QPointer<CDlgGridExtractionPoint> safe(dialog);
    ZrOpenDialog::Open(*dialog, [safe](int) {
        // The dialog wrote and opened what it made before it closed.
        if (safe)
            safe->deleteLater();
    });
    return safe.data();
}

void InstallGridExtractionCommands(CMainFrame&)
{
    CDlgMapView::SetGridToolCommand(
        kCmdExtractLines, {[](CDlgMapView& view) {
                               if (CMainFrame* frame = ExtractFrameOf(&view))
                                   RunExtractLines(*frame);
                           },
                           [](const CDlgMapView& view) {
                               const CMainFrame* frame = ExtractFrameOf(&view);
                               // The frame is tested before it is dereferenced in the last term,
                               // so this order has to stay.
                               return view.GetMapDoc() != nullptr && frame != nullptr && ExtractAnyGridOpen(*frame);
                           }});
}

} // namespace zr::gridlayer
