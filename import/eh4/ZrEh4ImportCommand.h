#pragma once
// The main frame's "EH4@ Import" command: choose the index file of an EH4
// survey folder, run the EH4 import dialog on the active database window,
// then show the window's current line again.
class CMainFrame;

namespace zr {

inline constexpr int kCmdEh4Import = 33438;

// The whole command. True when the dialog ended with OK (and the view was refreshed).
bool RunEh4ImportCommand(CMainFrame& frame);

// Registers the command; it is offered while a database window is open.
void InstallEh4ImportCommand(CMainFrame& frame);

} // namespace zr
