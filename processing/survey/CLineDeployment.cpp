/*
 * Turns survey rings and line pieces into a cached raster picture with axes, and maps between
 * world and client pixels for zooming, panning and point picking. FitToData sets the data extent
 * from ring vertices. Draw then lays out the plot rectangle, has UpdateViewTransform derive the
 * visible range and scales from extent, zoom and pan, and paints areas and axes through
 * WorldToPixel. A wheel step or a finished drag changes zoom or pan and clears m_valid, so the
 * next paint event draws again. The plot rectangle must be set before zoom and pan limits mean
 * anything, because both depend on its size.
 */
#include "processing/survey/CLineDeployment.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/text/ZrText.h"

namespace {

// Marks an extent with no vertex yet: minimums start at +3.4e38 and maximums at -3.4e38, so the
// first finite vertex replaces both. It is compared for exact equality, so it must match the
// initial values of the extent members in the header.
constexpr double kLdUnset = 3.4e38;
constexpr double kLdMaxZoom = 12000000.0;
// Pan offsets are whole pixels of the zoomed picture; they stay well inside
// the range of an int.
constexpr double kLdMaxPanPixels = 1073741824.0; // 2^30
// The same limit as kLdMaxPanPixels in integer form, for the drag arithmetic done in long long.
constexpr long long kLdMaxPan = 1LL << 30;
constexpr double kLdZoomStep = 1.2;
constexpr double kLdArrowLength = 8.0;
constexpr double kLdArrowHalfAngle = 0.3490658503988659; // 20 degrees
constexpr int kLdMargin = 10;
constexpr int kLdMaxTicks = 30;
// Lines are cut to the plot (plus a little, so that arrow heads at the edge
// still show) before they are drawn: a zoomed-in world point lies far outside
// any coordinate a painter handles well.
constexpr double kLdClipSlack = 16.0;

// The lowest byte is red, then green, then blue: 0x002D2DFF gives (255, 45, 45).
QColor LdColor(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Cuts the segment a-b to the rectangle [x0, x1] × [y0, y1]; false when
// nothing of it is inside.
bool LdClipSegment(QPointF& a, QPointF& b, double x0, double y0, double x1, double y1)
{
    // The visible part is kept as a parameter range [t0, t1] along a-b. For each of the four
    // sides, a negative p means the segment enters there and may raise t0, a positive p means it
    // leaves and may lower t1. From (-10, 5) to (10, 5) in [0, 20] × [0, 10], the left side gives
    // r = -10 / -20 = 0.5, so the result runs from (0, 5) to (10, 5).
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - x0, x1 - a.x(), a.y() - y0, y1 - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: there is no crossing to divide for, and the segment is either
        // wholly outside it or not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return false;
    // Both new ends are measured from the old start, which the assignment to a would otherwise
    // overwrite before b is computed.
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// Reads the digits between the dot and the final letter of a ComputeTicks format: "%.2f" has its
// dot at 1 and size 4, so mid(2, 1) yields 2. A format without a dot, such as the empty one before
// any ticks exist, gives 0.
int LdDecimals(const QString& format)
{
    // "%.<n>f"
    const int dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : format.mid(dot + 1, format.size() - dot - 2).toInt();
}

} // namespace

CLineDeployment::CLineDeployment(QWidget* parent) : QWidget(parent)
{
    // The paint event covers the whole widget with the picture, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(240, 200);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
}

CLineDeployment::~CLineDeployment() = default;

// Neither the extent nor the cached picture is touched here; the change shows after FitToData and
// Render.
void CLineDeployment::ResetPreview(std::uint32_t colour)
{
    previewColour = colour;
    previewName.clear();
    previewRings.clear();
    previewPieces.clear();
}

// Only the name and the number of pieces are compared, not the coordinates. FitToData and Draw
// both ask this, so that the measured set and the drawn set agree.
bool CLineDeployment::IsDuplicatePreview() const
{
    for (const AreaLayout& area : m_areas) {
        if (area.name.compare(previewName, Qt::CaseInsensitive) == 0 && area.pieces.size() == previewPieces.size())
            return true;
    }
    return false;
}

void CLineDeployment::FitToData()
{
    double minX = kLdUnset, maxX = -kLdUnset, minY = kLdUnset, maxY = -kLdUnset;
    const auto take = [&](const std::vector<SurveyRing>& rings) {
        for (const SurveyRing& ring : rings) {
            for (const Point2d& v : ring) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y))
                    continue;
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
        }
    };
    for (const AreaLayout& area : m_areas)
        take(area.rings);
    if (!IsDuplicatePreview())
        take(previewRings);
    // Without a finite vertex the minimums still exceed the maximums; the margins are skipped and
    // the extent stays unset, which Draw recognises. Otherwise 0 to 100 becomes -10 to 110.
    if (minX <= maxX && minY <= maxY) {
        const double w = maxX - minX;
        const double h = maxY - minY;
        minX -= 0.1 * w;
        maxX += 0.1 * w;
        minY -= 0.1 * h;
        maxY += 0.1 * h;
    }
    // ComputeTicks may widen the range it is given, so it has to run before the extent is stored.
    // A single point has zero width and no margin, and gets its ±0.5 here; without that the fit
    // would divide by zero.
    ComputeTicks(minX, maxX, m_xTicks, m_xFormat);
    ComputeTicks(minY, maxY, m_yTicks, m_yFormat);
    m_dataMinX = minX;
    m_dataMaxX = maxX;
    m_dataMinY = minY;
    m_dataMaxY = maxY;
    m_zoom = 1.0;
    m_panX = 0;
    m_panY = 0;
    m_valid = false;
    // The fit needs the plot's aspect, which is known once Draw has laid out the plot, so it is
    // left to the next draw.
    m_refitPending = true;
}

