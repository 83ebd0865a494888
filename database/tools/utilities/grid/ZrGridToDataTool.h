#pragma once
// The command "Extract Value of Grid by Coordinates" (a grid tool: the open
// grids; none gives the no-grid message before any dialog).

namespace zr {

inline constexpr int kCmdGridValuesToDatabase = 33228;

// Hooks the command into the frame tools.
void InstallGridToDataTool();

} // namespace zr
