#pragma once
// Entry point of "Data Resampling" for the main frame's commands.
class CDlgGridView;

namespace zr {

// "Resampling of reference column data" (Database Tools, Column Tools).
inline constexpr int kCmdResampleChannel = 32926;

// Runs the tool over the view's database; returns the dialog's result.
int RunResampleChannel(CDlgGridView& view);

// Plugs the tool into the main frame's database commands.
void InstallResampleTools();

} // namespace zr
