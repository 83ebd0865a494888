#pragma once
// The main frame's "EH4@ Import" command: choose the index file of an EH4
// survey folder and run the EH4 import dialog on the active database window.
// It runs as a database tool, so the command's handler does the active-window
// guard, the busy refusal and, after OK, shows the new line and the lines list.
class CMainFrame;

namespace zr {

inline constexpr int kCmdEh4Import = 33438;

struct ZrDatabaseToolContext;

// The tool. True when the dialog ended with OK.
bool RunEh4ImportTool(ZrDatabaseToolContext& context);

// Hooks the tool into the database command.
void InstallEh4ImportCommand(CMainFrame& frame);

} // namespace zr
