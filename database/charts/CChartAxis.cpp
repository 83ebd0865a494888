/*
 * Turns a range of values into a chart axis laid out in a pixel strip: it picks round tick values,
 * maps between values and pixels, and paints the line, labels, bands and grid. SetRange stores the
 * full range and SetRect the strip, which together give the unzoomed scale; ApplyZoom derives the
 * visible range and scale from those. Both SetRange and ApplyZoom refill the ticks through
 * ComputeTicks, and the drawing methods only read that state. SetRect leaves the visible scale
 * alone, so SetRange or ApplyZoom has to run after it before anything is drawn.
 */
#include "CChartAxis.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Ends beyond this are pulled in, so that max - min and every product of the
// axis stay finite.
constexpr double kChartFarthestEnd = 1e300;

// 10^e in single precision by repeated squaring; 1/10^|e| for e < 0. The
// steps of the tick rule are taken from it, so labels such as 0.1 carry the
// single-precision value the rule is known by.
float PowTenSingle(int e)
{
    // For e = -3, n is 3 (binary 11): result becomes 10, then 10 * 100 = 1000, and 1 / 1000 is
    // returned. Large exponents overflow to infinity, or to 0 after the division; ComputeTicks
    // tests for both.
    unsigned n = static_cast<unsigned>(e < 0 ? -e : e);
    float result = 1.0f;
    float square = 10.0f;
    while (n != 0) {
        if (n & 1u)
            result *= square;
        square *= square;
        n >>= 1;
    }
    return e < 0 ? 1.0f / result : result;
}

// One past the last pixel, unlike QRect::right() and bottom(), which are one less.
int ChartStripRight(const QRect& r) { return r.x() + r.width(); }
int ChartStripBottom(const QRect& r) { return r.y() + r.height(); }

} // namespace

double LogOfBase(double value, double base)
{
    // ln(1) is 0 and would be a zero divisor, so base 1 means no logarithm at all.
    if (base == 1.0)
        return value;
    const double lnBase = std::log(base);
    if (value > 0.0)
        return std::log(value) / lnBase;
    // Negative values are mirrored: -1000 in base 10 gives -3. Zero has no logarithm and gives 0.
    if (value < 0.0)
        return -std::log(-value) / lnBase;
    return 0.0;
}

int ChartToDevice(double v)
{
    // Converting a double outside int's range is undefined, so positions stop at 1e9 either way.
    // The negated comparison also catches NaN, which becomes -1e9.
    constexpr double kFar = 1e9;
    if (!(v > -kFar))
        return static_cast<int>(-kFar);
    if (v > kFar)
        return static_cast<int>(kFar);
    return static_cast<int>(v);
}

QFont ChartFont(const QString& face, int cellHeight)
{
    QFont font(face);
    // The letters of a cell of height h are about h * 2048 / 2288 pixels high
    // in the metric-compatible sans faces (ascent 1854 + descent 434 units).
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight * 2048.0 / 2288.0))));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

Qt::PenStyle ChartPenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

CChartAxis::CChartAxis()
    : m_font(ChartFont(QStringLiteral("Arial"), 10))
{
}

