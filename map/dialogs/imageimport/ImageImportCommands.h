#pragma once
// "Image Import" on the map window in front.
class CMainFrame;

namespace zr::mapimport {

inline constexpr int kCmdImageImport = 33085;

// Opens "Image Import" on the first visible map window (activating it) and
// returns; once the dialog ends with OK the picture is placed on that map.
// False when no map window can take it (the user is told why).
bool ImportImageOnMap(CMainFrame& frame);

} // namespace zr::mapimport
