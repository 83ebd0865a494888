#pragma once
// The section view's outline commands: "Create Polyline" and "Create
// Section Polygon" open the modeless digitising tools on the view, "Save
// Polyline" and "Save Section Polygon" the modal file dialogs.
// Called once at start-up.
namespace zr::section {

void InstallSectionDigitCommands();

} // namespace zr::section
