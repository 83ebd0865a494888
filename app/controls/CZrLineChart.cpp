/*
 * Draws polylines and ticked axes into a cached pixmap and lets the mouse pan and zoom them.
 * ResetView, SetZoomAt and ScrollBy mark the picture invalid; the next paint then runs
 * RenderChart, which measures the labels, derives the view from data extent, scroll and zoom, and
 * draws series and axes. Scroll offsets are pixels of the zoomed picture, so they have a meaning
 * only together with the zoom and the base scales. ResetView must come after the data extent is
 * set, because it computes its ticks from that extent.
 */
#include "CZrLineChart.h"

#include "app/controls/ChartClip.h"

#include <QFontMetrics>
#include <QLine>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixel coordinates are kept far inside int range however far the data lie.
constexpr double kPixelLimit = 1.0e8;

int TruncPixel(double v)
{
    // The negated comparison also catches NaN, which ends at the lower limit; converting a NaN or
    // an out-of-range double to int is undefined behaviour.
    if (!(v > -kPixelLimit))
        return static_cast<int>(-kPixelLimit);
    if (!(v < kPixelLimit))
        return static_cast<int>(kPixelLimit);
    // Truncates toward zero: 9.9 becomes 9 and -0.5 becomes 0.
    return static_cast<int>(v);
}

// Collects the lines of a polyline in pixels. Reducing, the points that fall
// into one pixel column are joined by one vertical line from their lowest to
// their highest row: consecutive points of a column are joined by vertical
// segments of that column, whose union is exactly that line, so the picture
// equals the one of every segment.
class ColumnReducer {
public:
    ColumnReducer(QPainter& painter, bool reduce)
        : m_painter(painter)
        , m_reduce(reduce)
    {
        m_lines.reserve(kBatch);
    }

    void MoveTo(const QPoint& p)
    {
        // Closes the vertical run of the polyline before it, while its column and rows are still
        // stored; StartRun overwrites them.
        Flush();
        m_have = true;
        StartRun(p);
    }

    void LineTo(const QPoint& p)
    {
        if (!m_have) {
            MoveTo(p);
            return;
        }
        if (!m_reduce) {
            Emit(QLine(m_last, p));
            m_last = p;
            return;
        }
        // Points (7,3), (7,9) and (7,5) just widen the run to rows 3 to 9. m_last follows to
        // (7,5), because the join to the next column must leave from the last point, not from an
        // end of the run.
        if (p.x() == m_column) {
            m_minY = std::min(m_minY, p.y());
            m_maxY = std::max(m_maxY, p.y());
            ++m_runPoints;
            m_last = p;
            return;
        }
        // The run of the old column goes out first, then the join from its last point; the new run
        // can start only after both have used the old values.
        Flush();
        Emit(QLine(m_last, p));
        StartRun(p);
    }

    // Ends the run of the current column and draws what is collected.
    int64_t Finish()
    {
        Flush();
        m_have = false;
        Draw();
        return m_count;
    }

private:
    static constexpr size_t kBatch = 8192;

    void StartRun(const QPoint& p)
    {
        m_column = p.x();
        m_minY = m_maxY = p.y();
        m_runPoints = 1;
        m_last = p;
    }

    void Flush()
    {
        // A run of one point needs no line of its own, as the joins already touch it. Two points
        // in the same pixel count as a run of two and give a line from that pixel to itself.
        if (m_have && m_reduce && m_runPoints >= 2)
            Emit(QLine(m_column, m_minY, m_column, m_maxY));
        m_runPoints = 1;
    }

    void Emit(const QLine& line)
    {
        m_lines.push_back(line);
        ++m_count;
        // Drawing in batches keeps the buffer at 8192 lines at most, however long the series is.
        if (m_lines.size() >= kBatch)
            Draw();
    }

    void Draw()
    {
        if (!m_lines.empty())
            m_painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        m_lines.clear();
    }

    QPainter& m_painter;
    const bool m_reduce;
    std::vector<QLine> m_lines;
    // Counts the lines emitted over all batches; Draw empties the buffer but leaves this alone.
    int64_t m_count = 0;
    // False until the first MoveTo and again after Finish, so Flush has no run to emit then.
    bool m_have = false;
    int m_column = 0;
    int m_minY = 0;
    int m_maxY = 0;
    int m_runPoints = 0;
    QPoint m_last;
};

