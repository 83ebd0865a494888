/*
 * Stores each new setting before calling its hook, so a hook that reads the window back already
 * sees the current value.
 */
#include "libs/raster/CProgressInterface.h"

void CProgressInterface::SetTitle(const QString& title)
{
    m_title = title;
    if (m_hooks.setTitle)
        m_hooks.setTitle(title);
}

void CProgressInterface::SetProRange(int low, int high)
{
    m_low = low;
    m_high = high;
    if (m_hooks.setRange)
        m_hooks.setRange(low, high);
}

void CProgressInterface::SetPos(int pos)
{
    m_pos = pos;
    if (m_hooks.setPos)
        m_hooks.setPos(pos);
}

void CProgressInterface::ShowWindow(bool show)
{
    m_shown = show;
    if (m_hooks.show)
        m_hooks.show(show);
}

void CProgressInterface::Cancel()
{
    // Copied first: the handler may register another one.
    auto handler = m_cancelHandler;
    if (handler)
        handler();
}

zr::GridProgressCallback CProgressInterface::MakeCallback()
{
    // Captures this window by pointer, so the window must outlive the callback.
    return [this](int count, int index) {
        // With count 200, index 0 sets the range 0 to 199; later calls skip this unless count
        // changes.
        if (index == 0 || m_high != count - 1)
            SetProRange(0, count - 1);
        SetPos(index);
        if (index >= count - 1)
            ShowWindow(false);
    };
}
