#pragma once
// The surface format every GL context of the program is made with: a
// compatibility profile without a version (fixed function, display lists
// and GLU work; asking for a version breaks the 2.1 function table), depth
// 24, stencil 8, and 4 samples unless the user turned multisampling off
// ("MSAA" = 0 in section "MSAA" of the given settings file).
#include <QSurfaceFormat>
#include <QString>

namespace zr::scene3d {

QSurfaceFormat Make3DSurfaceFormat(const QString& iniPath);

// For main(), before the application object: shares every context's
// textures, buffers and lists, and makes the format the default.
void Install3DSurfaceFormat(const QString& iniPath);

} // namespace zr::scene3d
