/*
 * Keeps the largest item text width as a running maximum and turns it, plus the margin, into the
 * range of the horizontal scroll bar. Adding can only raise the maximum, so one measurement is
 * enough; deleting measures the remaining texts again. Both finish in SetExtent, which makes the
 * geometry update reapply the range.
 */
#include "CHorzListBox.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

CHorzListBox::CHorzListBox(QWidget* parent)
    : QListWidget(parent)
{
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int CHorzListBox::AddString(const QString& text)
{
    auto* item = new QListWidgetItem(text);
    addItem(item);
    // With sorting on, the item may land anywhere, so its index is asked for after insertion.
    const int index = row(item);
    m_widest = std::max(m_widest, QFontMetrics(font()).horizontalAdvance(text));
    SetExtent(m_widest + kMargin);
    return index;
}

int CHorzListBox::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return kError;
    delete takeItem(index);
    const QFontMetrics metrics(font());
    m_widest = 0;
    for (int i = 0; i < count(); ++i)
        m_widest = std::max(m_widest, metrics.horizontalAdvance(item(i)->text()));
    SetExtent(m_widest + kMargin);
    return count();
}

void CHorzListBox::SetExtent(int extent)
{
    m_extent = extent;
    updateGeometries();
}

void CHorzListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    // The range is the extent, not what the view measures of its items.
    if (m_extent > 0) {
        const int page = viewport()->width();
        horizontalScrollBar()->setPageStep(page);
        horizontalScrollBar()->setRange(0, std::max(0, m_extent - page));
    }
}
