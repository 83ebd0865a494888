#pragma once
// The main frame's "Merge Databases" command ("Database Tools" > "Database
// Utilities").
class CDlgGridView;
class CMainFrame;

namespace zr {

inline constexpr int kCmdMergeDatabases = 32939;

// Runs "Merge Databases" modally over the view of the active database
// window; the dialog's result.
int RunMergeDatabase(CMainFrame* frame, CDlgGridView& view);

// Hooks the command into the database command table.
void InstallDatabaseMergeTool();

} // namespace zr
