#pragma once
// The main frame's "2D Filter" (Gridding menu) and "Color Template
// Transformation" commands.
class CMainFrame;

namespace zr {

inline constexpr int kCmdGridFilter2D = 33078;
inline constexpr int kCmdColorTemplateTransformation = 33230;

// Installs both commands into `frame` (once per frame).
void InstallGridFilterCommands(CMainFrame& frame);

} // namespace zr