bool FiniteRange(double min, double max)
{
    // The difference is tested as well: -1e308 and 1e308 are both finite, but their distance
    // overflows to infinity. NaN and the empty extent, whose minimum lies above its maximum, fail
    // too.
    return std::isfinite(min) && std::isfinite(max) && min < max && std::isfinite(max - min);
}

} // namespace

// ---- LineParam ---------------------------------------------------------

void LineParam::AddPoint(double x, double y)
{
    // Points that cannot be drawn are stored as well, since DrawSeries breaks the line at them;
    // they just do not widen the extent.
    points.push_back({x, y});
    if (!CZrLineChart::IsDrawable(x, y))
        return;
    maxX = std::max(maxX, x);
    minX = std::min(minX, x);
    maxY = std::max(maxY, y);
    minY = std::min(minY, y);
}

void LineParam::UpdateExtent()
{
    // Starts from the empty extent, so a series without drawable points ends with HasExtent false
    // and is skipped by the callers.
    maxX = maxY = CZrLineChart::kEmptyMax;
    minX = minY = CZrLineChart::kEmptyMin;
    for (const ZrChartPoint& p : points) {
        if (!CZrLineChart::IsDrawable(p.x, p.y))
            continue;
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
        maxY = std::max(maxY, p.y);
        minY = std::min(minY, p.y);
    }
}

// ---- CZrLineChart ------------------------------------------------------

CZrLineChart::CZrLineChart(QWidget* parent)
    : QWidget(parent)
{
    m_labelFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    m_labelFont.setStyleHint(QFont::SansSerif);
    m_labelFont.setPixelSize(10);
    m_labelFont.setWeight(QFont::Normal);
    // Qt then does not erase the background before a paint; this relies on the picture, filled
    // with white first, covering the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CZrLineChart::~CZrLineChart() = default;

bool CZrLineChart::IsDrawable(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y) && x != kNullValue && y != kNullValue;
}

void CZrLineChart::ComputeAxisTicks(double& min, double& max, std::vector<double>& ticks, QString& format)
{
    if (min == kEmptyMin || max == kEmptyMax)
        return;
    if (!std::isfinite(min) || !std::isfinite(max) || min > max) {
        ticks.clear();
        return;
    }
    // min and max are references, so the widening reaches the caller: ResetView thereby turns a
    // flat data extent of 5 to 5 into 4.5 to 5.5, which FiniteRange accepts.
    if (max - min == 0.0) {
        min -= 0.5;
        max += 0.5;
    }
    const double range = max - min;
    // The range can still be zero here, because adding 0.5 to a value like 1e20 changes nothing. A
    // difference that overflowed to infinity ends here too.
    if (!(range > 0.0) || !std::isfinite(range)) {
        ticks.clear();
        return;
    }
    // The thresholds are the single-precision values of 0.001, 0.01, 0.1.
    int decimals = 0;
    if (range < static_cast<double>(0.001f))
        decimals = 4;
    else if (range < static_cast<double>(0.01f))
        decimals = 3;
    else if (range < static_cast<double>(0.1f))
        decimals = 2;
    else if (range < 1.0)
        decimals = 1;
    // The doubled percent sign yields a literal one, so three decimals give the string "%.3f".
    format = QString::asprintf("%%.%df", decimals);

    // ln(10) in single precision: an exact power of ten then falls just
    // below its logarithm, which picks the finer base.
    const double lg = std::log(range) / static_cast<double>(static_cast<float>(std::log(10.0)));
    // Starts a decade below the magnitude of the range, so that the factors reach fine steps as
    // well as coarse ones: a range of 7 has lg of about 0.845, e is -1 and base is 0.1.
    const double e = std::trunc(lg) - 1.0;
    const double base = e < 0 ? 1.0 / std::pow(10.0, -e) : std::pow(10.0, e);
    static const double kFactors[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   2.5,
                                      5,    10,   20,   25,  50,  100, 200, 250, 500};
    double step = 0.0;
    // The factors rise, so the first that fits gives the finest step with a count of at most ten.
    // For range 7 and base 0.1, factor 5 gives step 0.5 and a count of 15, factor 10 gives step 1
    // and a count of 8, so the step is 1.
    for (double f : kFactors) {
        if (std::trunc(range / (base * f)) + 1.0 <= 10.0) {
            step = base * f;
            break;
        }
    }
    if (step == 0.0)
        step = base * 500.0;
    if (!(step > 0.0) || !std::isfinite(step)) {
        ticks.clear();
        return;
    }
    // A range of 1 or more was given no decimals, yet its step can be a fraction: range 3 gets
    // step 0.5, and whole-number labels would repeat.
    if (decimals == 0 && step < 1.0)
        format = QStringLiteral("%.1f");

    // The first multiple of the step at or above min: min 0.7 with step 0.5 gives 1.0. Rounding
    // can put the product just below min; min itself then becomes the first tick.
    double first = std::ceil(min / step) * step;
    if (!(first >= min))
        first = min;
    ticks.clear();
    // Each tick is computed from the first one rather than from its neighbour, so rounding errors
    // do not add up along the axis. The bound of 30 ends the loop whatever the values are.
    for (int j = 0; j < 30; ++j) {
        // Adding 0.0 turns a tick of -0 into 0, so no "-0" label.
        const double v = first + j * step + 0.0;
        if (!(v <= max))
            break;
        // Where the step is lost against the value, one tick is all there is.
        if (!ticks.empty() && v == ticks.back())
            break;
        ticks.push_back(v);
    }
}

