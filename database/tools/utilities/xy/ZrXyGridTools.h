#pragma once
// The commands "Extract Data Column by Coordinate Column" (a database tool)
// and "Save as Data" (a grid tool: the open grids; none gives the no-grid
// message before any dialog).
#include <QString>

namespace zr {

inline constexpr int kCmdExtractByCoordinates = 33231;
inline constexpr int kCmdGridSaveAsData = 33147;

// "Please Set The X/Y Coordinate Column!"
QString SetXYColumnText();

// Hooks both commands into the command tables.
void InstallDatabaseXyGridTools();

} // namespace zr
