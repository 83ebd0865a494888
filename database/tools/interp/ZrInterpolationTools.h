#pragma once
// Entry point of the null interpolation tool for the main frame's commands.
class CDlgGridView;

namespace zr {

// "Data Interpolation" (Database Tools, Column Tools).
inline constexpr int kCmdDataInterpolation = 32915;

// Runs the tool over the view's database; returns the dialog's result.
int RunDataInterpolation(CDlgGridView& view);

// Plugs the tool into the main frame's database commands.
void InstallInterpolationTools();

} // namespace zr