QString CZrLineChart::FormatTick(const QString& format, double value)
{
    // Formats come only from ComputeAxisTicks: "%.<digit>f".
    int decimals = 0;
    // The digit is read out of the string instead of passing it to a printf function: "%.2f" gives
    // 2. A string of another shape, such as the empty format before the first ticks, gives 0
    // decimals.
    if (format.size() == 4 && format.startsWith(QStringLiteral("%.")) && format.at(2).isDigit()
        && format.at(3) == QLatin1Char('f'))
        decimals = format.at(2).digitValue();
    // Beyond 1e15 fixed notation only adds digits that mean nothing and
    // would crowd the plot out; such labels take the exponent form.
    if (std::fabs(value) >= 1e15)
        return QString::number(value, 'g', 6);
    QString text = QString::number(value + 0.0, 'f', decimals);
    // A tiny negative value rounds to "-0.00": show it as zero.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
        text.remove(0, 1);
    return text;
}

void CZrLineChart::SetDataExtent(double minX, double maxX, double minY, double maxY)
{
    // Only stores the values: the picture stays valid and the base scales stay as they are until
    // ResetView or a similar step follows.
    m_dataMinX = minX;
    m_dataMaxX = maxX;
    m_dataMinY = minY;
    m_dataMaxY = maxY;
}

void CZrLineChart::SetDataExtentFromSeries()
{
    // If no series has an extent, the empty values go through unchanged, and UpdateViewRange then
    // shows nothing.
    double minX = kEmptyMin, maxX = kEmptyMax, minY = kEmptyMin, maxY = kEmptyMax;
    for (const LineParam& s : m_series) {
        if (!s.HasExtent())
            continue;
        minX = std::min(minX, s.minX);
        maxX = std::max(maxX, s.maxX);
        minY = std::min(minY, s.minY);
        maxY = std::max(maxY, s.maxY);
    }
    SetDataExtent(minX, maxX, minY, maxY);
}

void CZrLineChart::ResetView()
{
    // These ticks serve the first label measurement of the next render, and the calls may widen a
    // flat data extent in place.
    ComputeAxisTicks(m_dataMinX, m_dataMaxX, m_xTicks, m_xFormat);
    ComputeAxisTicks(m_dataMinY, m_dataMaxY, m_yTicks, m_yFormat);
    m_scrollX = 0.0;
    m_scrollY = 0.0;
    m_zoom = 1.0;
    m_rescalePending = true;
    InvalidatePicture();
}

void CZrLineChart::InvalidatePicture()
{
    // update() merely schedules a paint, so several changes in a row cost one render.
    m_pictureValid = false;
    update();
}

