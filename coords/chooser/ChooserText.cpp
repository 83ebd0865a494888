/*
 * Draws the warning mark in code, so it needs no image file, and returns it as a hidden label
 * owned by the given parent.
 */
#include "coords/chooser/ChooserText.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace zr::chooser {

QLabel* MakeWarningMark(QWidget* parent, const QString& tip)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the label takes the pixmap; a pixmap should not
        // be copied while it is being painted.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(0, 0, 14, 14);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QStringLiteral("!"));
    }
    auto* mark = new QLabel(parent);
    mark->setPixmap(pm);
    mark->setToolTip(tip);
    mark->setFixedSize(14, 14);
    mark->hide();
    return mark;
}

} // namespace zr::chooser
