#pragma once
// Images of the 3-D view's commands (rotate, zoom, pan, full page, display
// settings) for its menu and the 3-D window's toolbar.
#include <QIcon>

namespace zr::scene3d {

// The icon of a 3-D view command id; a null icon for other ids.
QIcon View3DIcon(int commandId);

} // namespace zr::scene3d
