#pragma once
// Hooks "Draw Polygon" into the main frame's commands.
class CMainFrame;

namespace zr {

inline constexpr int kCmdDrawPolygon = 33030;

// "Draw Polygon": on the first visible map window ("Open Map" is offered once
// when there is none), the polygon-file dialog runs modally. Call once at
// start-up, after the map windows are installed.
void InstallPolygonCommands(CMainFrame& frame);

} // namespace zr