bool CZrLineChart::ZoomAt(const QPoint& clientPos, bool zoomIn)
{
    // At either limit the result equals the current zoom, which SetZoomAt answers with false.
    const double zoom = zoomIn ? std::min(m_zoom * kWheelStep, kMaxZoom) : std::max(m_zoom / kWheelStep, 1.0);
    return SetZoomAt(zoom, clientPos);
}

bool CZrLineChart::SetZoomAt(double zoom, const QPoint& anchor)
{
    // std::clamp cannot bring a NaN into range, so it is turned away first.
    if (!std::isfinite(zoom))
        return false;
    zoom = std::clamp(zoom, 1.0, kMaxZoom);
    if (zoom == m_zoom)
        return false;
    // The anchored data lies scroll + dx pixels into the zoomed picture. With scroll 0, dx 100 and
    // a zoom from 1 to 2, the new scroll is (0 + 100) / 1 * 2 - 100 = 100: the data now lies at
    // pixel 200 and still appears 100 pixels from the plot edge.
    const double dx = anchor.x() - m_plotLeft;
    const double dy = anchor.y() - m_plotTop;
    // Not rounded to whole pixels: rounding at every wheel step would let
    // the point under the cursor drift by a pixel per step.
    m_scrollX = (m_scrollX + dx) / m_zoom * zoom - dx;
    m_scrollY = (m_scrollY + dy) / m_zoom * zoom - dy;
    // Must be set before ClampScroll, whose limits depend on the new zoom, and after both offsets,
    // which need the old one.
    m_zoom = zoom;
    ClampScroll();
    InvalidatePicture();
    return true;
}

void CZrLineChart::ScrollBy(double dx, double dy)
{
    // Larger offsets show data further right and further down, which means larger x but smaller y.
    m_scrollX += dx;
    m_scrollY += dy;
    ClampScroll();
    InvalidatePicture();
}

void CZrLineChart::ClampScroll()
{
    // The zoomed picture is zoom times as wide as the plot, and one plot width of it is visible:
    // 300 pixels at zoom 3 leave 600 to scroll. At zoom 1 the limit is 0, so panning has no
    // effect. The inner maximum keeps the limit from going negative, which std::clamp requires.
    const double maxX = std::max(0, PlotWidth()) * (m_zoom - 1.0);
    const double maxY = std::max(0, PlotHeight()) * (m_zoom - 1.0);
    m_scrollX = std::isfinite(m_scrollX) ? std::clamp(m_scrollX, 0.0, maxX) : 0.0;
    m_scrollY = std::isfinite(m_scrollY) ? std::clamp(m_scrollY, 0.0, maxY) : 0.0;
}

QPoint CZrLineChart::DataToPixel(double x, double y) const
{
    // Pixel rows grow downward while y grows upward, hence the subtraction from the plot's bottom.
    return QPoint(TruncPixel((x - m_viewMinX) * m_viewScaleX + m_plotLeft),
                  TruncPixel(m_plotBottom - (y - m_viewMinY) * m_viewScaleY));
}

void CZrLineChart::PixelToData(const QPointF& p, double& x, double& y) const
{
    // The result has a meaning only while ViewUsable holds; without a view the scales are -1 and
    // the view range is the empty extent.
    x = (p.x() - m_plotLeft) / m_viewScaleX + m_viewMinX;
    y = (m_plotBottom - p.y()) / m_viewScaleY + m_viewMinY;
}

bool CZrLineChart::ViewUsable() const
{
    return PlotWidth() > 0 && PlotHeight() > 0 && FiniteRange(m_dataMinX, m_dataMaxX)
           && FiniteRange(m_dataMinY, m_dataMaxY) && FiniteRange(m_viewMinX, m_viewMaxX)
           && FiniteRange(m_viewMinY, m_viewMaxY) && std::isfinite(m_viewScaleX) && m_viewScaleX > 0
           && std::isfinite(m_viewScaleY) && m_viewScaleY > 0;
}

