#pragma once
// The ways into the decay-curve dialogs: the main frame's "Decay Curve"
// (33290) on the active database window, and the section layer pane's "Add
// Features" > "Decay Curve" (20002) and "Properties" of a decay-curve chart.
class CMainFrame;

namespace zr {

// Hooks the creation dialog into the database tool commands and, once the
// main frame exists, both dialogs into the section layer pane.
void InstallSectionDecayTools();

// The two halves of the above, for tests.
void InstallSectionDecayDatabaseTools();
void InstallSectionDecayPaneHooks(CMainFrame& frame);

} // namespace zr
