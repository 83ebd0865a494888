#pragma once
// Entry points of the derived-column tools for the main frame's commands and
// the spreadsheet's column-header menu.
class CDlgGridView;
class ZrDataBase;

namespace zr {

// "New Distance Column", "Abnormal Value Picking", "New Line Column"
// (Database Tools, Column Tools), "Create Mask Column" (Database Tools, Data
// Selection) and "Rotate Coordinates" (Coordinate System).
inline constexpr int kCmdNewDistanceColumn = 32920;
inline constexpr int kCmdAbnormalValuePicking = 32924;
inline constexpr int kCmdNewLineColumn = 32936;
inline constexpr int kCmdCreateMaskColumn = 32951;
inline constexpr int kCmdRotateCoordinates = 33237;

// Each runs its tool and returns the dialog's result. The distance and
// anomaly tools refresh the window themselves; after the others the caller
// refreshes it when they end with OK (the commands do).
int RunNewDistanceColumn(CDlgGridView& view);
int RunAbnormalValuePicking(CDlgGridView& view);
int RunNewLineColumn(CDlgGridView& view);
int RunCreateMaskColumn(CDlgGridView& view);
int RunRotateCoordinates(CDlgGridView& view);

// Plugs the tools into the main frame's database commands and the
// spreadsheet's "Create Mask Column".
void InstallDerivedColumnTools();

} // namespace zr
