#pragma once
// The symbol plot commands of the program: "3D Symbol Map" (33059) and
// "Draw 3D Symbols" (33644) on the active 3-D map, "Draw Euler 3D Symbol"
// (33149: a new 3-D map first, then the symbol dialog) from the main frame,
// and the layer pane's Properties of a symbol plot.
class CMainFrame;

namespace zr::scene3d {

inline constexpr int kCmd3DSymbolMap = 33059;
inline constexpr int kCmdDraw3DSymbols = 33644;
inline constexpr int kCmdDrawEuler3DSymbol = 33149;

// Registers the symbol plot layer kind and every command above. Called once
// at start-up, before the main frame's installers run; again changes nothing.
void InstallSymbolPlot3DTools();

// 33149: New 3D Map, then "3D Symbol Map" on the new map. False when the
// map was not made or the symbol dialog did not run.
bool DrawEuler3DSymbol(CMainFrame& frame);

} // namespace zr::scene3d
