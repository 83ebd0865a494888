#pragma once
// The tools a map reaches for its grids and layers: custom contours, the
// grid colour legend, grid properties, lines extracted from a grid into a
// database, layer-wide symbol editing and the linkage highlight settings.
// (Clipping by another grid's outline is one of the map view's grid tools.)
class CMainFrame;

namespace zr::gridlayer {

// Registers every command below with `frame` (and its map views).
void InstallGridLayerCommands(CMainFrame& frame);

// Each family registers its own commands.
void InstallCustomContourCommands(CMainFrame& frame);   // Custom Contours
void InstallGridLegendCommands(CMainFrame& frame);      // Load Grid Legend
void InstallGridPropertiesCommands(CMainFrame& frame);  // the grid tree's Properties
void InstallGridExtractionCommands(CMainFrame& frame);  // Extract Lines
void InstallSymbolEditCommands(CMainFrame& frame);      // point, line and polygon symbol editing
void InstallHighlightCommands(CMainFrame& frame);       // Set Highlighted Parameters

} // namespace zr::gridlayer
