#include "LineTypes.h"

#include "MapDrawContext.h"
#include "platform/text/ZrLanguage.h"

#include <QLine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zr::model {

// Helpers of this file carry their own namespace name: the library is built
// as one unity source, where anonymous namespaces of different files meet.
namespace linetypes_impl {

constexpr double kHalfPi = 1.5707963;

// Truncation toward zero that cannot overflow: ornaments of a damaged or
// extreme curve may land far outside any device.
int TruncToInt(double v)
{
    if (!(v == v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (v <= lo)
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

bool IsPositiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// The unit vector (sin phi, cos phi) pointing to `side` of a travel by
// (dx, dy). The small bias on dy keeps a horizontal travel away from a
// division by zero and settles which way a degenerate travel points.
QPointF SideDirection(double dx, double dy, int side)
{
    dy += 0.0001;
    const double th = std::atan(dx / dy);
    double phi;
    if (side == 1)
        phi = dy < 0 ? th - kHalfPi : th + kHalfPi;
    else
        phi = dy < 0 ? th + kHalfPi : th - kHalfPi;
    return {std::sin(phi), std::cos(phi)};
}

QPoint OffsetTrunc(QPointF base, QPointF dir, double distance)
{
    return {TruncToInt(base.x() + distance * dir.x()), TruncToInt(base.y() + distance * dir.y())};
}

// Qt's stroker walks a dash pattern dash by dash; a pattern a fraction of a
// pixel long would be invisible anyway and on a long line costs millions of
// steps, so such patterns are drawn solid.
QVector<qreal> CheckedPattern(QVector<qreal> pattern, double w)
{
    double total = 0.0;
    for (qreal entry : pattern) {
        if (!IsPositiveFinite(entry))
            return {};
        total += entry;
    }
    if (!IsPositiveFinite(total * w) || total * w < 0.5)
        return {};
    return pattern;
}

// Arrowheads as triangles, three points each. Qt fills one path of many
// small triangles far slower than the triangles one by one.
using Heads = QVector<QPointF>;

// The arrowhead of an arrow anchor: a filled triangle whose tip is `tip`,
// pointing away from `from`. Sized by the pen width, never below a few
// pixels so thin lines still show it, never longer than the stroke.
void AddArrowHead(Heads& heads, QPointF from, QPointF tip, double w)
{
    const QPointF v = tip - from;
    const double len = std::hypot(v.x(), v.y());
    if (!(len > 0.0) || !std::isfinite(len))
        return;
    const QPointF u = v / len;
    const QPointF n(-u.y(), u.x());
    const double headLen = std::min(std::max(4.0, 3.0 * w), len);
    const double halfWidth = std::max(2.0, 1.5 * w) * headLen / std::max(4.0, 3.0 * w);
    const QPointF base = tip - u * headLen;
    heads << tip << base + n * halfWidth << base - n * halfWidth;
}

void FillHeads(QPainter* painter, const Heads& heads, const QColor& color)
{
    if (heads.isEmpty())
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    for (qsizetype i = 0; i + 2 < heads.size(); i += 3)
        painter->drawConvexPolygon(heads.constData() + i, 3);
    painter->setBrush(Qt::NoBrush);
}

QPen LinePen(const QColor& color, double w)
{
    QPen pen(color);
    pen.setWidthF(w);
    pen.setCosmetic(false);
    return pen;
}

// One ornament of a period: `pos` pixels from the period start, drawn
// `length` pixels out to `side`, as a tick or as an arrow.
struct Ornament {
    double pos;
    int side;
    double length;
    bool arrow;
};

// A piece of the polyline inside the current period.
struct Piece {
    QPoint start;
    QPoint end;
    double length;
};

// Where an ornament sits: the point at `pos` along the period's pieces and
// the direction of the piece it falls in. False when the position lies
// beyond the walked line.
bool PointAt(const std::vector<Piece>& pieces, double pos, QPoint* p, QPointF* travel)
{
    double cs = 0.0;
    for (const Piece& piece : pieces) {
        const double ce = cs + piece.length;
        if (ce > pos && piece.length > 0.0) {
            const double dx = piece.end.x() - double(piece.start.x());
            const double dy = piece.end.y() - double(piece.start.y());
            const double f = (pos - cs) / piece.length;
            *p = QPoint(TruncToInt(piece.start.x() + f * dx), TruncToInt(piece.start.y() + f * dy));
            *travel = QPointF(dx, dy);
            return true;
        }
        cs = ce;
    }
    return false;
}

// The point `distance` out to `side` of the line at `pos`, as the ornaments
// use it. The direction is that of the whole piece rather than of the piece's
// start to the truncated point: a position a pixel from the piece start would
// otherwise turn its ornament straight down.
bool SidePointAt(const std::vector<Piece>& pieces, double pos, int side, double distance, QPoint* base,
                 QPoint* out)
{
    QPointF travel;
    if (!PointAt(pieces, pos, base, &travel))
        return false;
    *out = OffsetTrunc(QPointF(*base), SideDirection(travel.x(), travel.y(), side), distance);
    return true;
}

// A huge line with a period of a few pixels would otherwise walk without
// end; past this many periods the line stays plain. Only periods near the
// visible area are laid out, so the walk itself is all this bounds.
constexpr int kMaxPeriods = 5000000;
// Periods shorter than this put ornaments on top of each other and would not
// advance along a line whose points are whole pixels.
constexpr double kMinPeriod = 2.0;

struct Strokes {
    QVector<QLine> ticks;       // drawn with flat ends
    QVector<QLineF> arrowLines; // shafts of the arrows
    Heads heads;                // their filled heads
    QVector<QPolygon> outlines; // open outlines of type 1
    QVector<QLine> thinLines;   // half-width bars of type 6
};

void LayoutPeriod(int type, const std::vector<Piece>& pieces, double F, double scale, double w, double p1,
                  double p2, double p3, Strokes& out)
{
    if (type == 4 || type == 5 || type == 7) {
        Ornament orn[5];
        int n = 0;
        const double tick = scale * p2;
        const double arrow = 1.3 * scale * p2;
        if (type == 7) {
            const double H = scale * std::min(p3, p1 / 2);
            orn[n++] = {F / 2 - H, 0, tick, false};
            orn[n++] = {F / 2 - H + H / 25, 0, tick, false};
            orn[n++] = {F / 2, 0, arrow, true};
            orn[n++] = {F / 2 + H - H / 25, 0, tick, false};
            orn[n++] = {F / 2 + H, 0, tick, false};
        } else {
            const double H = scale * std::min(p1, p3);
            const double t = F / 2 - H / 2;
            orn[n++] = {t, 0, tick, false};
            orn[n++] = {t + H / 20, 0, tick, false};
            orn[n++] = {F / 2 + H / 2, type == 5 ? 1 : 0, arrow, true};
        }
        std::stable_sort(orn, orn + n, [](const Ornament& a, const Ornament& b) { return a.pos < b.pos; });
        for (int i = 0; i < n; ++i) {
            // An ornament may overhang its period by a period at most; one
            // further out comes from parameters that make no sense.
            if (!(orn[i].pos >= -F && orn[i].pos <= 2 * F))
                continue;
            QPoint p, q;
            if (!SidePointAt(pieces, orn[i].pos, orn[i].side, orn[i].length, &p, &q))
                continue;
            if (orn[i].arrow) {
                out.arrowLines.append(QLineF(p, q));
                AddArrowHead(out.heads, p, q, w);
            } else {
                out.ticks.append(QLine(p, q));
            }
        }
        return;
    }
    if (type == 6) {
        const double L1 = std::trunc(8 * scale);
        const double L2 = std::trunc(4 * scale);
        QPoint base, A1, A2, B1, B2;
        if (!SidePointAt(pieces, 15 * scale, 0, L1, &base, &A1) ||
            !SidePointAt(pieces, 25 * scale, 0, L1, &base, &A2) ||
            !SidePointAt(pieces, 35 * scale, 1, L1, &base, &B1) ||
            !SidePointAt(pieces, 45 * scale, 1, L1, &base, &B2))
            return;
        // The barbs stand on the bar's own direction, so a bar shorter than
        // three pixels still has its barb leaning outward.
        const QPointF R1(TruncToInt(A1.x() + (A2.x() - double(A1.x())) / 3),
                         TruncToInt(A1.y() + (A2.y() - double(A1.y())) / 3));
        const QPoint A3 = OffsetTrunc(R1, SideDirection(A2.x() - double(A1.x()), A2.y() - double(A1.y()), 0), L2);
        const QPointF R2(TruncToInt(B1.x() + 2 * (B2.x() - double(B1.x())) / 3),
                         TruncToInt(B1.y() + 2 * (B2.y() - double(B1.y())) / 3));
        const QPoint B3 = OffsetTrunc(R2, SideDirection(B2.x() - double(B1.x()), B2.y() - double(B1.y()), 1), L2);
        out.thinLines << QLine(B1, B2) << QLine(B2, B3) << QLine(A3, A1) << QLine(A1, A2);
        return;
    }
    if (type == 1) {
        double W = p2, X = p3;
        if (W + X > p1 / 2)
            W = X = p1 / 2;
        const double sW = scale * W, sX = scale * X;
        const double ws = std::trunc(scale * W);
        const double a = std::trunc(1.5 * ws);
        const double t1 = F / 2 - sX, t0 = t1 - sW, t2 = F / 2 + sX;
        auto inRange = [F](double pos) { return pos >= -F && pos <= 2 * F; };
        // A point `dist` out to `side`, or a point moved out twice by `dist`.
        auto side = [&](double pos, int s, double dist, bool twice, QPoint* r) {
            if (!inRange(pos))
                return false;
            QPoint p;
            QPointF travel;
            if (!PointAt(pieces, pos, &p, &travel))
                return false;
            const QPointF dir = SideDirection(travel.x(), travel.y(), s);
            *r = OffsetTrunc(QPointF(p), dir, dist);
            if (twice)
                *r = OffsetTrunc(QPointF(*r), dir, dist);
            return true;
        };
        // Right of the line: along it at ws from t0 to t1, then back out to a
        // peak at 2a two thirds of the way: a barb leaning back.
        QPoint r0, r1, peak;
        if (side(t0, 0, ws, false, &r0) && side(t1, 0, ws, false, &r1) && side(t0 + 2 * sW / 3, 0, a, true, &peak))
            out.outlines.append(QPolygon({r0, r1, peak}));
        // Left of it the mirror image: from a peak a third of the way along,
        // down to the line at t2 and along it to t2 + W.
        QPoint l0, l1, l2;
        if (side(t2 + sW / 3, 1, a, true, &l0) && side(t2, 1, ws, false, &l1) && side(t2 + sW, 1, ws, false, &l2))
            out.outlines.append(QPolygon({l0, l1, l2}));
    }
}

// The part of the painter's coordinates that can show on its device.
QRectF VisibleArea(QPainter* painter)
{
    if (painter->hasClipping())
        return painter->clipBoundingRect();
    const QPaintDevice* device = painter->device();
    if (!device)
        return QRectF(-1e18, -1e18, 2e18, 2e18);
    bool invertible = false;
    const QTransform toUser = painter->deviceTransform().inverted(&invertible);
    const QRectF deviceRect(0, 0, device->width(), device->height());
    return invertible ? toUser.mapRect(deviceRect) : QRectF(-1e18, -1e18, 2e18, 2e18);
}

// The period walk: ornaments repeat every F pixels along the line, laid out
// period by period on the pieces of the line the period covers.
void WalkPeriods(int type, const QPoint* pts, int count, double F, double scale, double w, double p1, double p2,
                 double p3, const QRectF& visible, Strokes& out)
{
    // How far an ornament may reach from the stretch of line it belongs to:
    // its position overhangs the period by up to a period each way, and it
    // stands out by up to 1.3 ticks (arrows), 1.5 periods (the widest side
    // outline) or 12 scaled pixels (barbed bars), plus an arrowhead.
    const double reach = 4.0 * F + 3.0 * std::abs(scale * p2) + 60.0 * std::abs(scale) + 4.0 * w + 8.0;
    // The stretch a period covers: its pieces up to where it ends.
    auto nearVisible = [&](const std::vector<Piece>& period, QPoint periodEnd) {
        double x0 = periodEnd.x(), x1 = x0, y0 = periodEnd.y(), y1 = y0;
        for (const Piece& piece : period) {
            x0 = std::min(x0, double(piece.start.x()));
            x1 = std::max(x1, double(piece.start.x()));
            y0 = std::min(y0, double(piece.start.y()));
            y1 = std::max(y1, double(piece.start.y()));
        }
        return x1 + reach >= visible.left() && x0 - reach <= visible.right() && y1 + reach >= visible.top() &&
               y0 - reach <= visible.bottom();
    };
    std::vector<Piece> pieces;
    double sum = 0.0;
    QPoint start = pts[0];
    int i = 1;
    int periods = 0;
    while (i < count && periods < kMaxPeriods) {
        const QPoint end = pts[i];
        const double length = std::hypot(double(end.x()) - start.x(), double(end.y()) - start.y());
        pieces.push_back({start, end, length});
        sum += length;
        if (!(sum > F)) {
            start = end;
            ++i;
            continue;
        }
        // The period ends at the vertex when it is within 0.1 px of it,
        // else inside the last piece, where the next one starts and walks
        // the rest of the same segment.
        const Piece& last = pieces.back();
        const bool atVertex = sum - F < 0.1;
        QPoint next = end;
        if (!atVertex) {
            const double f = (F - (sum - last.length)) / last.length;
            next = QPoint(TruncToInt(last.start.x() + f * (double(last.end.x()) - last.start.x())),
                          TruncToInt(last.start.y() + f * (double(last.end.y()) - last.start.y())));
        }
        if (nearVisible(pieces, next))
            LayoutPeriod(type, pieces, F, scale, w, p1, p2, p3, out);
        ++periods;
        if (atVertex || next == start) {
            // (next == start cannot happen with F >= kMinPeriod; it is
            // checked so that a walk can never stand still.)
            start = end;
            ++i;
        } else {
            start = next;
        }
        pieces.clear();
        sum = 0.0;
    }
}

// The line moved d to `side`, segment by segment, joined where neighbouring
// moved segments cross. A straight run (parallel neighbours) and a turn so
// sharp that the crossing lies far away both join at the segment's moved end.
std::vector<QPointF> OffsetPolyline(const QPoint* pts, int count, double d, int side)
{
    std::vector<QPointF> q;
    q.reserve(count);
    auto moved = [&](int k, QPointF* a, QPointF* b) {
        const QPointF dir = SideDirection(double(pts[k].x()) - pts[k - 1].x(), double(pts[k].y()) - pts[k - 1].y(), side);
        *a = QPointF(pts[k - 1]) + d * dir;
        *b = QPointF(pts[k]) + d * dir;
    };
    QPointF a1, b1;
    moved(1, &a1, &b1);
    q.push_back(a1);
    if (count == 2) {
        q.push_back(b1);
        return q;
    }
    const double maxReach = 10.0 * std::max(1.0, std::abs(d));
    for (int k = 1; k + 1 < count; ++k) {
        QPointF ak, bk, an, bn;
        moved(k, &ak, &bk);
        moved(k + 1, &an, &bn);
        const qint64 ux = qint64(pts[k].x()) - pts[k - 1].x(), uy = qint64(pts[k].y()) - pts[k - 1].y();
        const qint64 vx = qint64(pts[k + 1].x()) - pts[k].x(), vy = qint64(pts[k + 1].y()) - pts[k].y();
        // Parallel in whole pixels decides, not the moved copies: moving two
        // collinear segments by rounded offsets leaves them a hair apart at a
        // hair's angle, whose crossing would fly off the screen.
        const bool parallel = (long double)ux * vy == (long double)uy * vx;
        double x, y;
        QPointF joint = bk;
        if (!parallel && IntersectLines(ak.x(), ak.y(), bk.x(), bk.y(), an.x(), an.y(), bn.x(), bn.y(), &x, &y) &&
            std::hypot(x - pts[k].x(), y - pts[k].y()) <= maxReach)
            joint = QPointF(std::trunc(x), std::trunc(y));
        q.push_back(joint);
    }
    QPointF al, bl;
    moved(count - 1, &al, &bl);
    q.push_back(bl);
    return q;
}

// The side strokes of type 3: from each point of the offset line a third of
// the way toward the first later point more than 20 pixels away.
void SideStrokes(const std::vector<QPointF>& q, const QRectF& visible, QVector<QLineF>& strokes)
{
    // Points crowded within 20 pixels make the search quadratic; a stroke
    // that has found nothing after this many points would be lost in the
    // crowd anyway.
    constexpr size_t kMaxLookAhead = 512;
    const QRectF near = visible.adjusted(-8, -8, 8, 8);
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        const size_t stop = std::min(q.size(), i + 1 + kMaxLookAhead);
        for (size_t j = i + 1; j < stop; ++j) {
            const double dx = q[j].x() - q[i].x(), dy = q[j].y() - q[i].y();
            if (dx * dx + dy * dy > 400.0) {
                const QPointF e(std::trunc(2.0 / 3 * q[i].x() + 1.0 / 3 * q[j].x()),
                                std::trunc(2.0 / 3 * q[i].y() + 1.0 / 3 * q[j].y()));
                const QLineF stroke(q[i], e);
                const double x0 = std::min(stroke.x1(), stroke.x2()), x1 = std::max(stroke.x1(), stroke.x2());
                const double y0 = std::min(stroke.y1(), stroke.y2()), y1 = std::max(stroke.y1(), stroke.y2());
                if (x1 >= near.left() && x0 <= near.right() && y1 >= near.top() && y0 <= near.bottom())
                    strokes.append(stroke);
                break;
            }
        }
    }
}

void DrawArrowStrokes(QPainter* painter, const QColor& color, double w, const QVector<QLineF>& strokes,
                      bool headAtStart)
{
    if (strokes.isEmpty())
        return;
    QPen pen = LinePen(color, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawLines(strokes);
    Heads heads;
    heads.reserve(strokes.size() * 3);
    for (const QLineF& s : strokes) {
        if (headAtStart)
            AddArrowHead(heads, s.p2(), s.p1(), w);
        else
            AddArrowHead(heads, s.p1(), s.p2(), w);
    }
    FillHeads(painter, heads, color);
}

} // namespace linetypes_impl

QString LineTypeName(int type, bool english)
{
    switch (type) {
    case -1: return english ? QStringLiteral("Solid") : QStringLiteral("实线");
    case -2: return english ? QStringLiteral("Long Dashes") : QStringLiteral("长划线");
    case -3: return english ? QStringLiteral("Dash Dot") : QStringLiteral("点划线");
    // The dialogs have always shown this spelling; files and users know it.
    case -4: return english ? QStringLiteral("Shot Dashes") : QStringLiteral("短划线");
    case -5: return english ? QStringLiteral("Long Shot Dashes") : QStringLiteral("长短划线");
    case -6: return english ? QStringLiteral("Long Dash Dot") : QStringLiteral("长点划线");
    default: return {};
    }
}

QString LineTypeName(int type) { return LineTypeName(type, zr::IsEnglish()); }

double LinePixelWidth(double lineWidthMm, const MapDrawContext* dc)
{
    using namespace linetypes_impl;
    const double w = dc ? dc->PageLengthXToDevice(lineWidthMm * 0.1) : lineWidthMm;
    return IsPositiveFinite(w) ? w : 1.0;
}

double DashStepPixels(int type, double dashUnit, const MapDrawContext* dc)
{
    double divisor;
    switch (type) {
    case -2:
    case -3:
    case -4: divisor = 40; break;
    case -5: divisor = 80; break;
    case -6: divisor = 70; break;
    default: return 0.0;
    }
    if (dc)
        return dc->PageLengthXToDevice(dashUnit / divisor);
    // The symbol list draws its samples at a fixed size.
    switch (type) {
    case -5: return dashUnit * 0.125;
    case -6: return dashUnit / 7;
    default: return dashUnit * 0.25;
    }
}

QVector<qreal> DashPatternForLineType(int type, double o, double w)
{
    using namespace linetypes_impl;
    if (!IsPositiveFinite(o) || !IsPositiveFinite(w))
        return {};
    const qreal t = static_cast<float>(o) / w;
    switch (type) {
    case -2: return CheckedPattern({3 * t, t}, w);
    case -3: return CheckedPattern({1, t}, w);
    case -4: return CheckedPattern({t, t}, w);
    case -5: return CheckedPattern({2 * t, t, 4 * t, t}, w);
    case -6: return CheckedPattern({5 * t, t, 1, t}, w);
    default: return {};
    }
}

QVector<qreal> FixedDashPatternForLineType(int type, double w)
{
    using namespace linetypes_impl;
    if (!IsPositiveFinite(w))
        w = 1.0;
    switch (type) {
    // Whole multiples of the pen width: the pattern widens with the line.
    case 2: return CheckedPattern({21.42857, 4.285714, 1, 4.285714}, w);
    // Gaps of a fixed number of pixels whatever the width.
    case 30: return CheckedPattern({1, 2.5 / w}, w);
    case 31: {
        const double u = 2.5 / w;
        return CheckedPattern({3 * u, u}, w);
    }
    case 32: {
        const double u = 1.4285714626312256 / w;
        return CheckedPattern({5 * u, u, 1, u}, w);
    }
    default: return {};
    }
}

namespace linetypes_impl {
// Qt puts the pen's cap on both ends of every dash, so a rounded cap would
// lengthen each dash by a pen width and shorten each gap as much; dashes get
// flat ends and keep exactly the lengths of their pattern.
void SetPatternOrRound(QPen& pen, const QVector<qreal>& pattern)
{
    pen.setJoinStyle(Qt::RoundJoin);
    if (pattern.isEmpty()) {
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::RoundCap);
    } else {
        pen.setDashPattern(pattern);
        pen.setCapStyle(Qt::FlatCap);
    }
}
} // namespace linetypes_impl

QPen DashStylePen(int type, const QColor& color, double w, double o)
{
    using namespace linetypes_impl;
    if (!IsPositiveFinite(w))
        w = 1.0;
    QPen pen = LinePen(color, w);
    SetPatternOrRound(pen, DashPatternForLineType(type, o, w));
    return pen;
}

int PatternBorderLineType(int borderType)
{
    switch (borderType) {
    case -2: return 30;
    case -3: return 31;
    case -4: return 32;
    default: return 0;
    }
}

void DrawDecoratedLine(int type, const QPoint* points, int count, double scale, QPainter* painter,
                       const QColor& color, double width, double p1, double p2, double p3)
{
    using namespace linetypes_impl;
    if (!painter || !painter->isActive() || !points || count < 2)
        return;
    const double w = IsPositiveFinite(width) ? width : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    QPen pen = LinePen(color, w);

    const bool walked = type == 1 || type == 4 || type == 5 || type == 6 || type == 7;
    if (walked) {
        // Drawn with the pen as created: flat ends, mitred corners (with the
        // mitre limit of ten widths that pen has).
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10.0);
        painter->setPen(pen);
        painter->drawPolyline(points, count);

        const double F = type == 6 ? 50 * scale : scale * p1;
        if (std::isfinite(scale) && std::isfinite(F) && F >= kMinPeriod && std::isfinite(p1) &&
            std::isfinite(p2) && std::isfinite(p3)) {
            Strokes s;
            WalkPeriods(type, points, count, F, scale, w, p1, p2, p3, VisibleArea(painter), s);
            if (!s.outlines.isEmpty()) {
                for (const QPolygon& outline : s.outlines)
                    painter->drawPolyline(outline);
            }
            QPen tickPen = LinePen(color, w);
            tickPen.setCapStyle(Qt::FlatCap);
            painter->setPen(tickPen);
            if (!s.ticks.isEmpty())
                painter->drawLines(s.ticks);
            if (!s.arrowLines.isEmpty()) {
                painter->drawLines(s.arrowLines);
                FillHeads(painter, s.heads, color);
            }
            if (!s.thinLines.isEmpty()) {
                QPen half = LinePen(color, w / 2);
                half.setCapStyle(Qt::FlatCap);
                painter->setPen(half);
                painter->drawLines(s.thinLines);
            }
        }
    } else if (type == 3) {
        const double f = static_cast<float>(scale * 70);
        SetPatternOrRound(pen, CheckedPattern({2 * f, f}, w));
        painter->setPen(pen);
        painter->drawPolyline(points, count);
        const double d = std::trunc(18 * scale);
        // Strokes a million pixels off the line show nowhere; such a scale
        // comes only from a damaged curve.
        if (std::abs(d) <= 1e6) {
            const QRectF visible = VisibleArea(painter);
            QVector<QLineF> strokes;
            // Left of the line the heads sit at the offset points and point
            // back; right of it they sit at the stroke ends and point ahead.
            SideStrokes(OffsetPolyline(points, count, d, 1), visible, strokes);
            DrawArrowStrokes(painter, color, w, strokes, true);
            strokes.clear();
            SideStrokes(OffsetPolyline(points, count, d, 0), visible, strokes);
            DrawArrowStrokes(painter, color, w, strokes, false);
        }
    } else {
        SetPatternOrRound(pen, FixedDashPatternForLineType(type, w));
        painter->setPen(pen);
        painter->drawPolyline(points, count);
    }
    painter->restore();
}

QPoint OffsetPointFromSegment(int x1, int y1, int x2, int y2, int side, int end, double distance)
{
    using namespace linetypes_impl;
    const QPointF dir = SideDirection(double(x2) - x1, double(y2) - y1, side);
    return OffsetTrunc(end == 1 ? QPointF(x1, y1) : QPointF(x2, y2), dir, distance);
}

QPointF OffsetPointFromSegmentF(double x1, double y1, double x2, double y2, int side, int end, double distance)
{
    using namespace linetypes_impl;
    const QPointF dir = SideDirection(x2 - x1, y2 - y1, side);
    const QPointF base = end == 1 ? QPointF(x1, y1) : QPointF(x2, y2);
    return base + distance * dir;
}

bool IntersectLines(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                    double* x, double* y)
{
    if (!x || !y)
        return false;
    double rx, ry;
    if (ax1 == ax2 && ay1 == ay2) {
        // A point lies on line B when B runs through it; a point B only when
        // it is that point.
        bool on;
        if (bx1 == bx2 && by1 == by2)
            on = ax1 == bx1 && ay1 == by1;
        else if (bx1 == bx2)
            on = ax1 == bx1;
        else {
            const double yb = by1 + (ax1 - bx1) * (by2 - by1) / (bx2 - bx1);
            on = std::abs(yb - ay1) <= 1e-9 * std::max(1.0, std::abs(ay1));
        }
        if (!on)
            return false;
        rx = ax1;
        ry = ay1;
    } else if (ax1 == ax2 && bx1 == bx2) {
        return false;
    } else if (ax1 == ax2) {
        rx = ax1;
        ry = by1 + (rx - bx1) * (by2 - by1) / (bx2 - bx1);
    } else if (bx1 == bx2) {
        rx = bx1;
        ry = ay1 + (rx - ax1) * (ay2 - ay1) / (ax2 - ax1);
    } else {
        const double ma = (ay2 - ay1) / (ax2 - ax1);
        const double mb = (by2 - by1) / (bx2 - bx1);
        if (ma == mb)
            return false;
        rx = (by1 - ay1 + ma * ax1 - mb * bx1) / (ma - mb);
        ry = ay1 + ma * (rx - ax1);
    }
    if (!std::isfinite(rx) || !std::isfinite(ry))
        return false;
    *x = rx;
    *y = ry;
    return true;
}

} // namespace zr::model
