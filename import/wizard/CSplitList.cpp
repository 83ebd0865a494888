/*
 * Draws a header and text lines on a fixed character grid and lets the user toggle split marks on
 * it. Marks are character positions, not pixels, so scrolling leaves them as they are; clicks and
 * painting convert with CharWidth and the scroll offset. SetHeader and SetLines only store text,
 * so UpdateLayout has to follow them to set the scroll ranges and repaint. Only a click reports a
 * change through the callback; setting or clearing marks from code does not.
 */
#include "import/wizard/CSplitList.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "import/wizard/ZrImportWizardLogic.h"

CSplitList::CSplitList(QWidget* parent) : QAbstractScrollArea(parent)
{
    // A fixed-pitch font puts every character on the grid the marks use, so
    // a mark drawn between two characters is where the split falls.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16);
    setFont(font);
    // CharWidth, LineHeight and paintEvent all measure with the viewport's font, so it must be the
    // same one that is drawn.
    viewport()->setFont(font);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Bars that came and went would resize the viewport, and each resize runs UpdateLayout again.
    // Keeping them on avoids that.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setToolTip(tr("Click between two characters to put a split mark there; click a mark to remove it"));
}

void CSplitList::SetHeader(const QString& header)
{
    m_header = header;
}

void CSplitList::SetLines(QStringList lines)
{
    m_lines = std::move(lines);
}

void CSplitList::ClearMarks()
{
    m_marks.clear();
    viewport()->update();
}

std::vector<int> CSplitList::GetFieldWidths()
{
    return zr::importwiz::MarksToWidths(m_marks);
}

void CSplitList::SetFieldWidths(const std::vector<int>& widths)
{
    // Widths of 5 and 7 give marks at 5 and 12.
    m_marks = zr::importwiz::WidthsToMarks(widths);
    viewport()->update();
}

int CSplitList::CharWidth() const
{
    // At least 1, because paintEvent divides by this value; LineHeight has the same limit for the
    // same reason.
    return std::max(1, QFontMetrics(viewport()->font()).horizontalAdvance(u'A'));
}

int CSplitList::LineHeight() const
{
    return std::max(1, QFontMetrics(viewport()->font()).height());
}

bool CSplitList::ClickAt(int x)
{
    // The scroll offset turns the viewport position into a content position. With characters 10
    // pixels wide, a click at 83 scrolled by 20 is 103 in the content, nearest to boundary 10.
    const int p = zr::importwiz::BoundaryAt(static_cast<double>(x) + horizontalScrollBar()->value(), CharWidth());
    if (!zr::importwiz::ToggleMark(m_marks, p))
        return false;
    viewport()->update();
    if (m_changed)
        m_changed();
    return true;
}

void CSplitList::UpdateLayout()
{
    qsizetype longest = m_header.size();
    for (const QString& l : std::as_const(m_lines))
        longest = std::max(longest, l.size());
    // Computed in 64 bits, since a very long row times the character width could overflow an int;
    // the result is clamped to the int range below. 80 characters of 10 pixels need 820, so a
    // viewport of 600 scrolls from 0 to 220.
    const long long contentW = static_cast<long long>(longest) * CharWidth() + 20;
    // The extra line is the header, which scrolls with the data.
    const long long contentH = static_cast<long long>(m_lines.size() + 1) * LineHeight() + 20;
    const int maxInt = std::numeric_limits<int>::max();
    const int w = viewport()->width(), h = viewport()->height();
    horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(contentW - w, 0, maxInt)));
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setSingleStep(std::max(1, w));
    // Each call returns to the left edge, while the vertical position is kept as far as the new
    // range allows.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(contentH - h, 0, maxInt)));
    verticalScrollBar()->setPageStep(std::max(1, h));
    verticalScrollBar()->setSingleStep(20);
    viewport()->update();
}

void CSplitList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // UpdateLayout resets the horizontal position, so it is saved here and put back; setValue
    // limits it to the new range.
    const int x = horizontalScrollBar()->value();
    UpdateLayout();
    horizontalScrollBar()->setValue(x);
}

void CSplitList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(viewport()->font());
    const int cw = CharWidth(), lh = LineHeight();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int ascent = QFontMetrics(viewport()->font()).ascent();
    const int h = viewport()->height();
    // Only the lines in view are drawn.
    const int firstLine = std::max(0, sy / lh - 1);
    for (int i = firstLine; i <= m_lines.size(); ++i) {
        const int y = i * lh - sy;
        if (y > h)
            break;
        const QString& text = i == 0 ? m_header : m_lines[i - 1];
        // Characters one by one on the grid, so marks stay exact with any font.
        const int firstChar = std::max(0, sx / cw - 1);
        // Two characters beyond the right edge cover partly visible ones: scrolled by 30 in a
        // viewport of 100 with 10-pixel characters, drawing stops before character 15, or sooner
        // if the row is shorter.
        const int lastChar = std::min<qsizetype>(text.size(), (sx + viewport()->width()) / cw + 2);
        for (int c = firstChar; c < lastChar; ++c)
            painter.drawText(c * cw - sx, y + ascent, QString(text[c]));
    }
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    for (int m : m_marks) {
        // Kept in 64 bits until the range check below has shown that the position lies in the
        // viewport and fits an int.
        const long long x = static_cast<long long>(m) * cw - sx;
        if (x >= 0 && x <= viewport()->width())
            painter.drawLine(static_cast<int>(x), 3, static_cast<int>(x), h);
    }
}

void CSplitList::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 units per wheel notch, so 240 moves up 40 pixels. Smaller deltas divide to 0
    // and move nothing, yet the event is still accepted and does not reach the parent.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() - notches * 20);
    }
    event->accept();
}

void CSplitList::mousePressEvent(QMouseEvent* event)
{
    // Only the horizontal position counts, so a click on any line, the header included, toggles
    // the same mark.
    if (event->button() == Qt::LeftButton)
        ClickAt(qRound(event->position().x()));
    QAbstractScrollArea::mousePressEvent(event);
}