// Picks the smallest step from a fixed series that gives at most ten intervals by its count, then
// lists the multiples of it inside the range. For -10 to 110, d is 120, e is 2 and base is 10;
// multiplier 1 counts 13, multiplier 2 counts 7, so the step is 20 and the ticks are 0, 20, 40,
// 60, 80 and 100.
void CLineDeployment::ComputeTicks(double& min, double& max, std::vector<double>& ticks, QString& format)
{
    if (min == kLdUnset || max == -kLdUnset)
        return;
    if (max - min == 0.0) {
        max += 0.5;
        min -= 0.5;
    }
    const double d = max - min;
    ticks.clear();
    // Written as a negation so that NaN is caught too. The ticks are already cleared, so DrawAxes
    // draws nothing for such a range.
    if (!(d > 0.0) || !std::isfinite(d))
        return;
    // The thresholds are those of single-precision constants.
    int n = 0;
    if (d < 0.0010000000474974513)
        n = 4;
    else if (d < 0.009999999776482582)
        n = 3;
    else if (d < 0.10000000149011612)
        n = 2;
    else if (d < 1.0)
        n = 1;
    format = QStringLiteral("%.%1f").arg(n);
    const double e = std::trunc(std::log(d) / 2.3025851249694824);
    const double base = std::pow(10.0, e - 1.0);
    // Multipliers below 1 are needed because trunc rounds a negative exponent towards zero: for d
    // = 0.015, e is -1 and base 0.01, and multiplier 0.2 gives the step 0.002. The values must
    // stay in ascending order, as the first that fits is taken.
    static constexpr double kMultipliers[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   2.5,
                                              5,    10,   20,   25,  50,  100, 200, 250, 500};
    double step = base * kMultipliers[std::size(kMultipliers) - 1];
    for (const double m : kMultipliers) {
        if (std::floor(d / (base * m)) + 1.0 <= 10.0) {
            step = base * m;
            break;
        }
    }
    // A range of 1 or more can still get a fractional step, and whole-number labels would then
    // repeat: d = 4 gives the step 0.5.
    if (n == 0 && step < 1.0)
        format = QStringLiteral("%.1f");
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    const double start = std::max(min, std::ceil(min / step) * step);
    // The cap also ends the loop when the step is too small to change a large start value, in
    // which case t would never pass max.
    for (int j = 0; j < kLdMaxTicks; ++j) {
        const double t = start + j * step;
        if (t > max)
            break;
        ticks.push_back(t);
    }
}

// For a plot 500 pixels in its longer direction the pan limit gives about 2,147,484. The 1 in the
// list keeps the divisor positive before the first layout or in a very small widget.
double CLineDeployment::MaxZoom() const
{
    const int extent = std::max({m_plotRight - m_plotLeft, m_plotBottom - m_plotTop, 1});
    return std::min(kLdMaxZoom, 1.0 + kLdMaxPanPixels / extent);
}

