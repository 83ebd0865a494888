#include "map/view/CDlgMapView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

// Selecting, moving and resizing the views and layers of a page.

namespace zr {

bool CDlgMapView::SelectPress(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::SelectMove(QPoint, Qt::MouseButtons) { return false; }
bool CDlgMapView::SelectRelease(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::SelectDoubleClick(QPoint) { return false; }
bool CDlgMapView::SelectKey(int, Qt::KeyboardModifiers) { return false; }
bool CDlgMapView::SelectCommand(int) { return false; }
bool CDlgMapView::SelectUpdateCommand(int, ZrCommandState&) { return false; }

void CDlgMapView::PaintSelectOverlays(QPainter& p)
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // Selection frame of the current layer and its eight handles.
    if (!m_cadEditing) {
        if (model::CBaseGroup* g = GetCurrentGroup()) {
            if (const model::D2DBox* e = g->GetMapExtent(); e && !e->IsEmpty()) {
                const int L = int(dc->PageXToDevice(e->xmin));
                const int T = int(dc->PageYToDevice(e->ymin));
                const int R = int(dc->PageXToDevice(e->xmax));
                const int B = int(dc->PageYToDevice(e->ymax));
                p.save();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawRect(QRect(QPoint(L - 1, T - 1), QPoint(R + 1, B + 1)));
                const int cx = (L + R) / 2;
                const int cy = (T + B) / 2;
                const QRect handles[8] = {
                    QRect(QPoint(cx - 4, T - 8), QPoint(cx + 4, T)), QRect(QPoint(R, T - 8), QPoint(R + 8, T)),
                    QRect(QPoint(R, cy - 4), QPoint(R + 8, cy + 4)), QRect(QPoint(R, B), QPoint(R + 8, B + 8)),
                    QRect(QPoint(cx - 4, B), QPoint(cx + 4, B + 8)), QRect(QPoint(L - 8, B), QPoint(L, B + 8)),
                    QRect(QPoint(L - 8, cy - 4), QPoint(L, cy + 4)), QRect(QPoint(L - 8, T - 8), QPoint(L, T)),
                };
                p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
                p.setBrush(QColor(0x96, 0x96, 0x96));
                for (const QRect& h : handles)
                    p.drawRect(h);
                p.restore();
            }
        }
    }
}

} // namespace zr
