#pragma once
// The main frame's "Profile Line" command: grids sampled along a line drawn
// on a map into a new line of the active database.
class CMainFrame;

namespace zr {

inline constexpr int kCmdProfileLine = 33146;

// Installs the command into `frame` (once per frame).
void InstallGridProfileCommands(CMainFrame& frame);

} // namespace zr