// The zoomed picture is w · zoom pixels wide, so w · (zoom - 1) of them can be scrolled: 400
// pixels at zoom 1.5 allow a pan of 0 to 200, and zoom 1 allows none. The lower bound of 0 on the
// limits keeps the clamp range valid when the plot has a negative size.
void CLineDeployment::ClampPan()
{
    const double w = m_plotRight - m_plotLeft;
    const double h = m_plotBottom - m_plotTop;
    const double maxX = std::max(0.0, std::trunc(w * (m_zoom - 1.0)));
    const double maxY = std::max(0.0, std::trunc(h * (m_zoom - 1.0)));
    m_panX = static_cast<int>(std::clamp(static_cast<double>(m_panX), 0.0, maxX));
    m_panY = static_cast<int>(std::clamp(static_cast<double>(m_panY), 0.0, maxY));
}

void CLineDeployment::SetView(double zoom, int panX, int panY)
{
    // The zoom is set before the pan is clamped, since the pan limits follow from it. A zoom that
    // is not finite becomes 1.
    m_zoom = std::clamp(std::isfinite(zoom) ? zoom : 1.0, 1.0, MaxZoom());
    m_panX = panX;
    m_panY = panY;
    ClampPan();
    m_valid = false;
    update();
}

void CLineDeployment::UpdateViewTransform(int w, int h)
{
    if (m_refitPending) {
        // The scales of the previous fit are needed to convert the pan below; they are -1 before
        // the first fit, and the pan is then left alone. A scale going from 2 to 4 turns a pan of
        // 100 into 200.
        const double oldBaseX = m_baseScaleX;
        const double oldBaseY = m_baseScaleY;
        m_fitMinX = m_dataMinX;
        m_fitMaxX = m_dataMaxX;
        m_fitMinY = m_dataMinY;
        m_fitMaxY = m_dataMaxY;
        const double aspect = static_cast<double>(w) / h;
        const double dw = m_dataMaxX - m_dataMinX;
        const double dh = m_dataMaxY - m_dataMinY;
        // The direction with room to spare is widened about its centre, so both scales come out
        // equal and shapes are not distorted. Data of 0 to 100 both ways in a 400 × 200 plot has
        // ratio 1 against aspect 2, so X becomes -50 to 150 and both scales are 2.
        if (dw / dh > aspect) {
            const double c = (m_dataMinY + m_dataMaxY) / 2.0;
            m_fitMinY = c - (dw / aspect) / 2.0;
            m_fitMaxY = c + (dw / aspect) / 2.0;
        } else {
            const double c = (m_dataMinX + m_dataMaxX) / 2.0;
            m_fitMinX = c - (aspect * dh) / 2.0;
            m_fitMaxX = c + (aspect * dh) / 2.0;
        }
        m_baseScaleX = w / (m_fitMaxX - m_fitMinX);
        m_baseScaleY = h / (m_fitMaxY - m_fitMinY);
        // The offsets keep the same world point at the new scale.
        if (oldBaseX > 0.0)
            m_panX = static_cast<int>(std::trunc(m_zoom * m_baseScaleX * (m_panX / (m_zoom * oldBaseX))));
        if (oldBaseY > 0.0)
            m_panY = static_cast<int>(std::trunc(m_zoom * m_baseScaleY * (m_panY / (m_zoom * oldBaseY))));
        ClampPan();
        m_refitPending = false;
    }
    // The pan counts from the top left corner of the zoomed picture, so X starts at the fitted
    // minimum and Y at the fitted maximum. With base scale 2, zoom 2, pan 200, width 400 and a
    // fitted minimum of -50, the visible X range is 0 to 100.
    const double sx = m_zoom * m_baseScaleX;
    const double sy = m_zoom * m_baseScaleY;
    m_visMinX = m_panX / sx + m_fitMinX;
    m_visMaxX = (m_panX + w) / sx + m_fitMinX;
    m_visMinY = m_fitMaxY - (m_panY + h) / sy;
    m_visMaxY = m_fitMaxY - m_panY / sy;
    ComputeTicks(m_visMinX, m_visMaxX, m_xTicks, m_xFormat);
    ComputeTicks(m_visMinY, m_visMaxY, m_yTicks, m_yFormat);
    // Taken from the visible range after ComputeTicks, which may have widened it.
    m_scaleX = w / (m_visMaxX - m_visMinX);
    m_scaleY = h / (m_visMaxY - m_visMinY);
}

// Y grows upwards in the world and downwards in pixels, hence the subtraction from the plot's
// bottom. This and PixelToWorld use the transform of the last draw; a new zoom or pan counts once
// the picture has been drawn again.
QPointF CLineDeployment::WorldToPixel(double x, double y) const
{
    return QPointF((x - m_visMinX) * m_scaleX + m_plotLeft, m_plotBottom - (y - m_visMinY) * m_scaleY);
}

