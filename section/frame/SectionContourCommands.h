#pragma once
// The ways into the section contour dialogs: the main frame's "Section
// Contours" (33251) on the first visible section window, the section layer
// pane's "Add Contours" on a section grid layer and its "Properties" on a
// contour layer. Called once at start-up.
namespace zr {

void InstallSectionContourTools();

} // namespace zr
