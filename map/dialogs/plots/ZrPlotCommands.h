#pragma once
// Hooks the survey plot dialogs into the main frame's map commands: "Point
// Position Symbol Drawing" (on a map window), "Draw Line" and "Label Value"
// (on a map or grid window), each reading the active database. Each dialog
// runs without a modal loop of its own; closing its map window, document or
// database window rejects it.
class CMainFrame;

namespace zr {

inline constexpr int kCmdPointPositionSymbol = 2327;
inline constexpr int kCmdDrawLine = 33016;
inline constexpr int kCmdLabelValue = 33018;

// Call once at start-up, after the map windows are installed.
void InstallMapPlotCommands(CMainFrame& frame);

} // namespace zr