QPointF CLineDeployment::PixelToWorld(double px, double py) const
{
    // The scales are -1 until data has been drawn; the origin is returned then.
    if (!(m_scaleX > 0.0) || !(m_scaleY > 0.0))
        return QPointF(0.0, 0.0);
    return QPointF((px - m_plotLeft) / m_scaleX + m_visMinX, (m_plotBottom - py) / m_scaleY + m_visMinY);
}

QString CLineDeployment::TickLabel(const QString& format, double value) const
{
    return zr::FormatFixed(value, LdDecimals(format));
}

void CLineDeployment::MeasureAxisLabels(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_yTicks.empty())
        return;
    const QFontMetrics fm(font());
    // Ticks ascend and share one number of decimals, so no label between the two ends has more
    // characters than the longer of them.
    for (const double t : {m_yTicks.front(), m_yTicks.back()}) {
        const QRect r = fm.boundingRect(TickLabel(m_yFormat, t));
        width = std::max(width, r.width());
        height = std::max(height, fm.height());
    }
}

void CLineDeployment::Render()
{
    Draw();
    update();
}

void CLineDeployment::Draw()
{
    const QSize client = size();
    m_picture = QImage(client.isEmpty() ? QSize(1, 1) : client, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    ++m_renders;

    int labelW = 0;
    int labelH = 0;
    // The margins must be known before the plot size, and the ticks of the view depend on that
    // size, so the labels measured are those of the ticks computed earlier.
    MeasureAxisLabels(labelW, labelH);
    m_plotLeft = kLdMargin + labelW;
    m_plotTop = kLdMargin;
    m_plotRight = client.width() - kLdMargin;
    m_plotBottom = client.height() - kLdMargin - labelH;
    const int w = m_plotRight - m_plotLeft;
    const int h = m_plotBottom - m_plotTop;
    const bool hasData = m_dataMinX <= m_dataMaxX && m_dataMinY <= m_dataMaxY && m_dataMinX != kLdUnset;
    if (w > 0 && h > 0 && hasData) {
        // A smaller control lowers the largest zoom.
        if (m_zoom > MaxZoom())
            m_zoom = MaxZoom();
        // The limits follow the plot rectangle just laid out, so zoom and pan are brought into
        // range before the transform uses them.
        ClampPan();
        UpdateViewTransform(w, h);

        QPainter p(&m_picture);
        p.setFont(font());
        p.setClipRect(QRect(m_plotLeft, m_plotTop, w, h));
        const bool duplicate = IsDuplicatePreview();
        for (const AreaLayout& area : m_areas)
            DrawArea(p, area.rings, area.pieces, area.colour);
        if (!duplicate)
            DrawArea(p, previewRings, previewPieces, previewColour);
        // Tick labels lie outside the plot and would be cut off by the clip.
        p.setClipping(false);
        DrawAxes(p);
    }
    // Set even when nothing but white was drawn, so that later paints of the same size reuse the
    // picture.
    m_valid = true;
}

void CLineDeployment::DrawArea(QPainter& p, const std::vector<SurveyRing>& rings,
                               const std::vector<LineSegment2d>& pieces, std::uint32_t colour) const
{
    const double x0 = m_plotLeft - kLdClipSlack;
    const double y0 = m_plotTop - kLdClipSlack;
    const double x1 = m_plotRight + kLdClipSlack;
    const double y1 = m_plotBottom + kLdClipSlack;
    p.setPen(QPen(LdColor(colour), 1, Qt::SolidLine));
    for (const LineSegment2d& piece : pieces) {
        // The uncut ends are kept beside the cut ones: the arrow head belongs at the piece's real
        // end, not where the line leaves the plot.
        const QPointF s = WorldToPixel(piece.x1, piece.y1);
        const QPointF e = WorldToPixel(piece.x2, piece.y2);
        QPointF a = s;
        QPointF b = e;
        if (!LdClipSegment(a, b, x0, y0, x1, y1))
            continue;
        p.drawLine(a, b);
        if (e.x() >= x0 && e.x() <= x1 && e.y() >= y0 && e.y() <= y1)
            DrawArrowHead(p, s, e);
    }
    // A ring of fewer than three vertices outlines nothing: it is passed
    // over and the rest is drawn.
    p.setPen(QPen(QColor(45, 45, 255), 1, Qt::SolidLine));
    for (const SurveyRing& ring : rings) {
        const std::size_t n = ring.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Point2d& u = ring[i];
            // The modulo joins the last vertex to the first, so a ring need not repeat its first
            // vertex.
            const Point2d& v = ring[(i + 1) % n];
            QPointF a = WorldToPixel(u.x, u.y);
            QPointF b = WorldToPixel(v.x, v.y);
            if (LdClipSegment(a, b, x0, y0, x1, y1))
                p.drawLine(a, b);
        }
    }
}

