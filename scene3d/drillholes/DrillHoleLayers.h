#pragma once
// The drill-hole layer kinds a 3-D map may hold: the traces (13), the
// lithology (14) and the assays (15), registered with the scene's type
// table. The application and the tests call this once before any 3-D map
// is read, beside RegisterBuiltin3DLayers; calling it again changes nothing.
namespace zr::scene3d::drillholes {

void RegisterDrillHole3DLayers();

} // namespace zr::scene3d::drillholes
