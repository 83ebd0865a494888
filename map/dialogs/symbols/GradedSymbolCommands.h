#pragma once
// Hooks the graded symbol dialog into the main frame's map commands:
// "Color Grading Symbols", "Scale Symbols" and "Color Grading Scale
// Symbols", which differ only in the kinds of grading they start with. The
// dialog reads the active database and draws on the map window; it runs
// without a modal loop of its own, and closing its map window, document or
// database window rejects it.
class CMainFrame;

namespace zr {

inline constexpr int kCmdColorGradingSymbols = 33021;
inline constexpr int kCmdScaleSymbols = 33023;
inline constexpr int kCmdColorGradingScaleSymbols = 33025;

// Call once at start-up, after the map windows are installed.
void InstallGradedSymbolCommands(CMainFrame& frame);

} // namespace zr