void CLineDeployment::DrawArrowHead(QPainter& p, const QPointF& sIn, const QPointF& eIn) const
{
    // Whole pixels, as the lines are placed.
    const QPointF s(std::trunc(sIn.x()), std::trunc(sIn.y()));
    const QPointF e(std::trunc(eIn.x()), std::trunc(eIn.y()));
    // Ends on the same pixel give no direction to point in.
    if (s == e)
        return;
    // The arctangent covers half a turn and a vertical line would divide by zero, so the slope is
    // found here and the direction comes from back. From (0, 0) to (100, 0) the angle is 0 and
    // sign is -1, which puts the barbs at (92, -2) and (92, 2), behind the tip.
    const double angle = s.x() == e.x() ? 1.5707963267948966 : std::atan((e.y() - s.y()) / (e.x() - s.x()));
    const bool back = s.x() > e.x() || (s.x() == e.x() && s.y() > e.y());
    const double sign = back ? 1.0 : -1.0;
    const QPointF w1(std::trunc(e.x() + sign * kLdArrowLength * std::cos(angle + kLdArrowHalfAngle)),
                     std::trunc(e.y() + sign * kLdArrowLength * std::sin(angle + kLdArrowHalfAngle)));
    const QPointF w2(std::trunc(e.x() + sign * kLdArrowLength * std::cos(angle - kLdArrowHalfAngle)),
                     std::trunc(e.y() + sign * kLdArrowLength * std::sin(angle - kLdArrowHalfAngle)));
    p.save();
    p.setBrush(QColor(45, 45, 45));
    p.drawPolygon(QPolygonF({e, w1, w2}));
    p.restore();
}

