/*
 * Draws the points gathered in m_picked over the map, as separate segments or as one open line
 * according to m_pickMode.
 */
#include "map/view/CDlgMapView.h"

#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygon>

// The points a dialog asks the user to pick on the map.

namespace zr {

bool CDlgMapView::PickPress(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::PickMove(QPoint, Qt::MouseButtons) { return false; }
bool CDlgMapView::PickRelease(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::PickKey(int, Qt::KeyboardModifiers) { return false; }

// The points are kept in map coordinates and converted at each paint, so the lines follow the
// current zoom and position. Fewer than two points draw nothing.
void CDlgMapView::PaintPickOverlays(QPainter& p)
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // Picked points.
    if (m_picked.size() >= 2 &&
        (m_pickMode == MapPickMode::Segments || m_pickMode == MapPickMode::Polyline)) {
        p.save();
        p.setPen(QPen(QColor(0x2D, 0x2D, 0x2D), 1, Qt::SolidLine));
        if (m_pickMode == MapPickMode::Segments) {
            // Points are taken in pairs: with five, lines join 0-1 and 2-3, and the fifth waits
            // for its partner.
            for (size_t i = 0; i + 1 < m_picked.size(); i += 2)
                p.drawLine(dc->MapToDevice(m_picked[i]), dc->MapToDevice(m_picked[i + 1]));
        } else {
            QPolygon line;
            for (const model::D2DPoint& pt : m_picked)
                line << dc->MapToDevice(pt);
            p.drawPolyline(line);
        }
        p.restore();
    }
}

} // namespace zr
