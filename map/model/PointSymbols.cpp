#include "PointSymbols.h"

#include "Feature.h"
#include "MapDrawContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace zr::model {

namespace pointsym {

// The constants of the crisp figures. These approximations are part of each
// figure's definition (a vertex moves by a pixel when one changes); the
// smooth set has its own, shorter ones.
constexpr double kHalfPi = 1.5707963267948;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kDiagonal = 1.412135623;  // half-diagonal of the square figures
constexpr double kThirdTurn = 2.09439510239;
constexpr double kSixthTurn = 1.04719755119;
constexpr double kSin60 = 0.8660254037;

// No symbol is drawn larger than this many pixels from its centre (metres
// on a screen, beyond any zoom a view offers), and a centre further out than
// kMaxCentre cannot reach any device. Both keep the integer arithmetic below
// far from overflow and bound the painter's work (which grows with a
// figure's size) whatever a file holds.
constexpr double kMaxHalfSize = 1 << 16;
constexpr double kMaxCentre = 1 << 24;

// Painters refuse pens this wide or wider.
constexpr int kMaxPenWidth = (1 << 15) - 1;

bool Finite(double v) { return std::isfinite(v); }

// Truncation toward zero after clamping into +-limit (NaN gives 0).
int TruncClamped(double v, double limit)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -limit, limit)));
}

bool CentreReachable(double x, double y)
{
    return std::abs(x) <= kMaxCentre && std::abs(y) <= kMaxCentre;
}

// A vertex of the crisp figures: each offset is truncated on its own, as the
// figures' vertices have always been placed.
QPoint Vertex(int x, int y, double t, double d)
{
    return QPoint(x + static_cast<int>(std::trunc(d * std::cos(t))), y + static_cast<int>(std::trunc(d * std::sin(t))));
}

// The vertex at angle t reflected through the centre.
QPoint Opposite(int x, int y, double t, double d)
{
    return QPoint(x - static_cast<int>(std::trunc(d * std::cos(t))), y - static_cast<int>(std::trunc(d * std::sin(t))));
}

