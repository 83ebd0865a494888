#pragma once
// The map-layout commands of "Map Tools" > "Base Map": the base-map wizard
// and the title block, mesh lines, north arrow and scale bar, text balloon
// and text block, and the region-symbol legend.
class CMainFrame;

namespace zr::layout {

// Registers every layout command with `frame`.
void InstallLayoutCommands(CMainFrame& frame);

// Each family registers its own commands.
void InstallBaseMapCommands(CMainFrame& frame);      // Draw Base Map, Insert Label
void InstallMeshLineCommands(CMainFrame& frame);     // Redraw Mesh Lines
void InstallArrowAndScaleCommands(CMainFrame& frame); // Insert North Arrow, Redraw Scale Bar
void InstallTextCommands(CMainFrame& frame);          // Insert Text, Custom Text
void InstallRegionLegendCommands(CMainFrame& frame);  // Create Legend for Region Symbol

} // namespace zr::layout
