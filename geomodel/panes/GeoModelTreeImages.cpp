/*
 * Paints the small item pictures with vector calls and hands them out as icons. GeoModelTreeImage
 * checks the index, then looks in an array of images kept for the life of the program; a slot that
 * is still null is painted once through GeoTreeDrawImage, and later calls reuse it. The helpers
 * for folder, plan and section set their own pen and brush, so they can be combined: the two root
 * pictures are a folder with a shrunken plan or section on it.
 */
#include "geomodel/panes/GeoModelTreeImages.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

#include <array>

namespace zr::geomodel {

namespace {

// A folder: the roots and the object groups share its shape, told apart by
// the mark drawn on it.
void GeoTreeFolder(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(fill);
    QPolygonF folder;
    folder << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(7.5, 5.0) << QPointF(14.5, 5.0)
           << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(folder);
}

// A sheet seen from above (a plan) or an upright sheet cut by a line (a
// section).
void GeoTreePlan(QPainter& p)
{
    // The slanted sheet is drawn first, since the dotted line across its middle needs the fill
    // beneath it. The line needs a new pen; the brush has no effect on it.
    p.setPen(QPen(QColor(30, 90, 40), 1));
    p.setBrush(QColor(150, 215, 140));
    QPolygonF sheet;
    sheet << QPointF(4.5, 4.5) << QPointF(15.0, 4.5) << QPointF(11.5, 12.5) << QPointF(1.0, 12.5);
    p.drawPolygon(sheet);
    p.setPen(QPen(QColor(30, 90, 40), 1, Qt::DotLine));
    p.drawLine(QPointF(3.5, 8.5), QPointF(13.0, 8.5));
}

void GeoTreeSection(QPainter& p)
{
    p.setPen(QPen(QColor(70, 50, 20), 1));
    p.setBrush(QColor(230, 200, 140));
    // Half-pixel coordinates put a 1 pixel pen on pixel centres, which keeps straight edges sharp
    // although antialiasing is on.
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(QColor(180, 120, 60));
    // The lower bed starts on the left edge at y 9, waves to y 8 on the right edge and is closed
    // along the bottom of the square, so it covers the lighter fill there.
    QPainterPath lower;
    lower.moveTo(2.5, 9.0);
    lower.cubicTo(6.0, 6.5, 9.0, 11.0, 13.5, 8.0);
    lower.lineTo(13.5, 13.5);
    lower.lineTo(2.5, 13.5);
    lower.closeSubpath();
    p.drawPath(lower);
}

void GeoTreeDrawImage(QPainter& p, int index)
{
    switch (index) {
    case 0: // plans root
        GeoTreeFolder(p, QColor(250, 215, 100));
        // The shift is given in units already scaled, so a point (x, y) lands at (0.6 * (x + 6),
        // 0.6 * (y + 7)). The sheet's x range of 1 to 15 becomes 4.2 to 12.6, inside the folder's
        // 1.5 to 14.5. The pen shrinks too. The transform is not restored, so nothing may be drawn
        // after the mark.
        p.scale(0.6, 0.6);
        p.translate(6, 7);
        GeoTreePlan(p);
        break;
    case 1:
        GeoTreePlan(p);
        break;
    case 2: // sections root
        GeoTreeFolder(p, QColor(250, 215, 100));
        p.scale(0.6, 0.6);
        p.translate(6, 7);
        GeoTreeSection(p);
        break;
    case 3:
        GeoTreeSection(p);
        break;
    case 4: { // pictures
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(170, 210, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(60, 140, 60));
        QPolygonF hill;
        hill << QPointF(2, 13) << QPointF(6, 7) << QPointF(9, 10) << QPointF(11, 8) << QPointF(14, 13);
        p.drawPolygon(hill);
        p.setBrush(QColor(250, 200, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11.5, 5.5), 1.6, 1.6);
        break;
    }
    case 5: // grids
        p.setPen(QPen(QColor(40, 80, 160), 1));
        p.setBrush(QColor(220, 235, 255));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // Gives lines at 5.5, 9.5 and 13.5 in both directions.
        for (double v = 5.5; v < 14; v += 4) {
            p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
            p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
        }
        break;
    case 6: // vectors
        p.setPen(QPen(QColor(170, 30, 30), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF() << QPointF(1.5, 13) << QPointF(5, 6) << QPointF(10, 10) << QPointF(14.5, 2.5));
        p.setBrush(QColor(170, 30, 30));
        p.setPen(Qt::NoPen);
        for (const QPointF c : {QPointF(1.5, 13), QPointF(5, 6), QPointF(10, 10), QPointF(14.5, 2.5)})
            p.drawEllipse(c, 1.5, 1.5);
        break;
    case 7: { // strata data: a column of layers
        const QColor bands[] = {QColor(240, 220, 120), QColor(200, 140, 80), QColor(140, 170, 90),
                                QColor(120, 130, 200)};
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(QColor(50, 50, 50), 1));
            p.setBrush(bands[i]);
            // Four bands of 3.25 fill the height of 13 exactly, from 1.5 to 14.5.
            p.drawRect(QRectF(2.5, 1.5 + i * 3.25, 11, 3.25));
        }
        break;
    }
    case 8: // one stratum
        p.setPen(QPen(QColor(50, 50, 50), 1));
        p.setBrush(QColor(200, 140, 80));
        p.drawRect(QRectF(1.5, 5.5, 13, 5));
        break;
    case 9: { // occurrences: a strike and dip mark
        p.setPen(QPen(QColor(20, 20, 20), 1.5));
        p.drawLine(QPointF(2, 6), QPointF(14, 6));
        p.drawLine(QPointF(8, 6), QPointF(8, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QPointF(8, 6), 2.0, 2.0);
        break;
    }
    case 10: // feature points
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(40, 120, 220));
        for (const QPointF c : {QPointF(4, 11), QPointF(8, 5), QPointF(12, 10)})
            p.drawEllipse(c, 2.2, 2.2);
        break;
    case 11: { // 3-D layers: a block
        p.setPen(QPen(QColor(40, 40, 90), 1));
        p.setBrush(QColor(150, 160, 230));
        p.drawPolygon(QPolygonF() << QPointF(2, 5) << QPointF(6, 2) << QPointF(14, 2) << QPointF(10, 5));
        p.setBrush(QColor(110, 120, 200));
        p.drawRect(QRectF(2, 5, 8, 9));
        p.setBrush(QColor(80, 90, 170));
        p.drawPolygon(QPolygonF() << QPointF(10, 5) << QPointF(14, 2) << QPointF(14, 11) << QPointF(10, 14));
        break;
    }
    default:
        break;
    }
}

} // namespace

QIcon GeoModelTreeImage(int index)
{
    if (index < 0 || index >= kGeoTreeImageCount)
        return QIcon();
    // Kept as images: they outlive the application object without harm.
    static std::array<QImage, kGeoTreeImageCount> images;
    // A reference into the shared array, so that painting below fills the slot itself. Nothing
    // locks it.
    QImage& image = images[size_t(index)];
    if (image.isNull()) {
        image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this fill the parts left unpainted would show
        // noise.
        image.fill(Qt::transparent);
        // The painter ends with this block, before the image is read for the pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        GeoTreeDrawImage(p, index);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace zr::geomodel
