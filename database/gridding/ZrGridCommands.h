#pragma once
// The main frame's gridding commands: "Draw Grid" on the active database and
// "Grid Math" on the open grids, plus the gridding library's options editor.
#include <QString>

class CDlgGridView;

namespace zr {

inline constexpr int kCmdDrawGrid = 32983;
inline constexpr int kCmdGridMath = 33325;

// Hooks the two tools and the options editor in.
void InstallGriddingTools();

} // namespace zr