// Normalises the two ends in place (ordered, finite, never equal) and fills in at most 10 ticks.
// When an end is unset or not finite it returns early, and ticks and decimals keep their former
// contents. Example: 3 to 47 has range 44, so e = 0 and base = 1; factor 5 is the first to fit
// (trunc(8.8) + 1 = 9), and the ticks are 5, 10, ... 45.
void CChartAxis::ComputeTicks(double& minimum, double& maximum, std::vector<double>& ticks,
                              int& decimals)
{
    if (minimum == kChartUnsetMin || maximum == kChartUnsetMax)
        return;
    // NaN or infinite ends have no ticks; leave them for the caller to reject.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    minimum = std::clamp(minimum, -kChartFarthestEnd, kChartFarthestEnd);
    maximum = std::clamp(maximum, -kChartFarthestEnd, kChartFarthestEnd);
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // Callers divide by max - min, so equal ends are spread: 5 and 5 become 4.5 and 5.5.
    if (maximum - minimum == 0.0) {
        minimum -= 0.5;
        maximum += 0.5;
        // Far from zero 0.5 is lost to rounding; widen by a relative amount.
        if (maximum - minimum == 0.0) {
            const double d = std::fabs(minimum) * 1e-12;
            minimum -= d;
            maximum += d;
        }
    }
    const double range = maximum - minimum;

    // Thresholds and ln(10) are the single-precision values the rule uses.
    if (range < static_cast<double>(0.01f))
        decimals = 3;
    else if (range < static_cast<double>(0.1f))
        decimals = 2;
    else if (range < 1.0)
        decimals = 1;
    else
        decimals = 0;

    const double ln10 = static_cast<double>(static_cast<float>(std::log(10.0)));
    double e = std::trunc(std::log(range) / ln10) - 1.0;
    // Keeps the conversion to int below within bounds.
    e = std::clamp(e, -330.0, 310.0);
    double base = static_cast<double>(PowTenSingle(static_cast<int>(e)));
    if (!std::isfinite(base) || base == 0.0)
        base = std::pow(10.0, e); // beyond single precision's range

    static constexpr double kFactors[] = {0.00001, 0.0001, 0.001, 0.01, 0.1, 0.2, 0.5,
                                          1,       2,      2.5,   5,    10,  20,  25,
                                          50,      100,    200,   250,  500};
    double step = 0.0;
    // The factors ascend, so the first that fits is the smallest step giving at most 10 ticks. The
    // test for candidate > 0 avoids dividing by a base that underflowed to 0.
    for (double f : kFactors) {
        const double candidate = base * f;
        if (candidate > 0.0 && std::trunc(range / candidate) + 1.0 <= 10.0) {
            step = candidate;
            break;
        }
    }
    // No factor fitted, as when the base is 0: fall back to five equal parts.
    if (!(step > 0.0) || !std::isfinite(step))
        step = range / 5.0;
    // A range of 3 gets step 0.5; without a decimal, neighbouring labels would round to the same
    // text.
    if (decimals == 0 && step < 1.0)
        decimals = 1;

    // The first multiple of the step inside the range. Rounding in the product can land just below
    // the minimum, hence the correction.
    double first = std::ceil(minimum / step) * step;
    if (first < minimum)
        first = minimum;
    ticks.clear();
    // Never more than 10: the step guarantees it in exact arithmetic, and the
    // bound also ends the loop when the step is below the values' resolution.
    for (int j = 0; j < 10; ++j) {
        // Multiplying instead of adding the step repeatedly keeps rounding errors from piling up.
        const double v = first + j * step;
        if (v > maximum)
            break;
        ticks.push_back(v);
    }
}

// Sets the full range and drops any zoom. Unset or non-finite ends become 0 to 1. Returns the
// width of the range after ComputeTicks has adjusted it, or 0 when the strip is empty, in which
// case both scales keep their old values.
double CChartAxis::SetRange(double minimum, double maximum, int orientation)
{
    if (minimum == kChartUnsetMin || maximum == kChartUnsetMax || !std::isfinite(minimum) ||
        !std::isfinite(maximum)) {
        minimum = 0.0;
        maximum = 1.0;
    }
    ComputeTicks(minimum, maximum, m_ticks, m_decimals);
    // Must be set before Extent() is called, which picks width or height by it.
    m_orientation = orientation;
    m_maximum = m_visibleMaximum = maximum;
    m_minimum = m_visibleMinimum = minimum;
    if (m_strip.isEmpty())
        return 0.0;
    m_scale = Extent() / (maximum - minimum);
    m_visibleScale = m_scale;
    return maximum - minimum;
}

void CChartAxis::SetRect(const QRect& strip)
{
    m_strip = strip;
    if (m_maximum == kChartNull || m_minimum == kChartNull)
        return;
    const double range = m_maximum - m_minimum;
    if (range > 0.0 && std::isfinite(range))
        m_scale = Extent() / range;
}

