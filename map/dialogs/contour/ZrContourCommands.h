#pragma once
// Hooks the contour dialogs into the main frame's commands.
class CMainFrame;

namespace zr {

class CChildFrameMap;

inline constexpr int kCmdStandardContour = 33027;
inline constexpr int kCmdCustomContours = 33028;
inline constexpr int kCmdCustomLabel = 33029;

// The window the contour commands work on: the active window when it is a
// visible map or grid window; else the visible map window last activated,
// else the visible grid window last activated (activated either way); null
// when neither is open.
CChildFrameMap* FindContourWindow(CMainFrame& frame);

class CMapDoc;

// The map "Custom Label" works on: the document of the active map view
// (GetActiveMapView) when its page holds a contour layer; else null.
CMapDoc* FindCustomLabelDocument(CMainFrame& frame);

// "Standard Contour" (offered while a map or grid window is open) and
// "Custom Label" (offered while the active map has a contour layer). Call
// once at start-up, after the map windows are installed.
void InstallContourCommands(CMainFrame& frame);

} // namespace zr
