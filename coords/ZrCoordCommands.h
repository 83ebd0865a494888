#pragma once
// The coordinate-system commands of the main frame and the database window.

namespace zr {

// Hooks the coordinate tools into their commands; a command whose tool is not
// hooked in stays disabled.
void InstallCoordinateTools();

} // namespace zr