// Offsets are in pixels of the zoomed axis. The result always starts from the full range, so
// repeated calls do not compound. Example: range 0 to 100 on 200 pixels has scale 2; zoom 2 gives
// s = 4, and offsetX 100 shows 100 / 4 = 25 to 300 / 4 = 75.
void CChartAxis::ApplyZoom(int offsetX, int offsetY, double zoom)
{
    if (m_minimum == kChartUnsetMin || m_maximum == kChartUnsetMax || m_scale == 0.0 ||
        zoom == 0.0 || !std::isfinite(zoom))
        return;
    const double s = m_scale * zoom;
    if (!(s > 0.0) || !std::isfinite(s))
        return;
    if (m_orientation == Horizontal) {
        m_visibleMinimum = offsetX / s + m_minimum;
        m_visibleMaximum = (offsetX + m_strip.width()) / s + m_minimum;
    } else {
        // Device y grows downwards, so offsetY counts from the maximum at the top: with the same
        // numbers and offsetY 0, 50 to 100 is visible.
        m_visibleMinimum = m_maximum - (m_strip.height() + offsetY) / s;
        m_visibleMaximum = m_maximum - offsetY / s;
    }
    ComputeTicks(m_visibleMinimum, m_visibleMaximum, m_ticks, m_decimals);
    // Measured again because ComputeTicks may have moved the visible ends.
    const double range = m_visibleMaximum - m_visibleMinimum;
    m_visibleScale = range > 0.0 ? Extent() / range : m_scale;
}

QString CChartAxis::LabelFormat() const
{
    if (m_decimals < 0)
        return QString();
    // arg() replaces only the %1, so 2 decimals give "%.2f".
    return QStringLiteral("%.%1f").arg(m_decimals);
}

QString CChartAxis::FormatLabel(double value) const
{
    const int decimals = std::clamp(m_decimals, 0, 3);
    // printf's rounding (exact binary value, ties to even), as the labels'
    // format promises; values are at most 1e300 wide, so 400 bytes suffice.
    char buffer[400];
    // Beyond 10^15 fixed notation would give labels hundreds of digits wide,
    // leaving no room for the plot: such values are shown in exponent form.
    const int written = std::fabs(value) >= 1e15
                            ? std::snprintf(buffer, sizeof buffer, "%.6g", value)
                            : std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = written > 0 && written < static_cast<int>(sizeof buffer)
                       ? QString::fromLatin1(buffer, written)
                       : QString::number(value, 'f', decimals);
    // A tick that should be 0 but came out as -1e-17 would read "-0.0".
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

// With no ticks, width and height are left untouched, so the caller must initialise them. Only the
// first and last labels are measured; the extra 5 pixels match the tick length that Draw leaves
// between line and text.
void CChartAxis::GetLabelSize(int& width, int& height) const
{
    if (m_ticks.empty())
        return;
    const QFontMetrics fm(m_font);
    const QString a = FormatLabel(m_ticks.front());
    const QString b = FormatLabel(m_ticks.back());
    width = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b)) + 5;
    height = fm.height() + 5;
}

int CChartAxis::Extent() const
{
    return m_orientation == Horizontal ? m_strip.width() : m_strip.height();
}

// The inverse of ValueToPixel's horizontal case. A zero scale returns the visible minimum rather
// than dividing by it.
double CChartAxis::PixelToValue(double devicePos) const
{
    if (m_visibleScale == 0.0)
        return m_visibleMinimum;
    return (devicePos - m_strip.x()) / m_visibleScale + m_visibleMinimum;
}

double CChartAxis::ValueToPixel(double value) const
{
    if (m_orientation == Horizontal)
        return (value - m_visibleMinimum) * m_visibleScale + m_strip.x();
    // Larger values lie higher up, at smaller y, so the distance is taken off the bottom edge.
    return ChartStripBottom(m_strip) - (value - m_visibleMinimum) * m_visibleScale;
}

