#pragma once
// The ways into the resistivity-depth dialogs: the main frame's "Resistivity
// Depth Map" (33300) on the active database window, and the section layer
// pane's "Add Features" > "Resistivity Depth Map" (20001) and "Properties"
// of a resistivity-depth layer.
class CMainFrame;

namespace zr {

// Hooks the creation dialog into the database tool commands.
void InstallSectionCdiTools();

// Hooks both dialogs into the section layer pane.
void InstallSectionCdiPaneHooks(CMainFrame& frame);

} // namespace zr