void CLineDeployment::DrawAxes(QPainter& p) const
{
    if (m_xTicks.empty() || m_yTicks.empty())
        return;
    const QRect plot(m_plotLeft, m_plotTop, m_plotRight - m_plotLeft, m_plotBottom - m_plotTop);
    const QFontMetrics fm(font());
    p.setPen(QPen(Qt::black, 1));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawLine(m_plotLeft, m_plotBottom, m_plotRight, m_plotBottom);
    for (const double t : m_xTicks) {
        const double pxd = std::trunc(WorldToPixel(t, m_visMinY).x());
        // Tested before the conversion, because a double beyond the range of an int has no defined
        // result.
        if (!std::isfinite(pxd) || std::abs(pxd) > 1e6)
            continue;
        const int px = static_cast<int>(pxd);
        // The rectangle excludes its bottom row, so a y just inside it makes this a test of x
        // alone; the Y ticks do the same with x.
        if (!plot.contains(px, m_plotBottom - 1))
            continue;
        p.drawLine(px, m_plotBottom - 5, px, m_plotBottom);
        const QString label = TickLabel(m_xFormat, t);
        const int lw = fm.horizontalAdvance(label);
        p.drawText(QRect(px - lw / 2 - 1, m_plotBottom, lw + 2, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.drawLine(m_plotLeft, m_plotBottom, m_plotLeft, m_plotTop);
    const int lh = fm.height();
    for (const double t : m_yTicks) {
        const double pyd = std::trunc(WorldToPixel(m_visMinX, t).y());
        if (!std::isfinite(pyd) || std::abs(pyd) > 1e6)
            continue;
        const int py = static_cast<int>(pyd);
        if (!plot.contains(m_plotLeft + 1, py))
            continue;
        p.drawLine(m_plotLeft, py, m_plotLeft + 5, py);
        const QString label = TickLabel(m_yFormat, t);
        // The box spans the strip from the widget's left edge to the axis, so labels end at the
        // axis and are centred on their tick.
        p.drawText(QRect(0, py - lh / 2, m_plotLeft, lh), Qt::AlignRight | Qt::AlignTop, label);
    }
}

bool CLineDeployment::WheelAt(const QPoint& pos, int delta)
{
    const double old = m_zoom;
    const double next = delta > 0 ? std::min(old * kLdZoomStep, MaxZoom()) : std::max(old / kLdZoomStep, 1.0);
    // At either zoom limit the picture stays valid and no repaint is asked for.
    if (next == old)
        return false;
    const double w = m_plotRight - m_plotLeft;
    const double h = m_plotBottom - m_plotTop;
    const double ox = pos.x() - m_plotLeft;
    const double oy = pos.y() - m_plotTop;
    // The world point under the pointer stays where it is.
    const double panX = std::trunc((m_panX + ox) / old * next - ox);
    // The pointer's place in the zoomed picture is scaled to the new zoom and its place in the
    // plot taken off again. At zoom 1 and pan 0, a pointer 100 pixels in gives 100 · 1.2 - 100 =
    // 20. When zooming out, the limits below win over keeping the point in place.
    const double panY = std::trunc((m_panY + oy) / old * next - oy);
    m_zoom = next;
    m_panX = static_cast<int>(std::clamp(panX, 0.0, std::max(0.0, std::trunc(w * (next - 1.0)))));
    m_panY = static_cast<int>(std::clamp(panY, 0.0, std::max(0.0, std::trunc(h * (next - 1.0)))));
    m_valid = false;
    update();
    return true;
}

void CLineDeployment::RightPress(const QPoint& pos)
{
    setFocus();
    update();
    m_dragging = true;
    m_dragStart = pos;
    m_dragCurrent = pos;
}

// The view stays as it is during a drag; the repaint reuses the cached picture and moves the drag
// line.
void CLineDeployment::RightMove(const QPoint& pos)
{
    if (!m_dragging)
        return;
    m_dragCurrent = pos;
    update();
}

void CLineDeployment::RightRelease(const QPoint& pos)
{
    if (!m_dragging)
        return;
    // Dragging from x = 300 to 250 adds 50 to the pan, which moves the picture 50 pixels left. The
    // sum is held to ±2^30 so that it fits an int before ClampPan narrows it to the picture.
    const long long panX = static_cast<long long>(m_panX) + (m_dragStart.x() - pos.x());
    const long long panY = static_cast<long long>(m_panY) + (m_dragStart.y() - pos.y());
    m_dragging = false;
    m_panX = static_cast<int>(std::clamp(panX, -kLdMaxPan, kLdMaxPan));
    m_panY = static_cast<int>(std::clamp(panY, -kLdMaxPan, kLdMaxPan));
    ClampPan();
    m_valid = false;
    update();
}

void CLineDeployment::SetLocateMode(bool on, QLineEdit* xTarget, QLineEdit* yTarget)
{
    m_locate = on;
    // The targets are QPointers, which become null if an edit is destroyed while the mode is on;
    // WriteLocated tests them for that.
    m_locateX = on ? xTarget : nullptr;
    m_locateY = on ? yTarget : nullptr;
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(on);
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CLineDeployment::WriteLocated(const QPoint& pos)
{
    const QPointF world = PixelToWorld(pos.x(), pos.y());
    if (m_locateX)
        m_locateX->setText(zr::FormatTrimmed(world.x()));
    if (m_locateY)
        m_locateY->setText(zr::FormatTrimmed(world.y()));
}

void CLineDeployment::LocateMove(const QPoint& pos)
{
    if (m_locate)
        WriteLocated(pos);
}

void CLineDeployment::LocateClick(const QPoint& pos)
{
    if (!m_locate)
        return;
    // Written first, because ending the mode clears both targets.
    WriteLocated(pos);
    SetLocateMode(false);
}

void CLineDeployment::paintEvent(QPaintEvent*)
{
    // Draw is used rather than Render, since asking for an update inside a paint would cause
    // another paint each time.
    if (!m_valid || m_picture.size() != size())
        Draw();
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (m_dragging && m_dragCurrent != m_dragStart) {
        QPen pen(QColor(155, 155, 155), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawLine(m_dragStart, m_dragCurrent);
    }
}

void CLineDeployment::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size usually changes the aspect, so the extent is fitted again; the zoom is kept and
    // the pan converted to the new scale.
    RequestRefit();
    update();
}

void CLineDeployment::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        RightPress(pos);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_locate) {
        LocateClick(pos);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CLineDeployment::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging)
        RightMove(pos);
    if (m_locate)
        LocateMove(pos);
    QWidget::mouseMoveEvent(event);
}

void CLineDeployment::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_dragging) {
        RightRelease(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CLineDeployment::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel step has a vertical delta of 0, which WheelAt would take as
    // zooming out.
    if (delta != 0)
        WheelAt(event->position().toPoint(), delta);
    event->accept();
}