// For a vertical axis, side 1 puts the line on the strip's right edge with labels to its left;
// other values mirror that. A horizontal axis ignores side.
void CChartAxis::Draw(QPainter& painter, int side) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(m_penColour, std::max(0, m_penWidth), ChartPenStyle(m_penStyle));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setFont(m_font);
    const QPen textPen(Qt::black);
    const QFontMetrics fm(m_font);
    // Text rectangles are made far wider than a label so that alignment alone places the text and
    // nothing is cut off.
    constexpr int kWide = 20000;
    const int l = m_strip.x(), t = m_strip.y();
    const int r = ChartStripRight(m_strip), b = ChartStripBottom(m_strip);

    if (m_orientation == Horizontal) {
        if (m_strip.width() > 0) {
            // Flat-capped lines cover the pixels whose centres they pass,
            // which leaves out the end pixel as the axis rules expect.
            painter.drawLine(l, t, r, t);
            for (double v : m_ticks) {
                const int x = ChartToDevice((v - m_visibleMinimum) * m_visibleScale + l);
                // Skips ticks outside the strip. The right edge is exclusive, so a tick mapped to
                // l + width is not drawn, and the t + 6 means a strip under 7 pixels high shows no
                // ticks.
                if (!m_strip.contains(QPoint(x, t + 6)))
                    continue;
                // The label of the previous tick left the black text pen selected.
                painter.setPen(pen);
                painter.drawLine(x, t, x, t + 5);
                painter.setPen(textPen);
                painter.drawText(QRect(x - kWide / 2, t + 5, kWide, fm.height()),
                                 Qt::AlignHCenter | Qt::AlignTop, FormatLabel(v));
            }
        }
    } else if (m_strip.height() > 0) {
        const int cy = fm.height();
        const int lineX = side == 1 ? r : l;
        painter.drawLine(lineX, b + 1, lineX, t + 1); // rows t + 1 to b
        const int x = side == 1 ? r - 5 : l + 5;
        for (double v : m_ticks) {
            const int y = ChartToDevice(b - (v - m_visibleMinimum) * m_visibleScale);
            if (!m_strip.contains(QPoint(x - 1, y)))
                continue;
            painter.setPen(pen);
            if (side == 1) {
                painter.drawLine(x, y, x + 5, y);
                painter.setPen(textPen);
                painter.drawText(QRect(x - kWide, y - cy / 2, kWide, cy),
                                 Qt::AlignRight | Qt::AlignTop, FormatLabel(v));
            } else {
                painter.drawLine(x + 1, y, x - 4, y); // columns x - 4 to x
                painter.setPen(textPen);
                painter.drawText(QRect(x, y - cy / 2, kWide, cy), Qt::AlignLeft | Qt::AlignTop,
                                 FormatLabel(v));
            }
        }
    }
    painter.restore();
}

void CChartAxis::DrawBands(QPainter& painter, int extent) const
{
    if (m_ticks.empty() || m_strip.isEmpty())
        return;
    painter.save();
    const int l = m_strip.x(), t = m_strip.y();
    const int r = ChartStripRight(m_strip), b = ChartStripBottom(m_strip);
    // Shades every second interval. With ticks 0, 20, 40, 60, 80 and visible maximum 100, the
    // bands are 0 to 20, 40 to 60 and 80 to 100; the last has no closing tick and runs to the
    // visible maximum.
    for (std::size_t i = 0; i < m_ticks.size(); i += 2) {
        const double v0 = m_ticks[i];
        const double v1 = i + 1 < m_ticks.size() ? m_ticks[i + 1] : m_visibleMaximum;
        if (m_orientation == Horizontal) {
            const int x0 = ChartToDevice((v0 - m_visibleMinimum) * m_visibleScale + l);
            const int x1 = ChartToDevice((v1 - m_visibleMinimum) * m_visibleScale + l);
            painter.fillRect(QRect(x0, t - extent, x1 - x0, extent), QColor(230, 230, 230, 125));
        } else {
            const int y0 = ChartToDevice(b - (v0 - m_visibleMinimum) * m_visibleScale);
            const int y1 = ChartToDevice(b - (v1 - m_visibleMinimum) * m_visibleScale);
            // y1 belongs to the larger value and is therefore the top of the band.
            painter.fillRect(QRect(r, y1, extent, y0 - y1), QColor(222, 222, 222, 125));
        }
    }
    painter.restore();
}

// Draws from the strip across the plot: upwards from a horizontal axis, rightwards from a vertical
// one. Positions use the same formula and truncation as Draw, so the lines meet the tick marks;
// unlike there, ticks on the strip's exclusive edge get a line too.
void CChartAxis::DrawGrid(QPainter& painter, int extent) const
{
    if (m_strip.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(216, 216, 216), 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const int l = m_strip.x(), t = m_strip.y();
    const int r = ChartStripRight(m_strip), b = ChartStripBottom(m_strip);
    for (double v : m_ticks) {
        if (m_orientation == Horizontal) {
            const int x = ChartToDevice((v - m_visibleMinimum) * m_visibleScale + l);
            painter.drawLine(x, t, x, t - extent);
        } else {
            const int y = ChartToDevice(b - (v - m_visibleMinimum) * m_visibleScale);
            painter.drawLine(r, y, r + extent, y);
        }
    }
    painter.restore();
}
