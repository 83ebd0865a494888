#pragma once
// What the colour-bar, north-arrow and interface dialogs share with their
// callers: the main frame they take their settings file from, and the
// registration of the layer pane's "Properties" for legends and arrows.
class CMainFrame;
class QWidget;

namespace zr::scene3d {

// The main frame above `widget`, else the application's; null in tests
// without one.
CMainFrame* Overlay3DMainFrame(QWidget* widget);

// "Properties" of legends (types 9 and 10) and north arrows (20). Calling
// it again changes nothing.
void RegisterOverlay3DLayerProperties();

} // namespace zr::scene3d
