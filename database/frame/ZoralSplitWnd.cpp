#include "database/frame/ZoralSplitWnd.h"

#include <QList>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

int ClampToInt(double v)
{
    if (!(v == v))  // NaN
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= 0.0)
        return 0;
    return int(v);
}

} // namespace

ZoralSplitWnd::ZoralSplitWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("ZoralSplitWnd"));
    setChildrenCollapsible(true);
    // The rule works on the dropped bar, not on every step of the drag.
    setOpaqueResize(false);
    connect(this, &QSplitter::splitterMoved, this, &ZoralSplitWnd::OnSplitterMoved);
}

int ZoralSplitWnd::GetRowIdealHeight(int row) const
{
    return row >= 0 && row < kRows ? m_ideal[size_t(row)] : 0;
}

void ZoralSplitWnd::SetRowIdealHeight(int row, int height)
{
    if (row >= 0 && row < kRows)
        m_ideal[size_t(row)] = std::max(0, height);
}

void ZoralSplitWnd::SetIdealHeights(const Heights& heights)
{
    for (int r = 0; r < kRows; ++r)
        SetRowIdealHeight(r, heights[size_t(r)]);
}

void ZoralSplitWnd::RecalcLayout(int clientHeight)
{
    qint64 profiles = 0;
    for (int r = 1; r < kRows; ++r)
        profiles += m_ideal[size_t(r)];
    const qint64 rest = qint64(AvailableHeight(clientHeight)) - profiles;
    if (rest < 0 || count() < kRows)
        return;
    // Row 0's ideal height is what it gets, as the project file records it.
    m_ideal[0] = int(std::min<qint64>(rest, INT_MAX));
    QList<int> sizes;
    sizes << m_ideal[0];
    for (int r = 1; r < kRows; ++r)
        sizes << m_ideal[size_t(r)];
    setSizes(sizes);
}

ZoralSplitWnd::Heights ZoralSplitWnd::TrackedHeights(const Heights& ideal, int row, int height)
{
    Heights out = ideal;
    if (row < 0 || row >= kRows)
        return out;
    height = std::max(0, height);
    const qint64 old = ideal[size_t(row)];
    const qint64 change = old - height;
    out[size_t(row)] = height;
    if (row == 0) {
        double sum = 0.0;
        for (int r = 1; r < kRows; ++r)
            sum += ideal[size_t(r)];
        if (sum <= 0.0) {
            out[1] = ClampToInt(double(ideal[1]) + double(change));
        } else {
            for (int r = 1; r < kRows; ++r) {
                const double h = ideal[size_t(r)];
                out[size_t(r)] = ClampToInt(std::trunc(h / sum * double(change) + h));
            }
        }
    } else if (row + 1 < kRows) {
        out[size_t(row + 1)] = ClampToInt(double(ideal[size_t(row + 1)]) + double(change));
    }
    return out;
}

void ZoralSplitWnd::TrackRowSize(int height, int row)
{
    m_ideal = TrackedHeights(m_ideal, row, height);
    RecalcLayout();
}

void ZoralSplitWnd::OnSplitterMoved(int /*pos*/, int index)
{
    // Bar `index` lies below row index - 1; the splitter has already moved
    // the rows, so that row's height is where the bar was dropped.
    const int row = index - 1;
    if (row < 0 || row >= kRows || count() < kRows)
        return;
    const QList<int> now = sizes();
    if (row >= now.size())
        return;
    // Row 0 is what the profile rows leave: that is its height before the drag.
    if (row == 0) {
        qint64 profiles = 0;
        for (int r = 1; r < kRows; ++r)
            profiles += m_ideal[size_t(r)];
        m_ideal[0] = int(std::clamp<qint64>(qint64(AvailableHeight(height())) - profiles, 0, INT_MAX));
    }
    TrackRowSize(now.at(row), row);
}

int ZoralSplitWnd::AvailableHeight(int clientHeight) const
{
    // The bars take their room before the rows get theirs; the first bar
    // is never shown.
    const int bars = std::max(0, count() - 1) * handleWidth();
    return std::max(0, clientHeight - bars);
}

void ZoralSplitWnd::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    RecalcLayout(event->size().height());
}
