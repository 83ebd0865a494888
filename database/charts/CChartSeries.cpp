#include "CChartSeries.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// Device points beyond the plot by more than this end a line piece, so that
// the painter never gets coordinates far off the picture.
constexpr double kChartGuard = 4000.0;
// A piece longer than this is handed to the painter in parts (each starting
// where the last ended), which bounds the buffer whatever the data.
constexpr std::size_t kChartChunk = 65536;

} // namespace

void CChartSeries::SetName(const QString& name, const QString& legendGroup)
{
    m_name = name;
    m_group = legendGroup;
}

void CChartSeries::SetColour(const QColor& colour)
{
    m_colour = colour;
    if (m_xAxis)
        m_xAxis->SetColour(colour);
    if (m_yAxis)
        m_yAxis->SetColour(colour);
}

void CChartSeries::SetPoints(std::vector<CChartData> points)
{
    m_points = std::move(points);
}

void CChartSeries::ClearPoints()
{
    m_points.clear();
    m_logPoints.clear();
}

CChartData CChartSeries::GetPoint(std::size_t index) const
{
    if (index >= m_points.size())
        return {};
    return m_points[index];
}

double CChartSeries::XToPixel(double x) const
{
    if (!m_xAxis || ChartIsMissing(x))
        return -1.0;
    return (x - m_xAxis->VisibleMinimum()) * m_xAxis->VisibleScale() + m_xAxis->Strip().x();
}

double CChartSeries::YToPixel(double y) const
{
    if (!m_yAxis || ChartIsMissing(y))
        return -1.0;
    const QRect& s = m_yAxis->Strip();
    return (s.y() + s.height()) - (y - m_yAxis->VisibleMinimum()) * m_yAxis->VisibleScale();
}

QPointF CChartSeries::PointToPixel(std::size_t index) const
{
    if (index >= m_points.size())
        return {-1.0, -1.0};
    const CChartData& p = m_points[index];
    const double y = m_log && !ChartIsMissing(p.y) ? LogOfBase(p.y, m_logBase) : p.y;
    return {XToPixel(p.x), YToPixel(y)};
}

void CChartSeries::GetXRange(std::size_t first, std::size_t last, double& minimum,
                             double& maximum) const
{
    minimum = kChartUnsetMin;
    maximum = kChartUnsetMax;
    if (m_points.empty())
        return;
    last = std::min(last, m_points.size() - 1);
    for (std::size_t i = first; i <= last; ++i) {
        const double x = m_points[i].x;
        if (ChartIsMissing(x))
            continue;
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
    }
}

