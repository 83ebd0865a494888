#pragma once
// Hooks the contour dialogs into the main frame's commands.
class CMainFrame;

namespace zr {

class CChildFrameMap;

inline constexpr int kCmdStandardContour = 33027;

// The window the contour commands work on: the active window when it is a
// visible map or grid window; else the visible map window last activated,
// else the visible grid window last activated (activated either way); null
// when neither is open.
CChildFrameMap* FindContourWindow(CMainFrame& frame);

// "Standard Contour" (offered while a map or grid window is open). Call once
// at start-up, after the map windows are installed.
void InstallContourCommands(CMainFrame& frame);

} // namespace zr
