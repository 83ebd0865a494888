#pragma once
// Hooks "Color Symbols" into the main frame: the map tools' command and the
// processing menu's "Draw Symbols" run the same dialog on the first map
// window and the active database. Its "Legend" button chains the legend
// dialog; closing the map window, document or database window rejects both.
class CMainFrame;

namespace zr {

inline constexpr int kCmdColorSymbols = 33019;
inline constexpr int kCmdDrawSymbols = 33643;

// Call once at start-up, after the map windows are installed.
void InstallColorSymbolCommands(CMainFrame& frame);

} // namespace zr
