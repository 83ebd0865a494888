#pragma once
// The ways into the single-sounding editor and its chart's properties: the
// main frame's "Single Point Section Curve Editing" (33305) on the active
// database window, and the section layer pane's "Properties" of a
// single-sounding chart.
class CMainFrame;

namespace zr {

// Hooks the editor into the database tool commands and, once the main frame
// exists, the properties dialog into the section layer pane.
void InstallSectionPointEditTools();

// The two halves of the above, for tests.
void InstallSectionPointEditDatabaseTools();
void InstallSectionPointEditPaneHooks(CMainFrame& frame);

} // namespace zr
