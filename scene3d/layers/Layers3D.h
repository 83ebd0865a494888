#pragma once
// The layer kinds this build can read and make: each registers its class
// with the scene's type table. The application and the tests call this once
// before any 3-D map is read; calling it again changes nothing.
namespace zr::scene3d {

void RegisterBuiltin3DLayers();

} // namespace zr::scene3d