void CZrLineChart::UpdateViewRange()
{
    const int w = PlotWidth();
    const int h = PlotHeight();
    // Without a usable data extent or plot there is nothing to show.
    if (w <= 0 || h <= 0 || !FiniteRange(m_dataMinX, m_dataMaxX) || !FiniteRange(m_dataMinY, m_dataMaxY)) {
        // The empty range and the negative scales make ViewUsable false, which stops the drawing
        // of series and ticks.
        m_viewMinX = m_viewMinY = kEmptyMin;
        m_viewMaxX = m_viewMaxY = kEmptyMax;
        m_viewScaleX = m_viewScaleY = -1.0;
        return;
    }
    if (m_rescalePending) {
        // Pixels per data unit at zoom 1: a plot of 500 pixels over a data width of 50 gives 10. A
        // scroll of 100 at zoom 2 is then 5 units; if the plot grows to 600 pixels, the new scale
        // is 12 and the scroll becomes 2 * 12 * 5 = 120.
        const double nx = w / (m_dataMaxX - m_dataMinX);
        const double ny = h / (m_dataMaxY - m_dataMinY);
        // The offsets keep the same place of the data under the new scale.
        if (m_baseScaleX > 0)
            m_scrollX = m_zoom * nx * (m_scrollX / (m_zoom * m_baseScaleX));
        if (m_baseScaleY > 0)
            m_scrollY = m_zoom * ny * (m_scrollY / (m_zoom * m_baseScaleY));
        // Stored after the conversion above, which still needs the old scales. They are negative
        // before the first layout, when there is no old place to keep.
        m_baseScaleX = nx;
        m_baseScaleY = ny;
        m_rescalePending = false;
        ClampScroll();
    }
    const double sx = m_zoom * m_baseScaleX;
    const double sy = m_zoom * m_baseScaleY;
    // Dividing by the zoomed scale turns pixels into data units: at 10 pixels per unit and zoom 2,
    // a scroll of 100 starts the view 5 units into the data, and 500 pixels show 25 units.
    m_viewMinX = m_scrollX / sx + m_dataMinX;
    m_viewMaxX = (m_scrollX + w) / sx + m_dataMinX;
    // The vertical scroll counts from the top, so y is measured down from the data maximum.
    m_viewMinY = m_dataMaxY - (h + m_scrollY) / sy;
    m_viewMaxY = m_dataMaxY - m_scrollY / sy;
    // These calls may widen a view so narrow that both ends rounded to one value. The view scales
    // are therefore taken from the range afterwards, not from sx and sy.
    ComputeAxisTicks(m_viewMinX, m_viewMaxX, m_xTicks, m_xFormat);
    ComputeAxisTicks(m_viewMinY, m_viewMaxY, m_yTicks, m_yFormat);
    m_viewScaleX = w / (m_viewMaxX - m_viewMinX);
    m_viewScaleY = h / (m_viewMaxY - m_viewMinY);
}

void CZrLineChart::MeasureAxisLabels(int& width, int& height, const QFontMetrics& metrics) const
{
    // Leaves both outputs untouched, so the caller has to set them to 0 beforehand.
    if (m_yTicks.empty())
        return;
    // The ticks are in rising order, so the value of largest magnitude is the first or the last;
    // measuring these two avoids formatting the rest.
    const QString a = FormatTick(m_yFormat, m_yTicks.front());
    const QString b = FormatTick(m_yFormat, m_yTicks.back());
    width = std::max(metrics.horizontalAdvance(a), metrics.horizontalAdvance(b));
    height = metrics.height();
}

