#pragma once
// Entry points of the line split tools for the main frame's commands
// ("Database Tools" > "Line Tools"). Every split tool launches the same way:
// the active database window's spreadsheet view runs the tool's dialog
// modally; the dialog refreshes the window itself (the polygon tool's
// command refreshes it afterwards, see ZrDatabaseCommands).
//
// InstallLineSplitTools() hooks in the reference-column, fiducial, distance,
// point-spacing and azimuth-distance tools. The azimuth and polygon tools
// (their command ids are below too) hook themselves in through an installer
// in their own files, built on the same dialog frame (CDlgLineSplitBase) and
// bulk writer (ZrLineSplit.h).
class CDlgGridView;

namespace zr {

inline constexpr int kCmdSplitByReferenceColumn = 32928;
inline constexpr int kCmdSplitByAzimuthDistance = 32929;
inline constexpr int kCmdSplitByFiducialPoint = 32930;
inline constexpr int kCmdSplitByDistance = 32932;
inline constexpr int kCmdSplitByAzimuth = 33126;
inline constexpr int kCmdSplitByPointSpacing = 33130;
inline constexpr int kCmdSplitByPolygon = 33155;

// Run one tool over the view's database; each returns the dialog's result.
int RunSplitByReferenceColumn(CDlgGridView& view);
int RunSplitByFiducialPoint(CDlgGridView& view);
int RunSplitByDistance(CDlgGridView& view);
int RunSplitByPointSpacing(CDlgGridView& view);
int RunSplitByAzimuthDistance(CDlgGridView& view);

// Plugs the five tools above into the main frame's database commands.
void InstallLineSplitTools();

} // namespace zr
