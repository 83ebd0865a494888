#pragma once
// Hooks the legends of colour-graded and scaled symbols into the main
// frame's map commands: "Color Grading Symbol Legend", "Scale Symbol Legend"
// and "Color Grading Scale Symbol Legend" open the same legend dialog on the
// first visible map window, offering the colour legend, the scale legend or
// both ticked. The dialog runs without a modal loop of its own; closing its
// map window, document or view rejects it.
class CMainFrame;

namespace zr {

inline constexpr int kCmdColorGradingSymbolLegend = 33022;
inline constexpr int kCmdScaleSymbolLegend = 33024;
inline constexpr int kCmdColorGradingScaleSymbolLegend = 33026;

// Call once at start-up, after the map windows are installed.
void InstallProportionalLegendCommands(CMainFrame& frame);

} // namespace zr
