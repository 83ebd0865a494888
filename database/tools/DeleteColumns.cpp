#include "database/tools/DeleteColumns.h"

#include <algorithm>
#include <functional>

#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/profile/CDlgChartView.h"
#include "libs/linedb/ZrDataBase.h"

namespace zrtool {

namespace {

bool deleteColumnsPaneUses(const CDlgChartView& pane, int column)
{
    if (pane.XChannel() >= column)
        return true;
    for (const ProfileCurveGroup& g : pane.Groups())
        for (int c : g.channels)
            if (c >= column)
                return true;
    return false;
}

} // namespace

int DeleteColumns(ZrDataBase& db, std::vector<int> columns, const std::vector<CDlgChartView*>& panes)
{
    std::sort(columns.begin(), columns.end(), std::greater<int>());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    int deleted = 0;
    for (int c : columns) {
        if (c < 0 || c >= db.GetChannelCount())
            continue;
        // Only the panes that draw from this column or one above it need to
        // hear of it; the others find their columns again by name.
        std::vector<CDlgChartView*> touched;
        for (CDlgChartView* pane : panes) {
            if (!pane || !deleteColumnsPaneUses(*pane, c))
                continue;
            touched.push_back(pane);
            if (pane->XChannel() == c)
                pane->SetXChannel(-1);
            pane->RemoveChannelCurve(c);
        }
        db.DeleteChannel(c);
        ++deleted;
        for (CDlgChartView* pane : touched) {
            if (pane->XChannel() > c)
                pane->SetXChannel(pane->XChannel() - 1);
            pane->OnChannelDeleted(c);
        }
    }
    return deleted;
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