// Thin crisp pens leave out the last pixel of a line, as the wide ones end
// in a round cap; joins are round for both.
QPen CrispPen(const QColor& c, int width)
{
    QPen pen(c);
    pen.setWidth(std::clamp(width, 0, kMaxPenWidth));
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QRect CircleBox(int x, int y, int radius)
{
    return QRect(x - radius, y - radius, 2 * radius, 2 * radius);
}

// The crossed pick and hammer of the "Mine" code, sized by d: two thin bars
// crossing at the centre with a head on the end of each. `map` places a
// frame point (u, v) on the device. Both sets draw this same figure.
template <typename Point, typename Map>
std::array<std::array<Point, 4>, 4> MineFigure(double d, Map map)
{
    const double o = d / 20.0;
    const double oh = d / 10.0;
    return {{
        {map(d, o), map(d, -o), map(-d, -o), map(-d, o)},
        {map(o, d), map(-o, d), map(-o, -d), map(o, -d)},
        {map(d - oh, d / 2), map(d - oh, -d / 2), map(d + oh, -d / 2), map(d + oh, d / 2)},
        {map(d / 2, -d - oh), map(-d / 6, -d - oh), map(-d / 2, oh - d), map(d / 2, oh - d)},
    }};
}

void DrawCrispFigure(QPainter* dc, int code, int x, int y, int r, double a, std::int32_t fillColor,
                     std::int32_t lineColor, float ratio)
{
    // The outline width never exceeds the half size: a ratio of 1 or more
    // collapses the figure onto its centre instead of growing a blob.
    const int w = std::clamp(TruncClamped(static_cast<double>(r) * ratio, kMaxHalfSize), 0, r);
    const int rp = r - w;
    const QColor line = ColorRefToQColor(lineColor);
    // The outline pen takes the line colour as it is: only the fill has a
    // hollow form.
    dc->setPen(CrispPen(line, w));
    const QBrush fill = IsNoColor(fillColor) ? QBrush(Qt::NoBrush) : QBrush(ColorRefToQColor(fillColor));
    dc->setBrush(fill);
    const QPoint c(x, y);

    switch (code) {
    case kSymCircle:
        dc->drawEllipse(CircleBox(x, y, rp));
        break;
    case kSymDot:
        // Above the smallest sizes the dot is all line colour.
        dc->setPen(CrispPen(line, 0));
        dc->setBrush(QBrush(line));
        dc->drawEllipse(CircleBox(x, y, rp));
        break;
    case kSymCross:
    case kSymX: {
        dc->setBrush(Qt::NoBrush);
        const double t0 = code == kSymCross ? a : a + kQuarterPi;
        const double d = code == kSymCross ? rp : rp * kDiagonal;
        for (double t : {t0, t0 + kHalfPi})
            dc->drawLine(Vertex(x, y, t, d), Opposite(x, y, t, d));
        break;
    }
    case kSymRectangle:
    case kSymSmallRectangle: {
        const double d = rp * kDiagonal;
        const double t0 = a + kQuarterPi;
        const double t1 = a + 3.0 * kQuarterPi;
        const QPoint quad[4] = {Vertex(x, y, t0, d), Vertex(x, y, t1, d), Opposite(x, y, t0, d), Opposite(x, y, t1, d)};
        dc->drawPolygon(quad, 4);
        if (code == kSymRectangle)
            dc->drawLine(c, Vertex(x, y, a + kHalfPi, rp));
        break;
    }
    case kSymTriangle:
    case kSymInvertedTriangle: {
        double t = code == kSymTriangle ? a - kHalfPi : a + kHalfPi;
        QPoint tri[3];
        for (QPoint& v : tri) {
            v = Vertex(x, y, t, rp);
            t += kThirdTurn;
        }
        dc->drawPolygon(tri, 3);
        dc->drawLine(c, tri[0]);
        break;
    }
    case kSymHexagon: {
        QPoint hex[6];
        for (int k = 0; k < 6; ++k)
            hex[k] = Vertex(x, y, a + k * kSixthTurn, rp);
        dc->drawPolygon(hex, 6);
        dc->drawLine(c, Vertex(x, y, a - kHalfPi, rp * kSin60));
        break;
    }
    case kSymRhombus: {
        QPoint quad[4];
        for (int k = 0; k < 4; ++k)
            quad[k] = Vertex(x, y, a + k * kHalfPi, rp);
        dc->drawPolygon(quad, 4);
        break;
    }
    case kSymDrillHole:
    case kSymDryWell:
    case kSymOilWell: {
        const int cr = static_cast<int>(std::trunc(0.7 * rp));
        if (code != kSymOilWell)
            dc->setBrush(Qt::NoBrush);
        dc->drawEllipse(CircleBox(x, y, cr));
        for (int k = 0; k < 4; ++k) {
            const double t = a + k * kHalfPi;
            if (code != kSymOilWell)
                dc->drawLine(Vertex(x, y, t, cr), Vertex(x, y, t, rp));
            else
                dc->drawLine(Vertex(x, y, t, rp), k == 3 ? c : Vertex(x, y, t, cr));
        }
        break;
    }
    case kSymMine: {
        // Turned a quarter of a right angle back so the bars cross like an X.
        const double phi = a - kQuarterPi;
        const double cs = std::cos(phi), sn = std::sin(phi);
        const auto map = [&](double u, double v) {
            return QPoint(x + static_cast<int>(std::trunc(u * cs - v * sn)), y + static_cast<int>(std::trunc(u * sn + v * cs)));
        };
        for (const auto& poly : MineFigure<QPoint>(rp, map))
            dc->drawPolygon(poly.data(), 4);
        break;
    }
    default:
        break;
    }
}

} // namespace pointsym

void DrawGdiPointSymbol(QPainter* dc, int code, QPoint centre, int halfSize, double angle,
                        std::int32_t fillColor, std::int32_t lineColor, float lineWidthRatio,
                        int hairlineWidth)
{
    if (!dc || !IsBuiltInPointSymbol(code) || !pointsym::Finite(angle) || !pointsym::Finite(lineWidthRatio))
        return;
    if (!pointsym::CentreReachable(centre.x(), centre.y()))
        return;
    const int x = centre.x();
    const int y = centre.y();
    const int r = std::clamp(halfSize, -static_cast<int>(pointsym::kMaxHalfSize), static_cast<int>(pointsym::kMaxHalfSize));

    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    if (code == kSymLongLine) {
        // Neither the small-size block nor the angle apply to the long line.
        // Its pen is never wider than the line is long (at least one pixel),
        // however far a view zooms in.
        const int longest = std::max(2 * std::abs(r), 1);
        dc->setPen(pointsym::CrispPen(ColorRefToQColor(fillColor), std::clamp(hairlineWidth, 0, longest)));
        dc->drawLine(QPoint(x, y - r), QPoint(x, y + r));
    } else if (r < 2) {
        // Too small for a figure: a 2 x 2 block ending on the centre pixel.
        const std::int32_t color = code == kSymDot ? fillColor : lineColor;
        if (!IsNoColor(color))
            dc->fillRect(QRect(x - 1, y - 1, 2, 2), ColorRefToQColor(color));
    } else {
        pointsym::DrawCrispFigure(dc, code, x, y, r, angle, fillColor, lineColor, lineWidthRatio);
    }
    dc->restore();
}

