#pragma once
// Entry points of the marking tools for the database window's commands.
class CDlgGridView;

namespace zr {

// "Interactively Mark Points": runs the marking dialog on the view's
// database; afterwards, whatever the outcome, shows the current line again
// with the lines list refreshed. Returns the dialog's result.
int RunPointMarking(CDlgGridView& view);
// "Apply Reference Column to Mask Specified Column". Returns the dialog's
// result (the dialog refreshes the view itself after a run).
int RunApplyMask(CDlgGridView& view);

// Command ids of the two tools.
inline constexpr int kCmdPointMarking = 33238;
inline constexpr int kCmdApplyMask = 33288;
// Plugs both tools into the main frame's database commands.
void InstallMarkingTools();

} // namespace zr
