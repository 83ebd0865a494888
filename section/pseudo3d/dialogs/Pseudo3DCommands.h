#pragma once
// The main frame's "Pseudo3D Map" (33354): the pseudo-3-D dialog on the page
// of the first visible section or integrated map window (a new section map
// is made first when none is open). Called once at start-up.
namespace zr::pseudo3d {

void InstallPseudo3DTools();

} // namespace zr::pseudo3d
