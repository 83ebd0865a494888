#pragma once
// Hooks the polygon-file writers into the main frame: "Create Polygon File",
// "Create Rectangle File" and "Create Geographic Coordinate Polygon File" of
// the map view's CAD menu, and the first two again in the database's Data
// Selection menu (which first brings a visible map window to the front).
class CMainFrame;

namespace zr::polyfile {

inline constexpr int kCmdCreatePolygonFile = 33034;
inline constexpr int kCmdCreateRectangleFile = 33035;
inline constexpr int kCmdCreateGeoPolygonFile = 33036;
inline constexpr int kCmdDataSelectionPolygonFile = 33088;
inline constexpr int kCmdDataSelectionRectangleFile = 33152;

// Opens each dialog on the active map view of `frame`; the picking dialogs
// with ZrOpenDialog. Nothing happens without a map view.
void OpenCreatePolygonFile(CMainFrame& frame);
void OpenCreateRectangleFile(CMainFrame& frame);
void OpenCreateGeoPolygonFile(CMainFrame& frame);

// Call once at start-up, after the map windows are installed.
void InstallPolygonFileCommands(CMainFrame& frame);

} // namespace zr::polyfile
