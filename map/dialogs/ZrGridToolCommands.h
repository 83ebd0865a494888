#pragma once
// Hooks the grid utilities of this folder into the main frame's commands.
namespace zr {

inline constexpr int kCmdGridResampling = 33111;

// Installs the frame tools (call once at start-up).
void InstallGridTools();

} // namespace zr