void DrawGdiPlusPointSymbol(QPainter* g, int code, QPointF centre, float halfSize, double angle,
                            std::int32_t fillColor, std::int32_t lineColor, float lineWidthRatio,
                            int opacity)
{
    if (!g || !IsBuiltInPointSymbol(code) || !pointsym::Finite(angle) || !pointsym::Finite(halfSize) || !pointsym::Finite(lineWidthRatio))
        return;
    if (!pointsym::Finite(centre.x()) || !pointsym::Finite(centre.y()) || !pointsym::CentreReachable(centre.x(), centre.y()))
        return;
    const int alpha = std::clamp(opacity, 0, 255);
    const bool hasLine = !IsNoColor(lineColor);
    const bool hasFill = !IsNoColor(fillColor);
    const QColor lc = ColorRefToQColor(lineColor, alpha);
    const QColor fc = ColorRefToQColor(fillColor, alpha);
    const double cx = centre.x();
    const double cy = centre.y();
    const double R = std::min(static_cast<double>(halfSize), pointsym::kMaxHalfSize);

    g->save();
    g->setRenderHint(QPainter::Antialiasing, true);

    if (R < 2.0) {
        const double side = std::max(R, 1.0);
        if (hasLine || hasFill)
            g->fillRect(QRectF(cx, cy, side, side), hasLine ? lc : fc);
        g->restore();
        return;
    }

    // The pen never grows past the half size; from a ratio of 1/2 the filled
    // figures have no inside left.
    const double p = std::clamp(R * static_cast<double>(lineWidthRatio), 0.0, R);
    const double s = std::max(R - 2.0 * p, 0.0);
    const double q = R - p;
    // Below one pixel a pen is drawn one pixel wide rather than as a faint
    // sub-pixel line.
    QPen pen(lc, p < 1.0 ? 0.0 : std::min(p, double(pointsym::kMaxPenWidth)), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10.0);

    const auto frame = [&](double extraDegrees) {
        g->translate(cx, cy);
        g->rotate(-angle * 180.0 / M_PI + extraDegrees);
    };
    const auto fillThenOutline = [&](auto&& draw) {
        if (hasFill) {
            g->setPen(Qt::NoPen);
            g->setBrush(fc);
            draw();
        }
        if (hasLine) {
            g->setPen(pen);
            g->setBrush(Qt::NoBrush);
            draw();
        }
    };
    const auto devicePolygon = [&](double t0, double step, int n) {
        QPolygonF poly;
        for (int k = 0; k < n; ++k) {
            const double t = t0 + k * step;
            poly << QPointF(cx + q * std::cos(t), cy + q * std::sin(t));
        }
        return poly;
    };

    switch (code) {
    case kSymCircle:
        fillThenOutline([&] { g->drawEllipse(QPointF(cx, cy), s, s); });
        break;
    case kSymDot:
        // The dot is the line colour's, shown only while the symbol is filled.
        if (hasFill) {
            g->setPen(Qt::NoPen);
            g->setBrush(lc);
            g->drawEllipse(QPointF(cx, cy), p, p);
        }
        break;
    case kSymCross:
    case kSymX:
        frame(code == kSymX ? -45.0 : 0.0);
        if (hasLine) {
            g->setPen(pen);
            g->drawLine(QPointF(-R, 0), QPointF(R, 0));
            g->drawLine(QPointF(0, -R), QPointF(0, R));
        }
        break;
    case kSymRectangle:
    case kSymSmallRectangle:
    case kSymRhombus:
        frame(code == kSymRhombus ? -45.0 : 0.0);
        fillThenOutline([&] { g->drawRect(QRectF(-s, -s, 2 * s, 2 * s)); });
        if (code == kSymRectangle && hasLine)
            g->drawLine(QPointF(0, 0), QPointF(0, s));
        break;
    case kSymTriangle:
    case kSymInvertedTriangle: {
        const QPolygonF tri = devicePolygon(code == kSymTriangle ? angle - M_PI_2 : angle + M_PI_2, 2.0943952, 3);
        fillThenOutline([&] { g->drawPolygon(tri, Qt::OddEvenFill); });
        if (hasLine)
            g->drawLine(QPointF(cx, cy), tri[0]);
        break;
    }
    case kSymHexagon: {
        const QPolygonF hex = devicePolygon(angle, 1.0471976, 6);
        fillThenOutline([&] { g->drawPolygon(hex, Qt::OddEvenFill); });
        if (hasLine) {
            const double t = angle - M_PI_2;
            g->drawLine(QPointF(cx, cy), QPointF(cx + 0.8660254 * q * std::cos(t), cy + 0.8660254 * q * std::sin(t)));
        }
        break;
    }
    case kSymDrillHole:
    case kSymDryWell:
    case kSymOilWell:
        frame(0.0);
        if (code == kSymOilWell)
            fillThenOutline([&] { g->drawEllipse(QPointF(0, 0), R / 2, R / 2); });
        if (hasLine) {
            g->setPen(pen);
            g->setBrush(Qt::NoBrush);
            if (code != kSymOilWell)
                g->drawEllipse(QPointF(0, 0), R / 2, R / 2);
            g->drawLine(QPointF(0, R), QPointF(0, R / 2));
            g->drawLine(QPointF(0, -R), QPointF(0, code == kSymOilWell ? 0.0 : -R / 2));
            g->drawLine(QPointF(R, 0), QPointF(R / 2, 0));
            g->drawLine(QPointF(-R, 0), QPointF(-R / 2, 0));
        }
        break;
    case kSymMine: {
        frame(-45.0);
        const auto map = [](double u, double v) { return QPointF(u, v); };
        for (const auto& poly : pointsym::MineFigure<QPointF>(R, map))
            fillThenOutline([&] { g->drawPolygon(poly.data(), 4, Qt::OddEvenFill); });
        break;
    }
    case kSymLongLine:
        if (hasLine) {
            g->setPen(pen);
            const double dx = R * std::sin(angle), dy = R * std::cos(angle);
            g->drawLine(QPointF(cx - dx, cy - dy), QPointF(cx + dx, cy + dy));
        }
        break;
    default:
        break;
    }
    // Restoring also undoes the frame's turn.
    g->restore();
}

