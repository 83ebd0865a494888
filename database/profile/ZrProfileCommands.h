#pragma once
// Entry points of the profile curve commands of the main frame's Database
// Tools menu, run on the active database window.
class CChildFrame;
class CDlgGridView;

namespace zr {

inline constexpr int kCmdDrawProfileCurve = 32852;
inline constexpr int kCmdDrawArrayProfileCurve = 33139;
inline constexpr int kCmdClearAllProfileCurves = 33157;

// "Draw Profile Curve": asks for one column and draws it (a whole array for
// an array element) in the window's current profile pane. True on OK.
bool RunDrawProfileCurve(CDlgGridView& view);
// "Draw Array Profile Curve": the array dialog over the view. True on OK.
bool RunDrawArrayProfileCurve(CDlgGridView& view);
// "Clear All Profile Curves": empties every profile pane of the window that
// has shown curves. Returns the number of panes emptied.
int ClearAllProfileCurves(CChildFrame& window);

// Plugs the three commands into the main frame's database commands.
void InstallProfileTools();

} // namespace zr
