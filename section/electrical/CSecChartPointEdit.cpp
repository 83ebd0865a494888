/*
 * Draws one curve in a chart widget and lets the user drag its vertices, pan and zoom. LoadCurve
 * reads the values of one point on one line, keeps them in a list of curves and rebuilds the
 * extents, which are held in axis units, so exponents on a logarithmic axis. RenderImage lays out
 * the plot, computes the transform and draws into m_image; paintEvent copies that image and puts
 * the rubber lines and the read-out on top. UpdatePlotRect has to run before UpdateTransform, and
 * both before a pixel is converted. The mouse handlers either repaint just the overlay area or
 * clear m_bBufferValid, which makes the next paint render again.
 */
#include "section/electrical/CSecChartPointEdit.h"

#include "app/controls/ChartClip.h"
#include "database/charts/CChartAxis.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/MapDrawContext.h"
#include "section/layers/AxisTicks.h"

#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QRegion>
#include <QResizeEvent>
#include <QSize>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zr::section {

namespace {

// Step candidates in tenths of the range's power of ten. They must stay in ascending order,
// because MakeTicks takes the first one that gives at most ten ticks.
constexpr double kLinearMultipliers[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 2.5, 5, 10, 20, 25, 50, 100, 200, 250, 500};
// Hard stop for the tick loop in MakeTicks, whatever rounding does to the chosen step.
constexpr int kMaxLinearTicks = 30;
// Decades a logarithmic axis labels one by one; a wider range labels every
// n-th exponent so that a base near 1 cannot ask for millions of ticks.
constexpr double kMaxLogTicks = 60;
// Pens and markers scale with the zoom; past this they cover any plot.
constexpr double kMaxStroke = 1.0e5;
// The margins of the plot inside the widget.
constexpr int kMarginLeft = 20;
constexpr int kMarginRight = 30;
constexpr int kMarginTop = 30;
constexpr int kMarginBottom = 20;
constexpr int kTickLength = 5;
constexpr int kTitleTop = 10;
// Wide enough for any label; texts are aligned inside a box of this width.
constexpr int kTextBox = 20000;

// Masking to the low 24 bits drops the top byte, so the cast to a signed integer cannot produce a
// negative number.
QColor ColorOf(std::uint32_t ref)
{
    return zr::model::ColorRefToQColor(static_cast<std::int32_t>(ref & 0xFFFFFFu));
}

// Treats the database's null marker, NaN and both infinities alike, so later steps can assume a
// finite number.
bool IsMissing(double v)
{
    return v == ZR_NULL_VALUE || !std::isfinite(v);
}

// Axis units back to a stored value: the inverse of LogToBase on a
// logarithmic axis (base 1 maps values to themselves), the value itself on a
// linear one.
double AxisToValue(double u, bool log, double base)
{
    if (!log || base == 1.0)
        return u;
    return std::pow(base, u);
}

// A data value in axis units; false when it is missing or has no logarithm.
bool ValueToAxis(double& v, bool log, double base)
{
    // Works in place: v is replaced by its axis position, which is why callers pass copies of
    // stored values. On a base 10 axis 100 becomes 2.
    if (IsMissing(v))
        return false;
    return !log || LogToBase(v, base);
}

// Extent of the valid values in axis units; lo > hi when there is none.
void AxisExtent(const std::vector<double>& values, bool log, double base, double& lo, double& hi)
{
    // The empty markers double as the starting values, so a list without a valid entry returns
    // them unchanged and callers can recognise the case by lo > hi.
    lo = CSecChartPointEdit::kEmptyMin;
    hi = CSecChartPointEdit::kEmptyMax;
    for (double v : values) {
        if (!ValueToAxis(v, log, base))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Guards the divisions by hi - lo in UpdateTransform: equal ends would divide by zero, the empty
// markers stand for no data, and two finite ends can still be so far apart that their difference
// overflows.
bool UsableRange(double lo, double hi)
{
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo && lo != CSecChartPointEdit::kEmptyMin
        && hi != CSecChartPointEdit::kEmptyMax && std::isfinite(hi - lo);
}

// Ticks at the integer exponents of [lo, hi] (rounded out). A range that
// rounds to one exponent is widened by one on each side, so that a curve
// whose values all lie on one power still shows between two labelled ones.
void LogAxisTicks(double& lo, double& hi, std::vector<double>& ticks)
{
    ticks.clear();
    // Written as a negated comparison so that NaN, which fails every ordering test, also leaves
    // through here.
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return;
    // Rounding out keeps every value inside labelled powers: exponents from 0.3 to 2.7 give an
    // axis from 0 to 3.
    lo = std::floor(lo);
    hi = std::ceil(hi);
    // If every value is 100 on a base 10 axis, both ends are 2 and the axis becomes 1 to 3 with
    // ticks at 1, 2 and 3.
    if (lo == hi) {
        lo -= 1.0;
        hi += 1.0;
    }
    // Exponents 0 to 149 make 150 candidates, so the stride is ceil(150 / 60) = 3 and 50 ticks
    // remain. The last one is then 147, while the axis still ends at 149.
    const double count = hi - lo + 1.0;
    const double stride = count > kMaxLogTicks ? std::ceil(count / kMaxLogTicks) : 1.0;
    for (double t = lo; t <= hi; t += stride)
        ticks.push_back(t);
}

// Ticks are in axis units but labels show stored values, so exponent 2 at base 10 reads as 100.
// Label i belongs to tick i, and DrawAxes relies on that pairing.
void MakeLabels(const std::vector<double>& ticks, bool log, double base, QStringList& labels)
{
    labels.clear();
    labels.reserve(static_cast<qsizetype>(ticks.size()));
    for (double t : ticks)
        labels.push_back(PointEditTickLabel(AxisToValue(t, log, base)));
}

// Lo and hi of one axis with their ticks and labels, from the curve's values.
void BuildAxis(const std::vector<double>& values, bool log, double base, double& lo, double& hi,
               std::vector<double>& ticks, QStringList& labels)
{
    AxisExtent(values, log, base, lo, hi);
    ticks.clear();
    if (lo > hi) {
        // No valid value: the extent stays empty and the chart shows no curve.
        labels.clear();
        return;
    }
    if (log) {
        LogAxisTicks(lo, hi, ticks);
    } else {
        // A linear axis gets a tenth of its range on each side, so values 0 to 100 give -10 to
        // 110. When all values are equal the pad is zero, and MakeTicks widens the range through
        // its reference parameters.
        const double pad = (hi - lo) / 10.0;
        lo -= pad;
        hi += pad;
        MakeTicks(lo, hi, ticks);
    }
    // A range that cannot be scaled is put back to the empty markers, which HasView rejects;
    // clearing the ticks also empties the labels built below.
    if (!UsableRange(lo, hi)) {
        lo = CSecChartPointEdit::kEmptyMin;
        hi = CSecChartPointEdit::kEmptyMax;
        ticks.clear();
    }
    MakeLabels(ticks, log, base, labels);
}

// A pan offset kept on the zoomed canvas: 0 ... extent * (zoom - 1).
double ClampOffset(double offset, int extent, double zoom)
{
    // At zoom 1 the canvas is as large as the plot and the only offset is 0; a plot 400 pixels
    // wide at zoom 1.5 can move by up to 200. The negated test below also turns NaN into 0.
    const double most = std::max(0.0, std::max(0, extent) * (zoom - 1.0));
    if (!(offset > 0.0))
        return 0.0;
    return std::min(offset, most);
}

// The rectangles a thin line covers, in short pieces so that a long diagonal
// repaints a band along it rather than its whole bounding box.
void AddLineRegion(QRegion& region, QPointF a, QPointF b)
{
    constexpr double kPiece = 48.0;
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    const int n = std::max(1, static_cast<int>(std::ceil(length / kPiece)));
    for (int i = 0; i < n; ++i) {
        const QPointF p0 = a + d * (double(i) / n);
        const QPointF p1 = a + d * (double(i + 1) / n);
        // Lines running up or left give negative sizes, hence the normalising. The two extra
        // pixels cover the pen and give horizontal or vertical pieces, which have no thickness of
        // their own, an area to repaint.
        region += QRectF(p0, p1).normalized().toAlignedRect().adjusted(-2, -2, 2, 2);
    }
}

// A pixel position as an int, kept far inside the int range.
int PixelInt(double v)
{
    // Converting a double outside the int range is undefined in C++. The limit also leaves room
    // for the box sizes that callers add to the result.
    constexpr double kLimit = 1.0e8;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

} // namespace

// Replaces v by its logarithm and returns true, or returns false with v unchanged. Zero, negative
// numbers and NaN have no place on a logarithmic axis and fail the first test.
bool LogToBase(double& v, double base)
{
    if (!(v > 0.0))
        return false;
    // The logarithm of 1 is 0 and would be a zero divisor below, so base 1 leaves the value as it
    // is; AxisToValue mirrors this.
    if (base == 1.0)
        return true;
    const double r = std::log(v) / std::log(base);
    if (!std::isfinite(r))
        return false;
    v = r;
    return true;
}

// Fills ticks with round positions inside [lo, hi] and widens the caller's range when both ends
// coincide. Empty, reversed or non-finite ranges come back with no ticks. For -10 to 110 the
// result is 0, 20, 40, 60, 80 and 100.
void MakeTicks(double& lo, double& hi, std::vector<double>& ticks)
{
    ticks.clear();
    if (lo == CSecChartPointEdit::kEmptyMin || hi == CSecChartPointEdit::kEmptyMax)
        return;
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return;
    if (hi - lo == 0.0) {
        lo -= 0.5;
        hi += 0.5;
        if (hi - lo == 0.0) {
            // Values so large that 0.5 is below their precision.
            const double pad = std::abs(lo) * 1e-9;
            lo -= pad;
            hi += pad;
        }
    }
    const double r = hi - lo;
    if (!(r > 0.0) || !std::isfinite(r))
        return;
    // For -10 to 110 the range is 120, so e is 2 and d is 10. A step of 10 would allow 13 ticks,
    // which is too many; the next candidate, 20, allows 7 and is taken.
    const double e = std::trunc(std::log10(r));
    const double d = std::pow(10.0, e - 1.0);
    double step = 0.0;
    for (double m : kLinearMultipliers) {
        step = d * m;
        if (std::floor(r / step) + 1.0 <= 10.0)
            break;
    }
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    // The first multiple of the step at or above lo. The outer max keeps rounding from placing it
    // just below the range.
    const double first = std::max(lo, step * std::trunc(std::ceil(lo / step)));
    for (int j = 0; j < kMaxLinearTicks; ++j) {
        // Multiplying by j rather than adding the step repeatedly keeps rounding errors from
        // piling up along the axis.
        const double t = first + j * step;
        if (t > hi)
            break;
        ticks.push_back(t);
    }
}

QString PointEditTickLabel(double value)
{
    QString s = AxisTickLabel(value);
    // A tick a rounding error below zero reads as zero, not "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Takes two neighbouring ticks as exponents and returns stored values that divide the stretch
// between them into ten equal parts. Ticks 0 and 1 at base 10 span 1 to 10, so the step is 0.9 and
// the lines lie at 1.9, 2.8 and so on up to 9.1. Being even in value, they crowd towards the upper
// tick once drawn. If a power overflows or the values do not rise, the list is empty.
std::vector<double> LogMinorValues(double t0, double t1, double base)
{
    std::vector<double> values;
    const double b0 = AxisToValue(t0, true, base);
    const double b1 = AxisToValue(t1, true, base);
    if (!std::isfinite(b0) || !std::isfinite(b1) || !(b1 > b0))
        return values;
    const double step = (b1 - b0) / 10.0;
    // Nine lines: k * step stays below b1 - b0 for k < 10 however it rounds.
    for (int k = 1; k < 10; ++k) {
        const double v = b0 + k * step;
        if (!(v < b1))
            break;
        values.push_back(v);
    }
    return values;
}

CSecChartPointEdit::CSecChartPointEdit(QWidget* parent)
    : QWidget(parent)
    , m_font(ChartFont(QStringLiteral("Arial"), 11))
{
    // Qt then skips clearing the background, so each paint has to cover the exposed area itself.
    // The white-filled image, as large as the widget, does this.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CSecChartPointEdit::~CSecChartPointEdit() = default;

// Returns null while no curve is selected or the index is out of range. The pointer leads into
// m_vecCurves, so it must not be kept across LoadCurve, which may add or erase entries.
const CSecChartPointEdit::PointCurve* CSecChartPointEdit::CurrentCurve() const
{
    if (m_nCurCurve < 0 || static_cast<std::size_t>(m_nCurCurve) >= m_vecCurves.size())
        return nullptr;
    return &m_vecCurves[static_cast<std::size_t>(m_nCurCurve)];
}

// Casting const away is valid because this overload runs on a non-const object, so the curve
// behind the pointer is not const either.
CSecChartPointEdit::PointCurve* CSecChartPointEdit::CurrentCurve()
{
    return const_cast<PointCurve*>(std::as_const(*this).CurrentCurve());
}

// Selects the curve of one line and point, reading it from the database on first use. A curve
// already held is reused with any vertices the user has moved, so going back to it does not bring
// back the database values.
void CSecChartPointEdit::LoadCurve(ZrDataBase* db, int line, int point)
{
    if (!db || line < 0 || point < 0)
        return;
    ZrLine* dbLine = db->GetLine(line);
    if (!dbLine)
        return;

    int found = -1;
    for (std::size_t i = 0; i < m_vecCurves.size(); ++i) {
        const PointCurve& c = m_vecCurves[i];
        if (c.nLine != line || c.nPoint != point)
            continue;
        // Erasing shifts the later entries, so the loop has to end right after it; the break below
        // does that for both branches.
        if (c.vecX.empty() || c.vecY.empty()) {
            // An entry without values is read again.
            m_vecCurves.erase(m_vecCurves.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            found = static_cast<int>(i);
        }
        break;
    }
    if (found < 0) {
        PointCurve curve;
        curve.nLine = line;
        curve.nPoint = point;
        // One value per channel, read without loading the whole column.
        const auto read = [&](const std::vector<int>& channels, std::vector<double>& out) {
            out.reserve(channels.size());
            for (int index : channels) {
                // A channel that cannot be found leaves the null marker in its slot. Skipping the
                // slot instead would shift later values and pair X and Y values of different
                // channels.
                double v = ZR_NULL_VALUE;
                if (const ZrChannel* ch = dbLine->GetChannel(index))
                    ch->GetValueRange(point, 1, &v);
                out.push_back(v);
            }
        };
        read(m_arrXChannel, curve.vecX);
        read(m_arrYChannel, curve.vecY);
        m_vecCurves.push_back(std::move(curve));
        found = static_cast<int>(m_vecCurves.size()) - 1;
    }
    m_nCurCurve = found;

    // Each title comes from the first channel of its axis; if that channel is absent, the previous
    // title stays.
    if (!m_arrXChannel.empty())
        if (const ZrChannel* ch = dbLine->GetChannel(m_arrXChannel.front()))
            m_strXTitle = ch->GetChannelArrayLabel();
    if (!m_arrYChannel.empty())
        if (const ZrChannel* ch = dbLine->GetChannel(m_arrYChannel.front()))
            m_strYTitle = ch->GetChannelArrayLabel();

    // The new curve starts fully in view. Marking the scales stale matters because UpdateTransform
    // would otherwise keep the old curve's base scales whenever the plot size stayed the same.
    UpdateExtent();
    m_dZoom = 1.0;
    m_nOffsetX = 0.0;
    m_nOffsetY = 0.0;
    m_bShowValue = false;
    m_bPanning = false;
    m_bDragging = false;
    m_nSelPoint = m_nPrevPoint = m_nNextPoint = -1;
    m_bBufferValid = false;
    m_bScaleStale = true;
    update();
}

// Rebuilds range, ticks and labels of both axes from the current curve. Without a curve the shared
// empty vector takes its place, which clears them.
void CSecChartPointEdit::UpdateExtent()
{
    const PointCurve* curve = CurrentCurve();
    static const std::vector<double> kNone;
    BuildAxis(curve ? curve->vecX : kNone, m_nXLog == 1, m_dXLogBase, m_dDataXMin, m_dDataXMax, m_arrXTick,
              m_arrXLabel);
    BuildAxis(curve ? curve->vecY : kNone, m_nYLog == 1, m_dYLogBase, m_dDataYMin, m_dDataYMax, m_arrYTick,
              m_arrYLabel);
}

// Renders at once instead of waiting for the next paint, so the image and the transform are up to
// date on return.
void CSecChartPointEdit::Render()
{
    RenderImage();
    update();
}

// Puts the work off to the next paint. Zoom is kept, and UpdateTransform carries the pan offsets
// over to the new scales.
void CSecChartPointEdit::InvalidateScales()
{
    m_bScaleStale = true;
    m_bBufferValid = false;
    update();
}

// Tells whether values and pixels can be converted into each other. UpdateTransform sets both
// scales to -1 when it has no usable plot or range, and the sign tests here pick that up.
bool CSecChartPointEdit::HasView() const
{
    return UsableRange(m_dDataXMin, m_dDataXMax) && UsableRange(m_dDataYMin, m_dDataYMax) && m_rcPlot.width() > 0
        && m_rcPlot.height() > 0 && m_dScaleX > 0.0 && m_dScaleY > 0.0 && std::isfinite(m_dScaleX)
        && std::isfinite(m_dScaleY);
}

// Measures the first and last label and reports the larger width. Without labels both results are
// 0, so the layout reserves no space; either pointer may be null.
void CSecChartPointEdit::MeasureYLabels(int* width, int* height) const
{
    int w = 0, h = 0;
    if (!m_arrYLabel.isEmpty()) {
        const QFontMetrics fm(m_font);
        for (const QString& s : {m_arrYLabel.front(), m_arrYLabel.back()}) {
            w = std::max(w, fm.horizontalAdvance(s));
            h = std::max(h, fm.height());
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// Takes the fixed margins and the Y label size off the widget: at 600 pixels wide with labels 40
// wide, the plot runs from 60 to 570. The labels measured are those left by the last UpdateExtent
// or UpdateTransform, because linear ones are rebuilt only after this step.
void CSecChartPointEdit::UpdatePlotRect()
{
    int left = kMarginLeft;
    int right = width() - kMarginRight;
    int top = kMarginTop;
    int bottom = height() - kMarginBottom;
    int w = 0, h = 0;
    MeasureYLabels(&w, &h);
    left += w;
    bottom -= h;
    m_rcPlot = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void CSecChartPointEdit::UpdateTransform()
{
    const int W = m_rcPlot.width();
    const int H = m_rcPlot.height();
    // A negative scale marks the transform as unusable for HasView, so nothing is converted with
    // leftover numbers.
    if (W <= 0 || H <= 0 || !UsableRange(m_dDataXMin, m_dDataXMax) || !UsableRange(m_dDataYMin, m_dDataYMax)) {
        m_dScaleX = m_dScaleY = -1.0;
        return;
    }
    // A plot of another size (a resize the owner did not report, or new
    // label widths) needs new base scales as well.
    if (m_bScaleStale || m_szScaled != m_rcPlot.size()) {
        // Dividing an offset by its old scale gives a distance in axis units, which is then scaled
        // again. With data 0 to 100 at zoom 2, a plot growing from 400 to 800 pixels turns an
        // offset of 80 into 160, which is 10 units in both cases.
        const double newX = W / (m_dDataXMax - m_dDataXMin);
        const double newY = H / (m_dDataYMax - m_dDataYMin);
        // Offsets keep their place on the canvas at the new scale.
        if (m_dBaseScaleX > 0.0)
            m_nOffsetX = ClampOffset(m_dZoom * newX * (m_nOffsetX / (m_dZoom * m_dBaseScaleX)), W, m_dZoom);
        if (m_dBaseScaleY > 0.0)
            m_nOffsetY = ClampOffset(m_dZoom * newY * (m_nOffsetY / (m_dZoom * m_dBaseScaleY)), H, m_dZoom);
        m_dBaseScaleX = newX;
        m_dBaseScaleY = newY;
        m_szScaled = m_rcPlot.size();
        m_bScaleStale = false;
    }
    const double zx = m_dZoom * m_dBaseScaleX;
    const double zy = m_dZoom * m_dBaseScaleY;
    // The X offset counts from the left end of the data, the Y offset downwards from the top,
    // hence m_dDataYMax. With data 0 to 100 on 400 pixels at zoom 2, one unit is 8 pixels, and an
    // offset of 80 shows 10 to 60.
    m_dViewXMin = m_nOffsetX / zx + m_dDataXMin;
    m_dViewXMax = (W + m_nOffsetX) / zx + m_dDataXMin;
    m_dViewYMin = m_dDataYMax - (m_nOffsetY + H) / zy;
    m_dViewYMax = m_dDataYMax - m_nOffsetY / zy;
    // Linear axes get new ticks for the visible part, so zooming in brings finer steps;
    // logarithmic ones keep the exponents of the full extent. MakeTicks may widen its range, so it
    // works on copies and the view stays as computed.
    if (m_nXLog != 1) {
        double lo = m_dViewXMin, hi = m_dViewXMax;
        MakeTicks(lo, hi, m_arrXTick);
        MakeLabels(m_arrXTick, false, m_dXLogBase, m_arrXLabel);
    }
    if (m_nYLog != 1) {
        double lo = m_dViewYMin, hi = m_dViewYMax;
        MakeTicks(lo, hi, m_arrYTick);
        MakeLabels(m_arrYTick, false, m_dYLogBase, m_arrYLabel);
    }
    m_dScaleX = W / (m_dViewXMax - m_dViewXMin);
    m_dScaleY = H / (m_dViewYMax - m_dViewYMin);
}

// Mouse input can arrive after a resize or a scale change but before the repaint, when the
// transform is out of date. The buffer stays marked invalid, so the image is still rendered later.
void CSecChartPointEdit::PrepareTransform()
{
    if (m_bBufferValid)
        return;
    UpdatePlotRect();
    UpdateTransform();
}

// Converts a stored value to widget pixels; x and y are copies, so the change to axis units stays
// local. On failure pixel keeps its old content. With a view from 10 to 60 at 8 pixels per unit
// and the plot starting at 60, x = 35 lands on 260.
bool CSecChartPointEdit::ValueToPixel(double x, double y, QPointF& pixel) const
{
    if (!HasView() || !ValueToAxis(x, m_nXLog == 1, m_dXLogBase) || !ValueToAxis(y, m_nYLog == 1, m_dYLogBase))
        return false;
    const double px = (x - m_dViewXMin) * m_dScaleX + m_rcPlot.left();
    const double py = PlotBottom() - (y - m_dViewYMin) * m_dScaleY;
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    pixel = QPointF(px, py);
    return true;
}

// The inverse of ValueToPixel, without a check of its own: the scales must be valid, which holds
// in a drag because it begins with a successful pick. On a logarithmic axis the power can overflow
// to infinity, so callers test the result.
QPointF CSecChartPointEdit::PixelToValue(const QPointF& pixel) const
{
    const double u = (pixel.x() - m_rcPlot.left()) / m_dScaleX + m_dViewXMin;
    const double v = (PlotBottom() - pixel.y()) / m_dScaleY + m_dViewYMin;
    return {AxisToValue(u, m_nXLog == 1, m_dXLogBase), AxisToValue(v, m_nYLog == 1, m_dYLogBase)};
}

// Returns the index of the vertex nearest to the pointer, or -1 if none lies closer than
// kPickRadius. Vertices that cannot be converted are skipped, yet the index still counts them, so
// it fits vecX and vecY directly. Of two equally near vertices the lower index wins.
int CSecChartPointEdit::PickVertex(const QPointF& pos) const
{
    const PointCurve* curve = CurrentCurve();
    if (!curve)
        return -1;
    const std::size_t n = std::min(curve->vecX.size(), curve->vecY.size());
    int best = -1;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        QPointF p;
        if (!ValueToPixel(curve->vecX[i], curve->vecY[i], p))
            continue;
        const double d = std::hypot(p.x() - pos.x(), p.y() - pos.y());
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best >= 0 && bestDistance < kPickRadius ? best : -1;
}

// Top plus height, one more than QRect::bottom() returns, so that the full height matches the
// scale. PlotRight does the same for the width.
int CSecChartPointEdit::PlotBottom() const
{
    return m_rcPlot.top() + m_rcPlot.height();
}

int CSecChartPointEdit::PlotRight() const
{
    return m_rcPlot.left() + m_rcPlot.width();
}

// ---- rendering -----------------------------------------------------------

void CSecChartPointEdit::RenderImage()
{
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels while drawing uses widget coordinates: at a ratio of
    // 1.5, a widget 300 wide gets 450 image pixels.
    const QSize device(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
    if (m_image.size() != device)
        m_image = QImage(device, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::white);
    // Set before the early return so that a widget without a curve keeps its blank image instead
    // of rendering again on every paint.
    m_bBufferValid = true;
    const PointCurve* curve = CurrentCurve();
    if (!curve)
        return;
    UpdatePlotRect();
    UpdateTransform();

    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (HasView()) {
        // Grid and curve must stay inside the plot, whereas labels and titles lie outside it, so
        // clipping ends before DrawAxes.
        painter.setClipRect(m_rcPlot);
        if (m_nMinorGrid == 1)
            DrawMinorGrid(painter);
        DrawCurve(painter, *curve);
        painter.setClipping(false);
        DrawAxes(painter);
    }
    if (!m_strTitle.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        const int middle = m_rcPlot.left() + m_rcPlot.width() / 2;
        const int h = QFontMetrics(m_font).height();
        painter.drawText(QRect(middle - kTextBox / 2, kTitleTop, kTextBox, h), Qt::AlignHCenter | Qt::AlignTop,
                         m_strTitle);
    }
}

void CSecChartPointEdit::DrawMinorGrid(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ColorOf(m_clrMinorGrid), 1));
    const int left = m_rcPlot.left();
    const int right = PlotRight();
    const int top = m_rcPlot.top();
    const int bottom = PlotBottom();
    if (m_nXLog == 1) {
        for (std::size_t i = 1; i < m_arrXTick.size(); ++i) {
            // The values come back in stored units and have to be turned into exponents again
            // before they can be placed. Starting at the second tick means that fewer than two
            // ticks give no minor lines.
            for (double v : LogMinorValues(m_arrXTick[i - 1], m_arrXTick[i], m_dXLogBase)) {
                if (!LogToBase(v, m_dXLogBase))
                    continue;
                const double x = (v - m_dViewXMin) * m_dScaleX + left;
                if (x >= left && x <= right)
                    painter.drawLine(QLineF(std::trunc(x), top, std::trunc(x), bottom));
            }
        }
    }
    if (m_nYLog == 1) {
        for (std::size_t i = 1; i < m_arrYTick.size(); ++i) {
            for (double v : LogMinorValues(m_arrYTick[i - 1], m_arrYTick[i], m_dYLogBase)) {
                if (!LogToBase(v, m_dYLogBase))
                    continue;
                const double y = bottom - (v - m_dViewYMin) * m_dScaleY;
                if (y >= top && y <= bottom)
                    painter.drawLine(QLineF(left, std::trunc(y), right, std::trunc(y)));
            }
        }
    }
}

void CSecChartPointEdit::DrawCurve(QPainter& painter, const PointCurve& curve) const
{
    const std::size_t n = std::min(curve.vecX.size(), curve.vecY.size());
    std::vector<QPointF> shown;
    shown.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        QPointF p;
        // Points without a position are left out, so the line joins the neighbours on both sides
        // of a gap.
        if (ValueToPixel(curve.vecX[i], curve.vecY[i], p))
            shown.push_back(p);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Truncation can make the width 0, for instance 0.5 at zoom 1; Qt draws such a pen one pixel
    // wide.
    const double penWidth = std::min(std::trunc(m_dCurveWidth * m_dZoom), kMaxStroke);
    QPen pen(ColorOf(m_clrCurve), std::max(0.0, penWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Segments cut to the plot grown by the pen, so that the painter never
    // sees the far-away pixels of a deep zoom while the visible strokes,
    // caps included, stay as they are.
    const double margin = std::max(0.0, penWidth) + 2.0;
    const double cx0 = m_rcPlot.left() - margin, cy0 = m_rcPlot.top() - margin;
    const double cx1 = PlotRight() + margin, cy1 = PlotBottom() + margin;
    std::vector<QPointF> run;
    // Connected segments are collected into one polyline so that the pen's round joins apply
    // between them.
    const auto flush = [&] {
        if (run.size() >= 2)
            painter.drawPolyline(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (std::size_t i = 1; i < shown.size(); ++i) {
        double x1 = shown[i - 1].x(), y1 = shown[i - 1].y(), x2 = shown[i].x(), y2 = shown[i].y();
        bool startMoved = false, endMoved = false;
        if (!ClipSegmentToRect(x1, y1, x2, y2, cx0, cy0, cx1, cy1, startMoved, endMoved)) {
            flush();
            continue;
        }
        // A start moved by clipping is no longer the end of the previous segment, so a new run has
        // to begin at the cut. Likewise a moved end closes the run below, because the curve leaves
        // the area there.
        if (run.empty() || startMoved) {
            flush();
            run.emplace_back(x1, y1);
        }
        run.emplace_back(x2, y2);
        if (endMoved)
            flush();
    }
    flush();

    if (m_nPointType == 0)
        return;
    // Half the marker's width: a point size of 3 at zoom 2 gives (3 + 1) * 2 = 8, so a circle 16
    // pixels across. Its outline uses the curve pen that is still set.
    const double half = std::min(std::trunc((m_dPointSize + 1.0) * m_dZoom), kMaxStroke);
    if (!(half >= 0.0))
        return;
    painter.setBrush(QBrush(ColorOf(m_clrPoint)));
    const QRectF plot(m_rcPlot);
    for (const QPointF& p : shown) {
        const QRectF square(std::trunc(p.x()) - half, std::trunc(p.y()) - half, 2 * half, 2 * half);
        if (!square.adjusted(-margin, -margin, margin, margin).intersects(plot))
            continue;
        painter.drawEllipse(square);
    }
}

void CSecChartPointEdit::DrawAxes(QPainter& painter) const
{
    if (m_arrXTick.empty() || m_arrYTick.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPen axisPen(ColorOf(0x2D2D2D), 1);
    const QPen gridPen(ColorOf(0xC0C0C0), 1);
    painter.setFont(m_font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(m_font);
    const int h = m_arrYLabel.isEmpty() ? 0 : fm.height();
    const int left = m_rcPlot.left();
    const int right = PlotRight();
    const int top = m_rcPlot.top();
    const int bottom = PlotBottom();

    // Each tick's pixel is worked out once, so grid line, tick mark and label line up. Ticks out
    // of view keep their slot with a false flag, because removing them would break the index match
    // with the labels.
    std::vector<int> xs(m_arrXTick.size(), -1), ys(m_arrYTick.size(), -1);
    std::vector<bool> xIn(m_arrXTick.size(), false), yIn(m_arrYTick.size(), false);
    for (std::size_t i = 0; i < m_arrXTick.size(); ++i) {
        const double x = (m_arrXTick[i] - m_dViewXMin) * m_dScaleX + left;
        xIn[i] = x >= left && x <= right;
        if (xIn[i])
            xs[i] = static_cast<int>(x);
    }
    for (std::size_t i = 0; i < m_arrYTick.size(); ++i) {
        const double y = bottom - (m_arrYTick[i] - m_dViewYMin) * m_dScaleY;
        yIn[i] = y >= top && y <= bottom;
        if (yIn[i])
            ys[i] = static_cast<int>(y);
    }

    // The grid goes first so that the axis lines and tick marks drawn later stay on top of it.
    painter.setPen(gridPen);
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (xIn[i])
            painter.drawLine(xs[i], top, xs[i], bottom);
    for (std::size_t i = 0; i < ys.size(); ++i)
        if (yIn[i])
            painter.drawLine(left, ys[i], right, ys[i]);

    painter.setPen(axisPen);
    painter.drawLine(left, bottom, right, bottom);
    const int labelHeight = fm.height();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!xIn[i])
            continue;
        painter.drawLine(xs[i], bottom - kTickLength, xs[i], bottom);
        if (i < static_cast<std::size_t>(m_arrXLabel.size()))
            painter.drawText(QRect(xs[i] - kTextBox / 2, bottom, kTextBox, labelHeight),
                             Qt::AlignHCenter | Qt::AlignTop, m_arrXLabel[static_cast<qsizetype>(i)]);
    }
    painter.drawLine(left, bottom, left, top);
    for (std::size_t i = 0; i < ys.size(); ++i) {
        if (!yIn[i])
            continue;
        painter.drawLine(left, ys[i], left + kTickLength, ys[i]);
        if (i < static_cast<std::size_t>(m_arrYLabel.size()))
            painter.drawText(QRect(left - kTextBox, ys[i] - h / 2, kTextBox, labelHeight), Qt::AlignRight | Qt::AlignTop,
                             m_arrYLabel[static_cast<qsizetype>(i)]);
    }

    int w = 0, h2 = 0;
    MeasureYLabels(&w, &h2);
    const QString log = QStringLiteral("(Log)");
    const QString xTitle = m_nXLog == 1 ? m_strXTitle + log : m_strXTitle;
    const int middleX = left + m_rcPlot.width() / 2;
    painter.drawText(QRect(middleX - kTextBox / 2, bottom + h2, kTextBox, labelHeight), Qt::AlignHCenter | Qt::AlignTop,
                     xTitle);
    // The Y title reads upwards, centred on the plot's middle height, left
    // of the widest tick label.
    const QString yTitle = m_nYLog == 1 ? m_strYTitle + log : m_strYTitle;
    // After the turn, the text direction points up and the box's downward side points right. The
    // title therefore fills the strip from left - w - h2 to left - w, right beside the tick
    // labels.
    painter.translate(left - w - h2, top + m_rcPlot.height() / 2);
    painter.rotate(-90.0);
    painter.drawText(QRect(-kTextBox / 2, 0, kTextBox, labelHeight), Qt::AlignHCenter | Qt::AlignTop, yTitle);
    painter.restore();
}

// ---- overlays ------------------------------------------------------------

QString CSecChartPointEdit::ReadOutText() const
{
    return QString::asprintf("(%.2f,%.2f)", m_dValueX, m_dValueY);
}

// The area of the read-out, empty when it is off or its value has no place in the plot. The text
// starts at the value's pixel and extends right and down, so a start left of or above the plot may
// still show text, but one past the right or bottom edge cannot.
QRect CSecChartPointEdit::ReadOutRect() const
{
    QPointF p;
    if (!m_bShowValue || !ValueToPixel(m_dValueX, m_dValueY, p))
        return {};
    if (!QRectF(m_rcPlot).adjusted(-kTextBox, -kTextBox, 0, 0).contains(p))
        return {};
    const QFontMetrics fm(m_font);
    const QRect text(QPoint(PixelInt(p.x()), PixelInt(p.y())), QSize(fm.horizontalAdvance(ReadOutText()) + 2, fm.height()));
    // A little room for the antialiased edges of the glyphs.
    return text.adjusted(-1, -1, 3, 2).intersected(m_rcPlot);
}

// The widget area covered by rubber lines and read-out. OnMouseMove takes it before and after a
// change and repaints both, which wipes the old overlay and draws the new one without rendering
// the image again.
QRegion CSecChartPointEdit::OverlayRegion() const
{
    QRegion region;
    for (const auto& [a, b] : RubberLines())
        AddLineRegion(region, a, b);
    const QRect text = ReadOutRect();
    if (!text.isEmpty())
        region += text;
    return region.intersected(rect());
}

// A pan shows one line from the press point to the pointer; a drag shows up to two, from the
// pointer to the neighbouring vertices. Painting and OverlayRegion share this list, so what is
// drawn and what is repainted agree. Clipping to the widget keeps distant neighbours from
// producing huge regions.
std::vector<std::pair<QPointF, QPointF>> CSecChartPointEdit::RubberLines() const
{
    std::vector<std::pair<QPointF, QPointF>> lines;
    const QRectF client = QRectF(rect()).adjusted(-2, -2, 2, 2);
    const auto add = [&](QPointF a, QPointF b) {
        double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
        bool m1 = false, m2 = false;
        if (ClipSegmentToRect(x1, y1, x2, y2, client.left(), client.top(), client.right(), client.bottom(), m1, m2))
            lines.emplace_back(QPointF(x1, y1), QPointF(x2, y2));
    };
    if (m_bPanning) {
        add(m_ptCurrent, m_ptAnchor);
    } else if (m_bDragging) {
        if (m_nPrevPoint >= 0)
            add(m_ptAnchor, m_ptPrev);
        if (m_nNextPoint >= 0)
            add(m_ptAnchor, m_ptNext);
    }
    return lines;
}

void CSecChartPointEdit::PaintOverlays(QPainter& painter) const
{
    const auto lines = RubberLines();
    if (!lines.empty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ColorOf(kRubberColor), 1, Qt::DotLine));
        for (const auto& [a, b] : lines)
            painter.drawLine(QLineF(a, b));
        painter.restore();
    }
    const QRect text = ReadOutRect();
    if (!text.isEmpty()) {
        QPointF p;
        // The result needs no check, since a non-empty ReadOutRect means this same conversion
        // succeeded. The text has to start at the pixel used there, or the repainted area would
        // miss it.
        ValueToPixel(m_dValueX, m_dValueY, p);
        painter.save();
        painter.setClipRect(m_rcPlot);
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.drawText(QRect(PixelInt(p.x()), PixelInt(p.y()), kTextBox, QFontMetrics(m_font).height()),
                         Qt::AlignLeft | Qt::AlignTop, ReadOutText());
        painter.restore();
    }
}

void CSecChartPointEdit::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const QSize device(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
    // The size is compared as well because a change of the device pixel ratio alters the image
    // size needed even if the widget keeps its own.
    if (!m_bBufferValid || m_image.size() != device)
        RenderImage();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), m_image);
    PaintOverlays(painter);
}

void CSecChartPointEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size() == event->oldSize())
        return;
    m_bScaleStale = true;
    m_bBufferValid = false;
}

// ---- mouse ---------------------------------------------------------------

void CSecChartPointEdit::OnLButtonDown(const QPointF& pos)
{
    // Starts dragging the vertex under the pointer. A press is ignored during a pan, because both
    // actions store their start in m_ptAnchor.
    PointCurve* curve = CurrentCurve();
    if (!curve || m_bPanning)
        return;
    m_nSelPoint = m_nPrevPoint = m_nNextPoint = -1;
    PrepareTransform();
    const int pick = PickVertex(pos);
    if (pick < 0)
        return;
    const std::size_t i = static_cast<std::size_t>(pick);
    const std::size_t n = std::min(curve->vecX.size(), curve->vecY.size());
    QPointF self;
    ValueToPixel(curve->vecX[i], curve->vecY[i], self);
    m_ptAnchor = QPoint(PixelInt(self.x()), PixelInt(self.y()));
    m_nSelPoint = pick;
    m_bShowValue = true;
    m_dValueX = curve->vecX[i];
    m_dValueY = curve->vecY[i];
    // A neighbour that is missing or cannot be converted leaves its index at -1, and RubberLines
    // then omits that side.
    if (i > 0 && ValueToPixel(curve->vecX[i - 1], curve->vecY[i - 1], m_ptPrev))
        m_nPrevPoint = pick - 1;
    if (i + 1 < n && ValueToPixel(curve->vecX[i + 1], curve->vecY[i + 1], m_ptNext))
        m_nNextPoint = pick + 1;
    const QRegion before = OverlayRegion();
    m_bDragging = true;
    update(before + OverlayRegion());
}

// Updates the overlay alone: the curve keeps its values until the button is released, so the drawn
// curve stays put while the rubber lines follow the pointer.
void CSecChartPointEdit::OnMouseMove(const QPointF& pos)
{
    if (!m_bPanning && !m_bDragging)
        return;
    const QRegion before = OverlayRegion();
    if (m_bPanning) {
        m_ptCurrent = pos.toPoint();
    } else {
        m_ptAnchor = pos.toPoint();
        // The read-out follows the value the vertex would take here.
        const QPointF v = PixelToValue(pos);
        if (std::isfinite(v.x()) && std::isfinite(v.y())) {
            m_dValueX = v.x();
            m_dValueY = v.y();
        }
    }
    update(before + OverlayRegion());
}

// Ends the drag by writing the pointer position back into the curve, in memory only. The extent is
// not rebuilt, so the axes keep their range even if the vertex lands outside it.
void CSecChartPointEdit::OnLButtonUp(const QPointF& pos)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    PointCurve* curve = CurrentCurve();
    if (curve && m_nSelPoint >= 0 && static_cast<std::size_t>(m_nSelPoint) < curve->vecX.size()
        && static_cast<std::size_t>(m_nSelPoint) < curve->vecY.size()) {
        const std::size_t i = static_cast<std::size_t>(m_nSelPoint);
        const QPointF v = PixelToValue(pos);
        // A value beyond the double range (a drop far out on a wide
        // logarithmic axis) keeps the old one.
        if (std::isfinite(v.x()))
            curve->vecX[i] = v.x();
        if (std::isfinite(v.y()))
            curve->vecY[i] = v.y();
        m_dValueX = curve->vecX[i];
        m_dValueY = curve->vecY[i];
        m_bShowValue = true;
    }
    m_bBufferValid = false;
    update();
}

// Starts a pan unless a vertex is being dragged; together with the check in OnLButtonDown this
// keeps the two actions from overlapping.
void CSecChartPointEdit::OnRButtonDown(const QPointF& pos)
{
    if (m_bDragging)
        return;
    setFocus(Qt::MouseFocusReason);
    const QRegion before = OverlayRegion();
    m_bPanning = true;
    m_ptAnchor = m_ptCurrent = pos.toPoint();
    update(before + OverlayRegion());
}

void CSecChartPointEdit::OnRButtonUp(const QPointF& pos)
{
    if (!m_bPanning)
        return;
    m_ptCurrent = pos.toPoint();
    m_bPanning = false;
    // The content follows the pointer: pressing at 300 and releasing at 250 raises an offset of 80
    // to 130. At zoom 1 the clamp brings it back to 0, so there is nothing to pan.
    const double x = m_nOffsetX + m_ptAnchor.x() - pos.x();
    const double y = m_nOffsetY + m_ptAnchor.y() - pos.y();
    m_nOffsetX = ClampOffset(x, m_rcPlot.width(), m_dZoom);
    m_nOffsetY = ClampOffset(y, m_rcPlot.height(), m_dZoom);
    m_bBufferValid = false;
    update();
}

// Zooms by one step about the pointer and returns whether the zoom changed. It does nothing during
// a drag, whose stored neighbour pixels belong to the current transform.
bool CSecChartPointEdit::OnMouseWheel(const QPointF& pos, int delta)
{
    if (m_bDragging || !CurrentCurve())
        return false;
    const double old = m_dZoom;
    const double zoom = delta > 0 ? std::min(old * kZoomStep, kMaxZoom) : std::max(old / kZoomStep, 1.0);
    if (zoom == old)
        return false;
    PrepareTransform();
    if (!HasView())
        return false;
    const double dx = pos.x() - m_rcPlot.left();
    const double dy = pos.y() - m_rcPlot.top();
    // Keeps the spot under the pointer in place by scaling its canvas position and subtracting the
    // pointer's distance again. Going from zoom 1 to 2 with the pointer 100 pixels into the plot,
    // the offset becomes (0 + 100) / 1 * 2 - 100 = 100. Near the edges the clamp may shift the
    // spot.
    m_nOffsetX = ClampOffset((m_nOffsetX + dx) / old * zoom - dx, m_rcPlot.width(), zoom);
    m_nOffsetY = ClampOffset((m_nOffsetY + dy) / old * zoom - dy, m_rcPlot.height(), zoom);
    m_dZoom = zoom;
    m_bBufferValid = false;
    update();
    return true;
}

void CSecChartPointEdit::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(pos);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(pos);
    else
        QWidget::mousePressEvent(event);
}

void CSecChartPointEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(pos);
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(pos);
    else
        QWidget::mouseReleaseEvent(event);
}

void CSecChartPointEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPanning && !m_bDragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    OnMouseMove(event->position());
}

void CSecChartPointEdit::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->position(), event->angleDelta().y());
    // Accepted even when the zoom is at its limit, so that a parent widget does not start
    // scrolling instead.
    event->accept();
}

void CSecChartPointEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button pans; no parent menu on top of it.
    event->accept();
}

} // namespace zr::section