int DrawSpecialPointSymbol(int code, QPoint centre, double scale, double angle, QPainter* g,
                           QColor lineColor, QColor fillColor, double penWidth, float size)
{
    if (!g || code < kSpecialStar || code > kSpecialFilledTriangle)
        return 0;
    const double L = static_cast<double>(size) * scale;
    if (!pointsym::Finite(L) || !pointsym::Finite(angle) || !pointsym::Finite(penWidth) || !pointsym::CentreReachable(centre.x(), centre.y()))
        return 0;
    const double len = std::clamp(L, -pointsym::kMaxHalfSize, pointsym::kMaxHalfSize);
    const double x = centre.x();
    const double y = centre.y();

    g->save();
    g->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(lineColor, std::clamp(penWidth, 0.0, double(pointsym::kMaxPenWidth)), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);

    switch (code) {
    case kSpecialStar: {
        constexpr double kPerDegree = 0.017453292222222222;
        const double li = len * std::sin(0.31415926) / std::cos(0.62831852);
        const auto at = [&](double degrees, double d) {
            const double u = degrees * kPerDegree + angle;
            return QPointF(std::trunc(x - d * std::cos(u)), std::trunc(y - d * std::sin(u)));
        };
        // The ten triangles (outer k, inner k, centre) and (outer k + 1,
        // inner k, centre) fan out from the centre without overlapping, so
        // together they are exactly the ten-cornered star outline; filling
        // that one polygon leaves no seams between the pieces.
        QPolygonF star;
        for (int k = 0; k < 5; ++k)
            star << at(90.0 + 72.0 * k, len) << at(126.0 + 72.0 * k, li);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(star);
        path.closeSubpath();
        g->fillPath(path, QBrush(lineColor));
        break;
    }
    case kSpecialInvertedT:
        g->translate(x, y);
        g->rotate(angle * -180.0 / 3.1415926);
        g->setPen(pen);
        g->drawLine(QPointF(-len, len), QPointF(len, len));
        g->drawLine(QPointF(0, -len), QPointF(0, len));
        break;
    case kSpecialTriangleOutline:
    case kSpecialFilledTriangle: {
        // Angles in single precision, as the figure has always been placed.
        float t = static_cast<float>(angle) - 1.5707963705062866f;
        QPointF pts[4];
        for (int k = 0; k < 3; ++k) {
            pts[k] = QPointF(x + len * std::cos(t), y + len * std::sin(t));
            t += 2.0943952f;
        }
        pts[3] = pts[0];
        g->setPen(pen);
        g->setBrush(Qt::NoBrush);
        // A zero-length outline still shows as a dot of the pen's size.
        if (len == 0.0)
            g->drawPoint(pts[0]);
        else
            g->drawPolyline(pts, 4);
        if (code == kSpecialFilledTriangle) {
            g->setPen(Qt::NoPen);
            g->setBrush(fillColor);
            g->drawPolygon(pts, 4, Qt::OddEvenFill);
        }
        break;
    }
    default:
        break;
    }
    g->restore();
    return 0;
}

