#pragma once
// The ways in to the empty section: the main frame's "Create Section Map by
// Coordinates" (33509) on the active database, and the section layer pane's
// "Properties" of an empty section.
class CMainFrame;

namespace zr {

// Hooks the empty section's dialog into the database tool commands and the
// layer pane (the open databases come from `frame`).
void InstallSectionNullTools(CMainFrame& frame);

} // namespace zr
