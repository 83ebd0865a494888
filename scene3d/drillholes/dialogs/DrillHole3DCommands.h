#pragma once
// The drill-hole commands of the program: "3D Drillhole Drawing" (33465) of
// the 3-D map, offered while a database is open; the layer pane's Properties
// of trace (13), lithology (14) and assay (15) layers; and the database
// window's "Extract 3D Coordinate of Drillhole Trace" (33487).

namespace zr::scene3d::drillholes {

inline constexpr int kCmd3DDrillholeDrawing = 33465;
inline constexpr int kCmdExtractDrillholeCoordinates = 33487;

// Registers the drill-hole layer kinds and every command above. Called once
// at start-up, before the main frame's installers run; again changes nothing.
void InstallDrillHole3DTools();

} // namespace zr::scene3d::drillholes
