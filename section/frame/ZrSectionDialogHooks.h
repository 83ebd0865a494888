#pragma once
// Puts the section map dialogs behind the hooks of the section layer pane
// and the section windows: view properties, new layer, the paste pickers,
// the map properties of the workspace tree and the view's "Merge Section" and
// "Setting the Aspect Ratio of Section Map".
// Called once at start-up.
namespace zr::section {

void InstallSectionDialogHooks();

} // namespace zr::section
