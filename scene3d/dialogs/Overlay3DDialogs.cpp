/*
 * Finds the main frame a dialog belongs to, and enters the legend and north-arrow dialogs in the
 * table of property runners. The registered callbacks pass the view on to their dialogs along with
 * the layer being edited.
 */
#include "scene3d/dialogs/Overlay3DDialogs.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/dialogs/CDlg3DLegend.h"
#include "scene3d/dialogs/CDlg3DNorthArrow.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/layers/C3DLegend.h"

#include <QWidget>

namespace zr::scene3d {

CMainFrame* Overlay3DMainFrame(QWidget* widget)
{
    // The search starts at the widget itself and climbs its parents. A null widget skips the loop
    // and goes straight to the application's frame.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    return CZoralApp::Instance() ? CZoralApp::Instance()->MainFrame() : nullptr;
}

void RegisterOverlay3DLayerProperties()
{
    // One runner serves both legend types, since either is edited as a C3DLegend.
    const Layer3DPropertiesRunner legend = [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view) {
        auto* edited = dynamic_cast<C3DLegend*>(&layer);
        return edited && Run3DLegendDialog(parent, scene, view, edited);
    };
    Set3DLayerPropertiesRunner(layer3d::kSurfaceLegend, legend);
    Set3DLayerPropertiesRunner(layer3d::kVoxelLegend, legend);
    Set3DLayerPropertiesRunner(layer3d::kNorthArrow,
                               [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view) {
                                   auto* edited = dynamic_cast<C3DNorthArrow*>(&layer);
                                   return edited && Run3DNorthArrowDialog(parent, scene, view, edited);
                               });
}

} // namespace zr::scene3d
