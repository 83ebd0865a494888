#pragma once
// The commands of the main frame's "Coordinate System" menu. Each works on
// the active database window: it runs its dialog on the window's spreadsheet
// view modally and, after OK, shows the line again; the three that name or
// change the coordinate system then take the database's system from the
// coordinate storage and show it in the status bar.
class CMainFrame;
class QDialog;
class CDlgGridView;

namespace zr {

inline constexpr int kCmdSpecifyCurrentCoordinateColumn = 32968;
inline constexpr int kCmdCoordinateSystemSettings = 32969;
inline constexpr int kCmdCoordinatesTransformation = 32970;
inline constexpr int kCmdLonLatToXY = 32971;
inline constexpr int kCmdXYToLonLat = 32972;
inline constexpr int kCmdInterpolateCoordinates = 32973;

// Registers the six commands into `frame`; each is offered only while a
// database window is open.
void InstallCoordinateTools(CMainFrame& frame);

// Runs command `id` as its menu item does; false when nothing ran or the
// dialog was cancelled.
bool RunCoordinateCommand(CMainFrame& frame, int id);

} // namespace zr
