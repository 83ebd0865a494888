#pragma once
// Hooks the stacked profiles into the main frame: "Stacked Profile Map" (on
// a map or grid window, reading the active database) and "Stacked Profile
// Map Legend" (on the active map window, offered while its page holds a
// stacked profile layer). Both dialogs run without a modal loop of their
// own; closing their map window, document or database window rejects them.
class CMainFrame;

namespace zr {

inline constexpr int kCmdStackedProfileMap = 33017;
inline constexpr int kCmdStackedProfileLegend = 33127;

// Call once at start-up, after the map windows are installed.
void InstallStackedProfileCommands(CMainFrame& frame);

} // namespace zr
