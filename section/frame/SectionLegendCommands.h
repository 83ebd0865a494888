#pragma once
// The section axis and legend dialogs behind the layer pane's "Properties"
// of an axis or a legend, and the section view's "Draw Legend for Section
// Map" and "Draw Legend for Grid". Called once at start-up.
namespace zr::section {

void InstallSectionLegendCommands();

} // namespace zr::section
