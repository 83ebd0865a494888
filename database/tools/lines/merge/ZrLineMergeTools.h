#pragma once
// Entry points of Copy Line, Merge Lines and Collate Lines by Reference
// Column for the main frame's commands.
class CDlgGridView;

namespace zr {

// "Database Tools" > "Line Tools".
inline constexpr int kCmdCopyLine = 32914;
inline constexpr int kCmdMergeLines = 32933;
inline constexpr int kCmdCollateLines = 33153;

// Run the tools over the view's database and return the dialog's result.
// Copy Line and Merge Lines leave the refresh to the command (after OK);
// Collate refreshes the view itself.
int RunCopyLine(CDlgGridView& view);
int RunMergeLines(CDlgGridView& view);
int RunCollateLines(CDlgGridView& view);

// Plugs the three tools into the main frame's database commands.
void InstallLineMergeTools();

} // namespace zr
