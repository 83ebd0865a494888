/*
 * Installs the section pane's hooks as small forwarding lambdas, so the pane reaches the view's
 * selection, drawing and recolouring only through static handlers. The lambdas capture nothing;
 * the view arrives as an argument on each call, so one registration serves all section windows.
 */
#include "section/view/SecViewPaneWiring.h"

#include "map/model/CBaseGroup.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

namespace zr {

void ConnectSectionPaneToViews()
{
    CSectionGroupTools::SetViewSelectionHandlers(
        [](CDlgSecView& view, model::CBaseGroup* layer) { view.SetCurrentGroup(layer); },
        [](CDlgSecView& view, int viewId) {
            // The id -1 goes to SelectView, while other ids go through SetCurrentView.
            if (viewId == -1)
                view.SelectView(-1);
            else
                view.SetCurrentView(viewId);
        });
    CSectionGroupTools::SetGraphicEditHandlers([](CDlgSecView& view) { view.BeginGraphicEdit(); },
                                               [](CDlgSecView& view) { view.FinishDrawing(); },
                                               [](const CDlgSecView& view) { return view.IsGraphicEditing(); },
                                               [](CDlgSecView& view) { view.EndDrawingTool(); });
    CSectionGroupTools::SetGroupLeavingHandler(
        [](CDlgSecView& view, const model::CBaseGroup* layer) { view.ForgetGroup(layer); });
    // The result is passed on because the pane reads true as new colours taken.
    CSectionGroupTools::SetGridPaletteHandler(
        [](CDlgSecView& view, CSecDoc&, model::CBaseGroup& layer) { return view.RecolourGrid(&layer); });
}

} // namespace zr
