#pragma once
// The database window's commands for the two date-and-time column tools.
// Each runs its dialog modally on the view's database and refreshes the view.
class CDlgGridView;

namespace zr {

// "Date/Time Merge" (Column Tools).
void RunDateTimeMerge(CDlgGridView& view);
// "Extract Data Column by Time Column" (Database Utilities). The reference
// list offers the visible database windows of the main frame.
void RunDateTimeGetChannel(CDlgGridView& view);

} // namespace zr
