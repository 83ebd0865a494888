#include "database/tools/DeleteColumns.h"

#include <algorithm>
#include <functional>

#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/profile/CDlgChartView.h"
#include "libs/linedb/ZrDataBase.h"

namespace zrtool {

int DeleteColumns(ZrDataBase& db, std::vector<int> columns, const std::vector<CDlgChartView*>& panes)
{
    std::sort(columns.begin(), columns.end(), std::greater<int>());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<int> deleted;
    for (int c : columns) {
        if (c < 0 || c >= db.GetChannelCount())
            continue;
        db.DeleteChannel(c);
        deleted.push_back(c);
    }
    if (deleted.empty())
        return 0;
    // Nothing draws in between: each pane drops the curves of the deleted
    // columns and lowers the indices above them, highest column first, as
    // if after each deletion, and draws once (a redraw reads every curve's
    // values, which on long lines is what costs).
    for (CDlgChartView* pane : panes)
        if (pane)
            pane->OnChannelsDeleted(deleted);
    return int(deleted.size());
}

std::vector<CDlgChartView*> ProfilePanesOf(CDlgGridView* view)
{
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame->ProfilePanes();
    }
    return {};
}

int DeleteColumns(ZrDataBase& db, std::vector<int> columns, CDlgGridView* view)
{
    return DeleteColumns(db, std::move(columns), ProfilePanesOf(view));
}

} // namespace zrtool
