#pragma once
// "Array Profile Curve": the database command that opens the array profile
// dialog on the shown map and the active database.
class CMainFrame;
class ZrDataBase;

namespace zr {

class ZrChildFrame;

inline constexpr int kCmdArrayProfileCurve = 33304;

// Opens the dialog (without a modal loop) on the first visible map window
// and `db`, whose window is `databaseWindow`; after its OK the map is
// finished. False when no map window could be found.
bool RunArrayProfileCurve(CMainFrame& frame, ZrDataBase& db, ZrChildFrame* databaseWindow);

// Hooks the command into the database commands.
void InstallArrayProfileTool();

} // namespace zr
