#pragma once
// Hooks the coordinate-system dialog into the database tools that offer to
// project geographic coordinates (Point Distance Calculation).
namespace zr {
void InstallDistanceProjectionChooser();
} // namespace zr
