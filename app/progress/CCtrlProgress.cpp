#include "app/progress/CCtrlProgress.h"
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

CCtrlProgress::CCtrlProgress(QWidget* parent)
    : QWidget(parent)
{
    // The picture covers the whole control: nothing to erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor CCtrlProgress::DoneColor() { return QColor(6, 176, 37); }
QColor CCtrlProgress::RestColor() { return QColor(240, 240, 240); }
QColor CCtrlProgress::FrameColor() { return QColor(188, 188, 188); }

void CCtrlProgress::DrawProgress(int pos, int range)
{
    RenderPicture(pos, range);
    update();
}

void CCtrlProgress::RenderPicture(int pos, int range)
{
    m_pos = pos;
    m_range = range;

    const QRect r(QPoint(0, 0), size());
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(QSize(std::max(1, int(std::ceil(r.width() * dpr))),
                          std::max(1, int(std::ceil(r.height() * dpr)))));
    picture.setDevicePixelRatio(dpr);

    QPainter painter(&picture);
    painter.fillRect(r, Qt::white);
    if (!r.isEmpty()) {
        // A zero range or a position past either end would put the split
        // outside the bar; clamp it so the bar reads empty or full.
        double done = range != 0 ? pos * double(r.width()) / range : 0.0;
        if (!(done >= 0.0)) // also catches NaN
            done = 0.0;
        done = std::min(done, double(r.width()));
        const int split = r.left() + int(done);
        painter.fillRect(QRect(r.left(), r.top(), split - r.left(), r.height()), DoneColor());
        painter.fillRect(QRect(split, r.top(), r.left() + r.width() - split, r.height()), RestColor());
        // One-pixel frame around the whole bar.
        const QColor frame = FrameColor();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
    }
    painter.end();

    m_picture = std::move(picture);
    m_drawn = true;
}

void CCtrlProgress::paintEvent(QPaintEvent*)
{
    // First paint before any position was set, or the control was resized
    // since the last drawing: draw the picture for the current position.
    const QSize logical = m_picture.isNull()
        ? QSize()
        : (QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).toSize();
    if (!m_drawn)
        RenderPicture(0, 100);
    else if (logical != size())
        RenderPicture(m_pos, m_range);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
