#pragma once
// Entry points of "Split by Azimuth" and "Split by Polygon" for the main
// frame's commands ("Database Tools" > "Line Tools"). The polygon tool's
// command refreshes the database window after the dialog closed, whatever it
// returned (its entry in the database command table).
class CDlgGridView;

namespace zr {

// Run one tool over the view's database; each returns the dialog's result.
int RunSplitByAzimuth(CDlgGridView& view);
int RunSplitByPolygon(CDlgGridView& view);

// Plugs the two tools into the main frame's database commands.
void InstallLineSplitAzimuthPolygonTools();

} // namespace zr
