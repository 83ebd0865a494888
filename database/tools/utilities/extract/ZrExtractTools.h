#pragma once
// The main frame's "Extract Data Column by Reference Column" command.
class CMainFrame;
class CDlgGridView;

namespace zr {

inline constexpr int kCmdExtractByReferenceColumn = 33232;

// Runs CDlgReferGetChannel modally over the view's database; its result.
int RunReferGetChannel(CMainFrame* frame, CDlgGridView& view);

// Hooks the command into the database command table.
void InstallDatabaseExtractTools();

} // namespace zr
