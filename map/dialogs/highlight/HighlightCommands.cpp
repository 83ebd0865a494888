/*
 * Registers the command that edits the highlight settings of the line-path layer linked to a map
 * view, and runs it. HighlightTarget decides both whether the command applies and which layer it
 * edits. The dialog's result arrives in a callback, by which time the view, the mode or the layer
 * may have changed, so the target is looked up again before anything is written.
 */
#include "map/dialogs/GridLayerCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/highlight/CDlgSnapHighlightParam.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CLinePathPlot.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace zr::gridlayer {

namespace {

constexpr int kCmdSetHighlightParameters = 33275;

// The linked line-path layer the command edits: only in the map and
// database linkage mode.
items::CLinePathPlot* HighlightTarget(const CDlgMapView& view)
{
    // Null in another mode, and also in linkage mode when no layer is linked.
    return view.SelectMode() == MapSelectMode::Linkage ? view.LinkLayer() : nullptr;
}

// Climbs from the view's parent and returns the nearest map window, or null when the view sits in
// none.
CChildFrameMap* HighlightWindowOf(CDlgMapView& view)
{
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<CChildFrameMap*>(w))
            return window;
    return nullptr;
}

void RunSetHighlightParameters(CMainFrame& frame, CDlgMapView& view)
{
    items::CLinePathPlot* layer = HighlightTarget(view);
    if (!layer)
        return;
    mapdlg::MapDialogTarget target;
    target.window = HighlightWindowOf(view);
    target.doc = view.GetMapDoc();
    target.view = &view;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new highlight::CDlgSnapHighlightParam(&frame);
    dialog->SetLayerName(layer->GetName());
    // The dialog gets a copy of the settings as they are now.
    dialog->SetParams(highlight::SnapHighlightParams::From(*layer));
    QPointer<highlight::CDlgSnapHighlightParam> guard(dialog);
    // `layer` is a plain pointer that does not keep the layer alive. The callback therefore
    // compares it with the current target first and uses it only when they match.
    command->Open(dialog, [command, guard, layer](int result) {
        CDlgMapView* v = command->Target().view.data();
        // The layer is written only while it is still the one linked.
        if (result != QDialog::Accepted || !guard || !v || HighlightTarget(*v) != layer)
            return;
        guard->Params().ApplyTo(*layer);
        v->RefreshView(false);
    });
}

} // namespace

void InstallHighlightCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Both functions receive the view concerned as an argument, so one registration serves
    // whichever view is passed. The frame is captured by pointer and must outlive the command.
    CDlgMapView::SetGridToolCommand(
        kCmdSetHighlightParameters,
        {[main](CDlgMapView& view) { RunSetHighlightParameters(*main, view); },
         [](const CDlgMapView& view) { return HighlightTarget(view) != nullptr; }});
}

} // namespace zr::gridlayer