void CChartSeries::UpdateYRange(bool reset)
{
    if (!m_yAxis)
        return;
    m_logPoints.clear();
    if (m_log) {
        m_logPoints.reserve(m_points.size());
        for (const CChartData& p : m_points) {
            if (ChartIsMissing(p.y))
                m_logPoints.push_back(p);
            else if (p.y > 0.0)
                m_logPoints.push_back({p.x, LogOfBase(p.y, m_logBase)});
        }
    }
    const std::vector<CChartData>& source = m_log ? m_logPoints : m_points;
    double lo = kChartUnsetMin;
    double hi = kChartUnsetMax;
    for (const CChartData& p : source) {
        if (ChartIsMissing(p.y))
            continue;
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    if (!reset) {
        lo = std::min(lo, m_yAxis->Minimum());
        hi = std::max(hi, m_yAxis->Maximum());
    }
    m_yAxis->SetRange(lo, hi, CChartAxis::Vertical);
}

void CChartSeries::Draw(QPainter& painter, bool everySegment) const
{
    if (!PrepareLine(everySegment, PixelsPerUnit(painter)))
        return;
    DrawPrepared(painter);
}

bool CChartSeries::CanDraw() const
{
    return m_xAxis && m_yAxis && m_yAxis->Strip().height() > 0 && m_xAxis->Strip().width() > 0;
}

void CChartSeries::DrawPrepared(QPainter& painter) const
{
    if (!CanDraw())
        return;
    const std::vector<CChartData>& source = m_log ? m_logPoints : m_points;
    painter.save();
    // Integer device positions are pixel centres, as the axes count them.
    painter.translate(0.5, 0.5);

    QPen pen(QColor(m_colour.rgb()), std::max(0, m_width), ChartPenStyle(m_dashStyle));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    std::size_t begin = 0;
    for (std::size_t end : m_line.pieceEnds) {
        // A piece of one point draws nothing; a long one goes over in parts,
        // each starting where the last ended.
        while (end - begin >= 2) {
            const std::size_t part = std::min(end - begin, kChartChunk);
            painter.drawPolyline(m_line.points.data() + begin, static_cast<int>(part));
            begin += part - 1;
            if (part < kChartChunk)
                break;
        }
        begin = end;
    }
    if (m_showSymbols == 1)
        DrawSymbols(painter, source);
    painter.restore();
}

double CChartSeries::PixelsPerUnit(const QPainter& painter)
{
    // The painter's horizontal scale: 2 on a double-density screen or image.
    const double k = std::fabs(painter.deviceTransform().m11());
    return std::isfinite(k) ? std::clamp(k, 0.25, 16.0) : 1.0;
}

bool CChartSeries::PrepareLine(bool everySegment, double pixelsPerUnit) const
{
    CChartPolyline& line = m_line;
    line.points.clear();
    line.pieceEnds.clear();
    if (!CanDraw())
        return false;
    const std::vector<CChartData>& source = m_log ? m_logPoints : m_points;

    const CChartAxis& xa = *m_xAxis;
    const CChartAxis& ya = *m_yAxis;
    const double xMin = xa.VisibleMinimum(), xScale = xa.VisibleScale();
    const double xLeft = xa.Strip().x();
    const double yMin = ya.VisibleMinimum(), yScale = ya.VisibleScale();
    const double yBottom = ya.Strip().y() + ya.Strip().height();
    const double loX = xLeft - kChartGuard, hiX = xLeft + xa.Strip().width() + kChartGuard;
    const double loY = ya.Strip().y() - kChartGuard, hiY = yBottom + kChartGuard;
    const bool breakAtNull = m_breakAtNull == 1;
    const double k = std::isfinite(pixelsPerUnit) ? std::clamp(pixelsPerUnit, 0.25, 16.0) : 1.0;

    std::vector<QPointF>& out = line.points;
    // Never more than the source holds; a reduced curve far less.
    out.reserve(std::min<std::size_t>(source.size(), 4 * (xa.Strip().width() + 2 * kChartGuard) + 64));

    // The open column: its first point is already out; the lowest and
    // highest (device y) and the last follow when the column closes.
    bool open = false;
    double lowX = 0, lowY = 0, highX = 0, highY = 0, lastX = 0, lastY = 0;
    std::size_t lowAt = 0, highAt = 0, count = 0;

    auto closeColumn = [&] {
        if (!open)
            return;
        open = false;
        const bool lowFirst = lowAt <= highAt;
        const std::size_t a = lowFirst ? lowAt : highAt, b = lowFirst ? highAt : lowAt;
        if (a > 0)
            out.emplace_back(lowFirst ? lowX : highX, lowFirst ? lowY : highY);
        if (b > a)
            out.emplace_back(lowFirst ? highX : lowX, lowFirst ? highY : lowY);
        if (count > b)
            out.emplace_back(lastX, lastY);
    };
    auto endPiece = [&] {
        closeColumn();
        const std::size_t start = line.pieceEnds.empty() ? 0 : line.pieceEnds.back();
        if (out.size() - start >= 2)
            line.pieceEnds.push_back(out.size());
        else
            out.resize(start); // a lone point draws no line
    };

    const CChartData* const data = source.data();
    const std::size_t n = source.size();
    double columnLo = 0.0, columnHi = 0.0; // device x range of the open column
    std::size_t i = 0;
    while (i < n) {
        const double x = data[i].x, y = data[i].y;
        ++i;
        const double px = (x - xMin) * xScale + xLeft;
        const double py = yBottom - (y - yMin) * yScale;
        // NaN and infinities fail the range test; only the null value needs its own.
        if ((x == kChartNull) | (y == kChartNull) |
            !((px >= loX) & (px < hiX) & (py >= loY) & (py < hiY))) {
            if (!(ChartIsMissing(x) || ChartIsMissing(y)) || breakAtNull)
                endPiece();
            continue;
        }
        if (everySegment) {
            out.emplace_back(px, py);
            continue;
        }
        if (!(open && px >= columnLo && px < columnHi)) {
            closeColumn();
            out.emplace_back(px, py);
            open = true;
            // Pixel column c holds x in [c - 0.5, c + 0.5) at one pixel per
            // unit (integer positions are pixel centres), in [c/k - 0.5,
            // (c + 1)/k - 0.5) at k pixels per unit.
            const double c = std::floor((px + 0.5) * k);
            columnLo = c / k - 0.5;
            columnHi = (c + 1.0) / k - 0.5;
            lowX = highX = lastX = px;
            lowY = highY = lastY = py;
            lowAt = highAt = count = 0;
        } else {
            ++count;
            if (py < lowY) {
                lowX = px, lowY = py, lowAt = count;
            }
            if (py > highY) {
                highX = px, highY = py, highAt = count;
            }
            lastX = px;
            lastY = py;
        }
        // The rest of this column's run, in registers: this loop is where a
        // long curve spends its time. Anything else goes back to the loop above.
        double lx = lowX, ly = lowY, hx = highX, hy = highY, tx = lastX, ty = lastY;
        std::size_t la = lowAt, ha = highAt, m = count;
        while (i < n) {
            const double x2 = data[i].x, y2 = data[i].y;
            const double qx = (x2 - xMin) * xScale + xLeft;
            const double qy = yBottom - (y2 - yMin) * yScale;
            if (!((qx >= columnLo) & (qx < columnHi) & (qy >= loY) & (qy < hiY)) |
                (x2 == kChartNull) | (y2 == kChartNull))
                break;
            ++i;
            ++m;
            // Branch-free: on noisy data these comparisons are coin tosses.
            const bool lower = qy < ly;
            lx = lower ? qx : lx;
            ly = lower ? qy : ly;
            la = lower ? m : la;
            const bool higher = qy > hy;
            hx = higher ? qx : hx;
            hy = higher ? qy : hy;
            ha = higher ? m : ha;
            tx = qx;
            ty = qy;
        }
        lowX = lx, lowY = ly, highX = hx, highY = hy, lastX = tx, lastY = ty;
        lowAt = la, highAt = ha, count = m;
    }
    endPiece();
    return true;
}

void CChartSeries::DrawSymbols(QPainter& painter, const std::vector<CChartData>& source) const
{
    if (m_symbol < Circle || m_symbol > Diamond)
        return;
    const double s = std::clamp(m_symbolHalfSize, 0, 1000);
    const QRect xs = m_xAxis->Strip();
    const QRect ys = m_yAxis->Strip();
    const double loX = xs.x() - 10.0, hiX = xs.x() + xs.width() + 10.0;
    const double loY = ys.y() - 10.0, hiY = ys.y() + ys.height() + 10.0;
    const QColor colour = m_colour.rgb();
    painter.setPen(QPen(colour, 1));

    // Points on the same spot draw the same symbol: one is enough.
    QPointF previous(-1e300, -1e300);
    for (const CChartData& d : source) {
        if (ChartIsMissing(d.x) || ChartIsMissing(d.y))
            continue;
        const double px = XToPixel(d.x);
        const double py = YToPixel(d.y);
        if (!(px >= loX && px < hiX && py >= loY && py < hiY))
            continue;
        if (std::fabs(px - previous.x()) < 0.125 && std::fabs(py - previous.y()) < 0.125)
            continue;
        previous = QPointF(px, py);
        const QRectF square(std::trunc(px - s), std::trunc(py - s), 2 * s, 2 * s);
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0.0, colour);
        gradient.setColorAt(1.0, Qt::white);
        const QBrush brush(gradient);
        switch (m_symbol) {
        case Circle:
        case Square:
            // Outlined, then filled: the fill covers the inner half of the outline.
            painter.setBrush(Qt::NoBrush);
            m_symbol == Circle ? painter.drawEllipse(square) : painter.drawRect(square);
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            m_symbol == Circle ? painter.drawEllipse(square) : painter.drawRect(square);
            painter.setPen(QPen(colour, 1));
            break;
        case Triangle: {
            QPolygonF tri;
            for (float deg : {-90.0f, 30.0f, 150.0f}) {
                const float rad = deg * 3.14159265f / 180.0f;
                tri << QPointF(static_cast<float>(px) + static_cast<float>(s) * std::cos(rad),
                               static_cast<float>(py) + static_cast<float>(s) * std::sin(rad));
            }
            painter.setBrush(brush);
            painter.drawPolygon(tri);
            break;
        }
        case Diamond: {
            const QPointF pts[4] = {{px, py - s}, {px + s, py}, {px, py + s}, {px - s, py}};
            painter.setBrush(brush);
            painter.drawPolygon(pts, 4);
            break;
        }
        default:
            break;
        }
    }
    painter.setBrush(Qt::NoBrush);
}
