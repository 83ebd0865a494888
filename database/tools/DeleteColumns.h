#pragma once
// The one way a tool deletes columns of a database shown in a window: the
// profile panes beside the spreadsheet keep every curve on the column it was
// drawn from, and the curves of deleted columns go with them.
#include <vector>

class CDlgChartView;
class CDlgGridView;
class ZrDataBase;

namespace zrtool {

// Deletes `columns` of `db` (indices outside the database and repeats are
// ignored), the highest index first so that the indices still to delete
// keep meaning the columns they named. Every pane of `panes` then drops the
// curves drawn from the deleted columns and lowers its channel indices
// above them (its X channel included; a pane plotted against a deleted
// column goes back to the point number), so that every other curve stays on
// its data; it redraws once. Returns the number of columns deleted.
int DeleteColumns(ZrDataBase& db, std::vector<int> columns, const std::vector<CDlgChartView*>& panes);

// The profile panes of the database window around `view`; none when the
// view is not inside one.
std::vector<CDlgChartView*> ProfilePanesOf(CDlgGridView* view);

// DeleteColumns with the panes of the window around `view`.
int DeleteColumns(ZrDataBase& db, std::vector<int> columns, CDlgGridView* view);

} // namespace zrtool