void DrawPointSymbolSample(QPainter* g, int code, QPoint cellCentre)
{
    if (IsBuiltInPointSymbol(code))
        DrawGdiPlusPointSymbol(g, code, QPointF(cellCentre), 10.0f, 0.0, 0xFFFFFF, 0, 0.2f, 255);
    else if (code >= 0)
        DrawSpecialPointSymbol(code, cellCentre, 12.0, 0.0, g, QColor(0, 0, 0, 255), QColor(0, 0, 0, 255), 4.0, 1.0f);
}

bool DrawPointFeatureGdi(QPainter* dc, const D2PointFeature& point, const MapDrawContext* ctx)
{
    if (!dc || !ctx || !IsBuiltInPointSymbol(point.symbolCode))
        return true;
    const double half = ctx->PageLengthXToDevice(static_cast<double>(point.size) / 20.0);
    if (!pointsym::Finite(half))
        return true;
    const QPoint centre = ctx->ToDevice(D2DPoint(point.x, point.y), point.pageUnits);
    const int hairline = pointsym::TruncClamped(ctx->PageLengthXToDevice(0.01), pointsym::kMaxHalfSize);
    DrawGdiPointSymbol(dc, point.symbolCode, centre, pointsym::TruncClamped(half, pointsym::kMaxHalfSize), point.angle,
                       point.fillColor, point.lineColor, point.lineWidthRatio, hairline);
    return true;
}

bool DrawPointFeatureGdiPlus(QPainter* g, const D2PointFeature& point, const MapDrawContext* ctx, int opacity)
{
    if (!g || point.symbolCode < kPointSymbolLast)
        return true;
    QPointF centre;
    double half = 0.0;
    if (ctx) {
        centre = QPointF(ctx->ToDevice(D2DPoint(point.x, point.y), point.pageUnits));
        half = ctx->PageLengthXToDevice(static_cast<double>(point.size) / 20.0);
    } else {
        if (!pointsym::Finite(point.x) || !pointsym::Finite(point.y) || !pointsym::CentreReachable(point.x, point.y))
            return true;
        centre = QPointF(point.x, point.y);
        half = point.size * 0.5;
    }
    if (!pointsym::Finite(half))
        return true;
    half = std::clamp(half, -pointsym::kMaxHalfSize, pointsym::kMaxHalfSize);
    if (point.symbolCode >= 0) {
        const int alpha = std::clamp(opacity, 0, 255);
        const double scale = ctx ? ctx->GetZoom() * point.symbolScale : 1.0;
        const QPoint at(pointsym::TruncClamped(centre.x(), pointsym::kMaxCentre), pointsym::TruncClamped(centre.y(), pointsym::kMaxCentre));
        DrawSpecialPointSymbol(point.symbolCode, at, scale, point.angle, g, ColorRefToQColor(point.lineColor, alpha),
                               ColorRefToQColor(point.fillColor, alpha), half * point.lineWidthRatio, point.size);
        return true;
    }
    DrawGdiPlusPointSymbol(g, point.symbolCode, centre, static_cast<float>(half), point.angle, point.fillColor,
                           point.lineColor, point.lineWidthRatio, opacity);
    return true;
}

} // namespace zr::model
