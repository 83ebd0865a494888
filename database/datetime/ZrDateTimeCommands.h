#pragma once
// The database window's commands for the two date-and-time column tools.
// Each runs its dialog modally on the view's database and refreshes the view.
class CDlgGridView;

namespace zr {

// "Date/Time Merge" (Column Tools). True when it ended with OK.
bool RunDateTimeMerge(CDlgGridView& view);
// "Extract Data Column by Time Column" (Database Utilities). The reference
// list offers the visible database windows of the main frame.
bool RunDateTimeGetChannel(CDlgGridView& view);

// Command ids of the two tools.
inline constexpr int kCmdDateTimeMerge = 33239;
inline constexpr int kCmdExtractByTime = 33314;
// Plugs both tools into the main frame's database commands.
void InstallDateTimeTools();

} // namespace zr
