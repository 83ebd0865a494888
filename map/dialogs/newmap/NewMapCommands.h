#pragma once
// The commands that make a new plan map from the survey database: "New Map"
// and "New Map by X/Y" (the range in map coordinates), "New Map by Lon/Lat"
// (the range in degrees, the map projected), and the project tree's "New
// Map". Each runs the new-map wizard over the database window in front; the
// new map is saved at once and shown under "Map".
class CMainFrame;

namespace zr::newmap {

inline constexpr int kCmdNewMap = 32976;
inline constexpr int kCmdNewMapByXY = 33009;
inline constexpr int kCmdNewMapByLonLat = 2325;
inline constexpr int kTreeNewMap = 10400;

// Opens the wizard and returns; the map is made when it completes. Without a
// database window the user is offered "Open Database" first; without a
// selected line nothing opens.
void NewMapFromDatabase(CMainFrame& frame, bool byXY);

// Registers the four commands. Once at start-up, after the map openers.
void InstallNewMapCommands(CMainFrame& frame);

} // namespace zr::newmap
