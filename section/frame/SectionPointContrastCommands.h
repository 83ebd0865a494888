#pragma once
// The ways into the section comparison map dialogs: the main frame's
// "Section Comparison Map" (33306) on the active database window, and the
// section layer pane's "Properties" of a comparison map.
class CMainFrame;

namespace zr {

// Hooks the creation dialog into the database tool commands and, once the
// main frame exists, the property dialog into the section layer pane.
void InstallSectionPointContrastTools();

// The two halves of the above, for tests.
void InstallSectionPointContrastDatabaseTools();
void InstallSectionPointContrastPaneHooks(CMainFrame& frame);

} // namespace zr