void CZrLineChart::DrawAxes(QPainter& painter)
{
    // An extent the owner never set shows nothing at all.
    if (m_dataMinX == kEmptyMin || m_dataMaxX == kEmptyMax || m_dataMinY == kEmptyMin || m_dataMaxY == kEmptyMax)
        return;
    if (PlotWidth() <= 0 || PlotHeight() <= 0)
        return;
    painter.save();
    painter.setFont(m_labelFont);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(m_plotLeft, m_plotBottom, m_plotRight, m_plotBottom);
    painter.drawLine(m_plotLeft, m_plotBottom, m_plotLeft, m_plotTop);
    // An extent that is set but unusable, for example an inverted one, still gets the two bare
    // axis lines drawn above.
    if (!m_xTicks.empty() && !m_yTicks.empty() && ViewUsable()) {
        const QFontMetrics fm(m_labelFont);
        const int cy = fm.height();
        for (double t : m_xTicks) {
            const int x = DataToPixel(t, m_viewMinY).x();
            // The right edge is exclusive, so a tick that falls exactly on it gets neither mark
            // nor label.
            if (x < m_plotLeft || x >= m_plotRight)
                continue;
            painter.drawLine(x, m_plotBottom - 5, x, m_plotBottom);
            const QString text = FormatTick(m_xFormat, t);
            const int tw = fm.horizontalAdvance(text);
            painter.drawText(QRect(x - tw / 2 - 1, m_plotBottom, tw + 2, cy), Qt::AlignHCenter | Qt::AlignTop, text);
        }
        for (double t : m_yTicks) {
            const int y = DataToPixel(m_viewMinX, t).y();
            if (y < m_plotTop || y >= m_plotBottom)
                continue;
            painter.drawLine(m_plotLeft, y, m_plotLeft + 5, y);
            const QString text = FormatTick(m_yFormat, t);
            const int tw = fm.horizontalAdvance(text);
            // The box ends at the axis and is centred on the tick's row; the room to its left was
            // reserved by the label measurement in RenderChart.
            painter.drawText(QRect(m_plotLeft - tw - 1, y - cy / 2, tw + 1, cy), Qt::AlignRight | Qt::AlignTop, text);
        }
    }
    painter.restore();
}

int64_t CZrLineChart::DrawSeries(QPainter& painter, const LineParam& series, double viewMinX, double viewMaxX,
                                 double viewMinY, double viewMaxY, double scaleX, double scaleY, int plotLeft,
                                 int plotBottom, bool reduce)
{
    const std::vector<ZrChartPoint>& pts = series.points;
    if (pts.size() < 2 || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) || !std::isfinite(scaleY))
        return 0;
    // Segments are cut a little outside the view, so that their ends lie
    // beyond the plot's clip and never show.
    const double mx = 4.0 / scaleX;
    const double my = 4.0 / scaleY;
    const double cx0 = viewMinX - mx, cx1 = viewMaxX + mx;
    const double cy0 = viewMinY - my, cy1 = viewMaxY + my;
    // The same mapping as DataToPixel, but on the view passed in, as a static method has no
    // members to read.
    auto toPixel = [&](double x, double y) {
        return QPoint(TruncPixel((x - viewMinX) * scaleX + plotLeft), TruncPixel(plotBottom - (y - viewMinY) * scaleY));
    };
    ColumnReducer lines(painter, reduce);
    // True while the last segment ended uncut on its own end point, so that the next one can
    // continue from there.
    bool penDown = false;
    for (size_t i = 1; i < pts.size(); ++i) {
        const ZrChartPoint& a = pts[i - 1];
        const ZrChartPoint& b = pts[i];
        if (!IsDrawable(a.x, a.y) || !IsDrawable(b.x, b.y)) {
            penDown = false;
            continue;
        }
        double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        bool startMoved = false, endMoved = false;
        if (!ClipSegmentToRect(x1, y1, x2, y2, cx0, cy0, cx1, cy1, startMoved, endMoved)) {
            penDown = false;
            continue;
        }
        // A start that was cut no longer matches the place where the pen stands, so a new polyline
        // has to begin at the cut.
        if (!penDown || startMoved)
            lines.MoveTo(toPixel(x1, y1));
        lines.LineTo(toPixel(x2, y2));
        // A segment cut at its end has left the rectangle. A line that runs out and comes back in
        // thus becomes two polylines, with no false join along the edge.
        penDown = !endMoved;
    }
    // Also draws the last, partly filled batch, which would otherwise be lost.
    return lines.Finish();
}

