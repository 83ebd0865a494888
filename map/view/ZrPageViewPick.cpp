#include "map/view/ZrPageView.h"

#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/view/MapPickSession.h"
#include "map/view/MapViewOverlays.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPolygon>
#include <QRegion>

// The points a dialog asks the user to pick on a page. The view collects
// them itself; a running pick session that targets this view may refuse a
// point before it is taken, learns of each release and decides when the
// dialog has what it asked for.

namespace zr {

namespace {

constexpr int kPickPressNone = 0;
constexpr int kPickPressTaken = 1;
constexpr int kPickPressOnePoint = 2;

} // namespace

bool ZrPageView::PickPress(QPoint p, Qt::MouseButton button)
{
    MapPickSession& session = MapPickSession::Instance();
    if (session.Targets(this) && session.Kind() == MapPickKind::Raw) {
        // A copy: the dialog may end the session, which drops its request.
        if (const auto raw = session.Request().raw)
            raw(QEvent::MouseButtonPress, p, button);
        return true;
    }
    m_pickPress = kPickPressNone;
    if (button != Qt::LeftButton || m_pickMode == MapPickMode::None || PickBlocked() || !Context())
        return false;
    const model::D2DPoint at = PickPointAt(p);
    if (session.Targets(this) && session.Request().acceptPoint) {
        // A copy: the dialog may end the session, which drops its request.
        const auto accept = session.Request().acceptPoint;
        QPointer<ZrPageView> self(this);
        const bool taken = accept(at, *this);
        if (!self)
            return true;
        if (!taken) {
            // The click is used up: it neither adds a point nor selects.
            m_pickPress = kPickPressTaken;
            return true;
        }
    }
    m_picked.push_back(at);
    m_pickPointer = p;
    switch (m_pickMode) {
    case MapPickMode::OnePoint:
        // The click is also an ordinary click of the cursor mode: it goes on.
        m_pickMode = MapPickMode::None;
        m_pickPress = kPickPressOnePoint;
        ApplyCursor();
        m_viewport->update();
        return false;
    case MapPickMode::Rectangle:
        if (m_picked.size() >= 2) {
            m_pickMode = MapPickMode::None;
            ApplyCursor();
        }
        break;
    default:
        break;
    }
    m_pickPress = kPickPressTaken;
    m_viewport->update();
    return true;
}

bool ZrPageView::PickMove(QPoint p, Qt::MouseButtons)
{
    MapPickSession& session = MapPickSession::Instance();
    if (session.Targets(this) && session.Kind() == MapPickKind::Raw) {
        // A copy: the dialog may end the session, which drops its request.
        if (const auto raw = session.Request().raw)
            raw(QEvent::MouseMove, p, Qt::NoButton);
        return true;
    }
    if (m_pickMode == MapPickMode::None || m_operation != MapViewOperation::None)
        return false;
    const QRect before = PickRubberBounds();
    m_pickPointer = p;
    const QRect after = PickRubberBounds();
    if (!before.isEmpty() || !after.isEmpty())
        m_viewport->update(QRegion(before) + QRegion(after));
    return true;
}

bool ZrPageView::PickRelease(QPoint p, Qt::MouseButton button)
{
    MapPickSession& session = MapPickSession::Instance();
    if (session.Targets(this) && session.Kind() == MapPickKind::Raw) {
        // A copy: the dialog may end the session, which drops its request.
        if (const auto raw = session.Request().raw)
            raw(QEvent::MouseButtonRelease, p, button);
        return true;
    }
    if (button != Qt::LeftButton || m_pickPress == kPickPressNone)
        return false;
    const bool onePoint = m_pickPress == kPickPressOnePoint;
    m_pickPress = kPickPressNone;
    // Completing hands the points to the dialog, which may do anything,
    // closing this window included.
    QPointer<ZrPageView> self(this);
    session.ViewReleased(*this);
    if (!self)
        return true;
    return !onePoint;
}

bool ZrPageView::PickKey(int, Qt::KeyboardModifiers) { return false; }

void ZrPageView::SetPickMode(MapPickMode mode)
{
    m_operation = MapViewOperation::None;
    m_pickMode = mode;
    ApplyCursor();
}

bool ZrPageView::PickBlocked() const { return m_operation != MapViewOperation::None; }

model::D2DPoint ZrPageView::PickPointAt(QPoint p) const
{
    const model::MapDrawContext* dc = Context();
    return dc ? dc->DeviceToMap(p) : model::D2DPoint{};
}

QPoint ZrPageView::PickPointToDevice(const model::D2DPoint& p) const
{
    const model::MapDrawContext* dc = Context();
    return dc ? dc->MapToDevice(p) : QPoint();
}

QRect ZrPageView::PickRubberBounds() const
{
    if (!Context() || !m_pickPointer || m_picked.empty())
        return {};
    const bool shown = m_pickMode == MapPickMode::Polyline || m_pickMode == MapPickMode::Rectangle ||
                       (m_pickMode == MapPickMode::Segments && m_picked.size() % 2 == 1);
    if (!shown)
        return {};
    const QPoint anchor = PickPointToDevice(m_picked.back());
    // Grown by the pen's width and a pixel of rounding on each side.
    return QRect(anchor, *m_pickPointer).normalized().adjusted(-2, -2, 2, 2);
}

void ZrPageView::PaintPickOverlays(QPainter& p)
{
    if (!Context())
        return;
    // Picked points.
    if (m_picked.size() >= 2 &&
        (m_pickMode == MapPickMode::Segments || m_pickMode == MapPickMode::Polyline)) {
        p.save();
        p.setPen(QPen(QColor(0x2D, 0x2D, 0x2D), 1, Qt::SolidLine));
        if (m_pickMode == MapPickMode::Segments) {
            for (size_t i = 0; i + 1 < m_picked.size(); i += 2)
                p.drawLine(PickPointToDevice(m_picked[i]), PickPointToDevice(m_picked[i + 1]));
        } else {
            QPolygon line;
            for (const model::D2DPoint& pt : m_picked)
                line << PickPointToDevice(pt);
            p.drawPolyline(line);
        }
        p.restore();
    }
    // The point being picked: a rubber line, or the rectangle's outline.
    if (!PickRubberBounds().isEmpty()) {
        const QPoint anchor = PickPointToDevice(m_picked.back());
        if (m_pickMode == MapPickMode::Rectangle)
            MapViewRubberRect(p, QRect(anchor, *m_pickPointer).normalized());
        else
            MapViewRubberLine(p, QLine(anchor, *m_pickPointer));
    }
    // A raw pick's own shapes.
    MapPickSession& session = MapPickSession::Instance();
    if (session.Targets(this) && session.Kind() == MapPickKind::Raw && session.Request().rawOverlay) {
        p.save();
        session.Request().rawOverlay(p);
        p.restore();
    }
}

} // namespace zr