void CZrLineChart::RenderChart()
{
    if (m_rendering)
        return;
    m_rendering = true;
    const QSize client = size();
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels: 400 client pixels at a ratio of 1.5 need 600. At least
    // 1 is used because a null pixmap would make paintEvent render on every paint.
    const QSize device(std::max(1, qRound(client.width() * dpr)), std::max(1, qRound(client.height() * dpr)));
    if (m_picture.size() != device)
        m_picture = QPixmap(device);
    // With the ratio set, all painting below can use client coordinates.
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(Qt::white);

    m_plotLeft = 10;
    m_plotTop = 10;
    m_plotRight = client.width() - 10;
    m_plotBottom = client.height() - 10;
    int labelWidth = 0, labelHeight = 0;
    const QFontMetrics labelMetrics(m_labelFont);
    MeasureAxisLabels(labelWidth, labelHeight, labelMetrics);
    m_plotLeft += labelWidth;
    m_plotBottom -= labelHeight;
    UpdateViewRange();
    // The labels were measured on the ticks of the last picture; when the
    // new ticks need another room (the first picture, a zoom that adds
    // decimals), lay the plot out once more so no label is cut.
    int newWidth = 0, newHeight = 0;
    MeasureAxisLabels(newWidth, newHeight, labelMetrics);
    if (newWidth != labelWidth || newHeight != labelHeight) {
        m_plotLeft = 10 + newWidth;
        m_plotBottom = client.height() - 10 - newHeight;
        // The plot size has changed, so the base scales from the first pass no longer fit it.
        m_rescalePending = true;
        UpdateViewRange();
    }

    QPainter painter(&m_picture);
    if (ViewUsable()) {
        painter.setClipRect(QRect(m_plotLeft, m_plotTop, PlotWidth(), PlotHeight()));
        painter.setPen(QPen(QColor(45, 45, 45), 1, Qt::SolidLine, Qt::SquareCap));
        for (const LineParam& s : m_series) {
            if (!s.HasExtent())
                continue;
            // Skips a series whose extent lies wholly outside the view before any of its points is
            // visited; an extent that just touches the edge still counts as visible.
            if (m_viewMinX > s.maxX || s.minX > m_viewMaxX || m_viewMinY > s.maxY || s.minY > m_viewMaxY)
                continue;
            DrawSeries(painter, s, m_viewMinX, m_viewMaxX, m_viewMinY, m_viewMaxY, m_viewScaleX, m_viewScaleY,
                       m_plotLeft, m_plotBottom);
        }
        // The axis labels lie outside the plot rectangle and would be clipped away.
        painter.setClipping(false);
    }
    DrawAxes(painter);
    painter.end();
    m_pictureValid = true;
    // resizeEvent compares against this size to tell a real change from a repeated event.
    m_renderedSize = client;
    ++m_renderCount;
    m_rendering = false;
}

void CZrLineChart::paintEvent(QPaintEvent*)
{
    if (!m_pictureValid || m_picture.isNull())
        RenderChart();
    // The overlay goes onto the widget and not into m_picture, so it vanishes with the next copy.
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    DrawOverlay(painter);
}

void CZrLineChart::DrawOverlay(QPainter& painter)
{
    if (!m_rightDrag)
        return;
    painter.save();
    painter.setPen(QPen(QColor(155, 155, 155), 1, Qt::DotLine));
    painter.drawLine(m_dragCurrent, m_dragStart);
    painter.restore();
}

void CZrLineChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt repeats resize events of hidden widgets (each grab sends one); only
    // a new size needs a new scale.
    if (event->size() == m_renderedSize)
        return;
    // Zoom is kept, and UpdateViewRange converts the scroll offsets to the new scale.
    m_rescalePending = true;
    InvalidatePicture();
}

void CZrLineChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_rightDrag = true;
    m_dragStart = m_dragCurrent = event->position().toPoint();
    update();
}

void CZrLineChart::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_rightDrag) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_dragCurrent = event->position().toPoint();
    // Repaints without invalidating the picture, since just the overlay line has moved.
    update();
}

void CZrLineChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton || !m_rightDrag) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    m_dragCurrent = p;
    // Cleared before scrolling, so the next paint shows the moved data without the drag line.
    m_rightDrag = false;
    // Panning happens on release. A drag from x 200 to 150 adds 50 to the scroll, so the data
    // moves left with the cursor.
    ScrollBy(m_dragStart.x() - p.x(), m_dragStart.y() - p.y());
}

void CZrLineChart::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One event is one zoom step, whatever the size of its delta.
    ZoomAt(event->position().toPoint(), delta > 0);
    event->accept();
}

void CZrLineChart::contextMenuEvent(QContextMenuEvent* event)
{
    // Taken here, so that no parent shows a menu of its own as well.
    event->accept();
}
