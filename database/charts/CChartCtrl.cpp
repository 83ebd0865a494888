/*
 * Draws a multi-axis line chart into a cached image and, on paint, copies that image to the widget
 * and lays the selection band, marker and active bar over it. Layout works out how much room the
 * labels and legend leave and returns the plot edges; the owner hands edges back through
 * SetPlotEdges, and RenderTo draws between those. Zoom and pan are held as a factor and a pixel
 * offset per direction, which RenderTo passes to the axes before the curves are prepared. The
 * plain setters just store values, so a change to the cached content needs Render and then update,
 * as the zoom and drag handlers do.
 */
#include "CChartCtrl.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// From zoom 1, 24 steps of 1.2 reach about 79.5, so the 25th is cut to 80.
constexpr double kChartMaxZoom = 80.0;
constexpr double kChartZoomStep = 1.2;

bool SameLegendGroup(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An offset kept between 0 and extent * (zoom - 1), so the zoomed picture
// never slides off the data; rounded, so that the data under the cursor
// does not creep one way notch after notch.
int ClampChartOffset(double offset, int extent, double zoom)
{
    // The zoomed plot is extent * zoom pixels long and extent of them show, so the difference is
    // the furthest pan. With extent 500 and zoom 1.5 it is 250, and an offset of 300 comes back as
    // 250. At zoom 1 it is 0, so no pan survives.
    const double most = std::max(0.0, std::floor(std::max(0, extent) * (zoom - 1.0)));
    // Written as a negated test so that NaN also gives 0 and never reaches lround.
    if (!(offset > 0.0))
        return 0;
    return static_cast<int>(std::lround(std::min(offset, most)));
}

// Prepares the curves' polylines, on several threads when there is enough to
// do: the work is a pass over every point, independent per series.
void PrepareChartLines(const std::vector<std::unique_ptr<CChartSeries>>& series, bool everySegment,
                  double pixelsPerUnit)
{
    std::size_t total = 0;
    for (const auto& s : series)
        total += s->GetPointCount();
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. More
    // threads than series would have nothing to do.
    const std::size_t threads =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), series.size(), 8});
    if (total < 200000 || threads < 2) {
        for (const auto& s : series)
            s->PrepareLine(everySegment, pixelsPerUnit);
        return;
    }
    // Shared counter: each increment hands out one index, so no series is prepared twice and a
    // thread that finishes a short series simply takes the next.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < series.size(); i = next++)
            series[i]->PrepareLine(everySegment, pixelsPerUnit);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread works too, which is why the pool holds one thread fewer than the count.
    work();
    // The workers use this function's locals by reference and the caller draws the prepared lines
    // straight afterwards, so all must have finished before returning.
    for (std::thread& t : pool)
        t.join();
}

} // namespace

CChartCtrl::CChartCtrl(QWidget* parent)
    : QWidget(parent)
    , m_titleFont(ChartFont(QStringLiteral("Arial"), 20))
    , m_legendFont(ChartFont(QStringLiteral("Arial"), 10))
{
    // Qt no longer clears the widget before a paint event, so paintEvent has to cover the whole
    // area itself, by the picture or by a background fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CChartCtrl::~CChartCtrl() = default;

// Creates the axis on first use. The control owns it, and the pointer is valid until RemoveAll or
// destruction.
CChartAxis* CChartCtrl::GetXAxis()
{
    if (!m_xAxis)
        m_xAxis = std::make_unique<CChartAxis>();
    return m_xAxis.get();
}

CChartAxis* CChartCtrl::AddAxis()
{
    // Held by pointer, so addresses already given out stay valid when the vector grows. The axis
    // gets a strip and is drawn only once a series refers to it, because layout and drawing go
    // through AxesInUse.
    m_yAxes.push_back(std::make_unique<CChartAxis>());
    return m_yAxes.back().get();
}

CChartSeries* CChartCtrl::AddSeries()
{
    m_series.push_back(std::make_unique<CChartSeries>());
    // Takes the x axis as it is now, which is null if GetXAxis has not been called yet; creating
    // the axis later does not attach it to series added earlier.
    m_series.back()->SetXAxis(m_xAxis.get());
    return m_series.back().get();
}

CChartSeries* CChartCtrl::GetSeries(int index) const
{
    if (index < 0 || index >= GetSeriesCount())
        return nullptr;
    return m_series[static_cast<std::size_t>(index)].get();
}

void CChartCtrl::RemoveAll()
{
    // Series first: they borrow the axes.
    m_series.clear();
    m_yAxes.clear();
    m_xAxis.reset();
}

// Distinct y axes in the order in which the series first use them. The order matters: the first
// one is placed left of the plot, the others right of it.
std::vector<CChartAxis*> CChartCtrl::AxesInUse() const
{
    std::vector<CChartAxis*> axes;
    for (const auto& s : m_series) {
        CChartAxis* a = s->GetYAxis();
        if (a && std::find(axes.begin(), axes.end(), a) == axes.end())
            axes.push_back(a);
    }
    return axes;
}

// Widget pixels, not data values; -1 in either coordinate hides the marker. It is an overlay, so a
// repaint shows it without a new Render.
void CChartCtrl::SetMarker(double x, double y, const QColor& colour)
{
    m_markerX = x;
    m_markerY = y;
    m_markerColour = colour;
}

void CChartCtrl::SetSelection(double start, double end)
{
    m_selectionStart = start;
    m_selectionEnd = end;
}

// Stored without limits; ClampOffsets brings the values into range once the plot size and zoom are
// known.
void CChartCtrl::SetOffsets(int x, int y)
{
    m_xOffset = x;
    m_yOffset = y;
}

void CChartCtrl::SetZoom(double x, double y)
{
    // NaN fails the comparison and becomes 1, like any factor below 1.
    auto keep = [](double z) { return z >= 1.0 ? std::min(z, kChartMaxZoom) : 1.0; };
    m_xZoom = keep(x);
    m_yZoom = keep(y);
}

void CChartCtrl::SetPlotEdges(int left, int right)
{
    m_requestedLeft = left;
    m_requestedRight = right;
}

std::pair<int, int> CChartCtrl::Layout()
{
    return Layout(rect());
}

// Label sizes come from the axes' ticks, so the ranges should be set first; an axis without ticks
// takes no label width. For a client 800 wide, a legend 135 wide, left labels of 40 and one right
// axis of 30: left is 10 + 40 = 50, right is 790 - 165 - 40 = 585.
std::pair<int, int> CChartCtrl::Layout(const QRect& client)
{
    int left = client.x() + 10;
    int top = client.y() + 10;
    int right = client.x() + client.width() - 10;
    int bottom = client.y() + client.height() - 10;

    top += QFontMetrics(m_titleFont).height() + 10;
    const QSize legend = GetLegendSize();
    // The 30 pixels are the gap of 10 before the legend box and the box's padding of 10 on both
    // sides, as RenderTo draws it.
    right -= legend.width() + 30;
    if (m_xAxis) {
        int w = 0, h = 0;
        m_xAxis->GetLabelSize(w, h);
        bottom -= h;
        m_xAxis->SetRect(QRect(left, bottom, std::max(0, right - left), h));
    }
    const std::vector<CChartAxis*> axes = AxesInUse();
    if (!axes.empty()) {
        int w = 0, h = 0;
        axes.front()->GetLabelSize(w, h);
        left += w;
        axes.front()->SetRect(QRect(left - w, top, w, std::max(0, bottom - top)));
        // Runs from the last axis down to the second, moving inwards, so the second axis ends up
        // next to the plot.
        for (std::size_t i = axes.size() - 1; i >= 1; --i) {
            int rw = 0, rh = 0;
            axes[i]->GetLabelSize(rw, rh);
            right -= rw + 10;
            axes[i]->SetRect(QRect(right, top, rw, std::max(0, bottom - top)));
        }
    }
    m_plot = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    return {left, right};
}

void CChartCtrl::Render()
{
    // The image is sized in device pixels but carries the ratio, so RenderTo can work in logical
    // coordinates on any screen.
    const qreal dpr = devicePixelRatioF();
    if (width() <= 0 || height() <= 0) {
        m_picture = QImage();
        return;
    }
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    RenderTo(painter, rect());
    // The painter must let go of the image before it is moved away.
    painter.end();
    m_picture = std::move(image);
}

// Works on any painter and client rectangle, but also updates the axes' strips, their visible
// ranges and m_plot, which the zoom and drag handlers then measure against.
void CChartCtrl::RenderTo(QPainter& painter, const QRect& client, bool everySegment)
{
    painter.save();
    painter.fillRect(client, m_background);

    const int left = m_requestedLeft;
    const int right = m_requestedRight;
    int top = client.y() + 10;
    int bottom = client.y() + client.height() - 10;

    const QFontMetrics titleMetrics(m_titleFont);
    const int titleHeight = titleMetrics.height();
    const QRect titleStrip(left, top, std::max(0, right - left), titleHeight);
    top += titleHeight + 10;

    if (m_xAxis) {
        int w = 0, h = 0;
        m_xAxis->GetLabelSize(w, h);
        m_xAxis->SetRect(QRect(left, bottom - h, std::max(0, right - left), h));
        bottom -= h;
    }
    const int plotHeight = std::max(0, bottom - top);
    const std::vector<CChartAxis*> axes = AxesInUse();
    // Right-hand axes are stacked outwards from the plot edge; x ends behind the last one, where
    // the legend box starts.
    int x = right;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        int w = 0, h = 0;
        axes[i]->GetLabelSize(w, h);
        if (i == 0) {
            axes[i]->SetRect(QRect(left - w, top, w, plotHeight));
        } else {
            axes[i]->SetRect(QRect(x, top, w, plotHeight));
            x += w;
        }
    }
    const QSize legend = GetLegendSize();
    const QRect legendBox(x + 10, top, legend.width() + 20, legend.height() + 20);
    m_plot = QRect(left, top, std::max(0, right - left), plotHeight);

    painter.setRenderHint(QPainter::Antialiasing, m_smoothing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        painter.save();
        // Half a pixel puts the one-pixel frame on pixel centres; with antialiasing it would
        // otherwise smear over two rows.
        painter.translate(0.5, 0.5);
        painter.setPen(QPen(QColor(192, 192, 192), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left, top, right - left, plotHeight));
        painter.restore();
    }

    painter.setFont(m_titleFont);
    painter.setPen(Qt::black);
    // Far wider than any plot, so a title longer than the plot stays centred on it and is not cut
    // at the strip's ends.
    constexpr int kWide = 20000;
    const int titleCentre = (titleStrip.x() + titleStrip.x() + titleStrip.width()) / 2;
    painter.drawText(QRect(titleCentre - kWide / 2, titleStrip.y(), kWide, titleHeight),
                     Qt::AlignHCenter | Qt::AlignTop, m_title);
    DrawLegend(painter, legendBox);

    // Without series just the background, frame, title and an empty legend box are drawn.
    if (!m_series.empty()) {
        if (m_xAxis) {
            m_xAxis->ApplyZoom(m_xOffset, m_yOffset, m_xZoom);
            if (m_xBands)
                m_xAxis->DrawBands(painter, plotHeight);
            if (m_xGrid)
                m_xAxis->DrawGrid(painter, plotHeight);
            m_xAxis->Draw(painter, 1);
        }
        for (std::size_t i = 0; i < axes.size(); ++i) {
            axes[i]->ApplyZoom(m_xOffset, m_yOffset, m_yZoom);
            if (i == 0) {
                if (m_yBands)
                    axes[i]->DrawBands(painter, m_plot.width());
                if (m_yGrid)
                    axes[i]->DrawGrid(painter, m_plot.width());
                axes[i]->Draw(painter, 1);
            } else {
                axes[i]->Draw(painter, 0);
            }
        }
        painter.save();
        painter.setClipRect(m_plot);
        // Has to follow the ApplyZoom calls above, since the lines are prepared for the visible
        // ranges set there.
        PrepareChartLines(m_series, everySegment, CChartSeries::PixelsPerUnit(painter));
        for (const auto& s : m_series)
            s->DrawPrepared(painter);
        painter.restore();
    }
    painter.restore();
}

// Size of the legend's content without padding. The heights added here must match the steps of y
// in DrawLegend, or entries will run out of the box.
QSize CChartCtrl::GetLegendSize() const
{
    if (m_series.empty())
        return {0, 0};
    const QFontMetrics fm(m_legendFont);
    int width = 0;
    int height = 0;
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const CChartSeries& s = *m_series[i];
        if (s.GetGroupName().isEmpty()) {
            height += fm.height() + 5;
            width = std::max(width, fm.horizontalAdvance(s.GetName()));
            continue;
        }
        bool seen = false;
        // A group counts once, at its first member; later members are skipped by looking for an
        // earlier series with the same name.
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = SameLegendGroup(m_series[j]->GetGroupName(), s.GetGroupName());
        if (seen)
            continue;
        int members = 0;
        for (const auto& t : m_series)
            members += SameLegendGroup(t->GetGroupName(), s.GetGroupName()) ? 1 : 0;
        // Each member has a bar 3 pixels high, so five members with a font height of 10 take
        // max(10, 15) + 10 = 25.
        height += std::max(fm.height(), 3 * members) + 10;
        width = std::max(width, fm.horizontalAdvance(s.GetGroupName()));
    }
    // Room for the 30-pixel sample and the 5-pixel gap before the text.
    return {width + 35, height};
}

void CChartCtrl::DrawLegend(QPainter& painter, const QRect& box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, so it
    // is shrunk to stay on the filled area.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(m_legendFont);
    const QFontMetrics fm(m_legendFont);
    const int cy = fm.height();
    const int x = box.x() + 10;
    // y is the middle of a text line, not its top: samples are drawn at y and texts start cy / 2
    // above it.
    int y = box.y() + 10 + cy / 2;
    constexpr int kWide = 20000;
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const CChartSeries& s = *m_series[i];
        if (s.GetGroupName().isEmpty()) {
            // Going through rgb() drops the alpha, so a translucent curve still has a solid legend
            // sample.
            QPen pen(QColor(s.GetColour().rgb()), std::max(0, s.GetWidth()), ChartPenStyle(s.GetDashStyle()));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(x, y, x + 30, y);
            painter.setPen(Qt::black);
            painter.drawText(QRect(x + 35, y - cy / 2, kWide, cy), Qt::AlignLeft | Qt::AlignTop,
                             s.GetName());
            y += cy + 5;
            continue;
        }
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = SameLegendGroup(m_series[j]->GetGroupName(), s.GetGroupName());
        if (seen)
            continue;
        int k = 0;
        for (const auto& t : m_series) {
            if (!SameLegendGroup(t->GetGroupName(), s.GetGroupName()))
                continue;
            painter.fillRect(QRect(x, y + 3 * k, 30, 3), QColor(t->GetColour().rgb()));
            ++k;
        }
        painter.setPen(Qt::black);
        // Centres the name on the stack of bars. With y = 100, cy = 10 and five bars, the stack
        // covers 100 to 115 and the text starts at 100 - 5 + 7 = 102.
        painter.drawText(QRect(x + 35, y - cy / 2 + 3 * k / 2, kWide, cy),
                         Qt::AlignLeft | Qt::AlignTop, s.GetGroupName());
        y += std::max(cy, 3 * k) + 10;
    }
    painter.restore();
}

void CChartCtrl::PaintOverlays(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, m_smoothing);
    if (m_selectionStart != -1.0 && m_selectionEnd != -1.0) {
        m_plot.setLeft(m_requestedLeft);
        // QRect's right edge is inclusive, so the last column is one less than the requested edge.
        m_plot.setRight(m_requestedRight - 1);
        const double w = m_selectionEnd - m_selectionStart;
        // The limit keeps the conversion to int from overflowing and also turns NaN into 0; a zero
        // width then becomes one pixel, so that an empty selection still shows as a line.
        int width = std::abs(w) < 2e9 ? static_cast<int>(w) : 0;
        if (width == 0)
            width = 1;
        const QRectF band(m_selectionStart, m_plot.y(), width, m_plot.height());
        // A selection made leftwards has a negative width: from 200 to 150 gives -50, which
        // normalized() turns into the band from 150 to 200.
        painter.fillRect(band.normalized(), QColor(255, 0, 0, 125));
    }
    if (m_markerX != -1.0 && m_markerY != -1.0 && std::isfinite(m_markerX) &&
        std::isfinite(m_markerY)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(m_markerColour.rgb()));
        painter.drawEllipse(QRectF(m_markerX - 4, m_markerY - 4, 8, 8));
    }
    if (m_active == 1)
        painter.fillRect(QRect(0, 0, 2, height()), QColor(255, 20, 20));
    painter.restore();
}

void CChartCtrl::paintEvent(QPaintEvent*)
{
    const QSize wanted = size() * devicePixelRatioF();
    // Renders anew just for the first paint or a changed size or pixel ratio; otherwise the cached
    // picture is reused, even if series or ranges have changed since.
    if (!m_rendered || m_picture.size() != wanted) {
        Render();
        m_rendered = true;
    }
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), m_background);
    else
        painter.drawImage(QPoint(0, 0), m_picture);
    PaintOverlays(painter);
}

// Uses the plot size of the latest layout or render, so call it after those and after setting the
// zoom.
void CChartCtrl::ClampOffsets()
{
    m_xOffset = ClampChartOffset(m_xOffset, m_plot.width(), m_xZoom);
    m_yOffset = ClampChartOffset(m_yOffset, m_plot.height(), m_yZoom);
}

void CChartCtrl::ZoomAt(int delta, const QPoint& screenPos)
{
    ZoomAtClient(delta, mapFromGlobal(screenPos));
}

// A positive delta zooms in one step, anything else zooms out one step, whatever its size.
void CChartCtrl::ZoomAtClient(int delta, const QPoint& clientPos)
{
    double xZoom = m_xZoom;
    double yZoom = m_yZoom;
    if (delta > 0) {
        xZoom = std::min(xZoom * kChartZoomStep, kChartMaxZoom);
        yZoom = std::min(yZoom * kChartZoomStep, kChartMaxZoom);
    } else {
        xZoom = std::max(xZoom / kChartZoomStep, 1.0);
        yZoom = std::max(yZoom / kChartZoomStep, 1.0);
    }
    // Both factors are already at their limit: the overlays stay and nothing is redrawn.
    if (xZoom == m_xZoom && yZoom == m_yZoom)
        return;
    // Selection and marker are pixel positions and would point at other data after the zoom.
    m_selectionStart = m_selectionEnd = -1.0;
    m_markerX = m_markerY = -1.0;
    // Keep the data under the cursor under it.
    const double dx = clientPos.x() - m_plot.x();
    const double dy = clientPos.y() - m_plot.y();
    // Offset plus cursor distance is the cursor's place in the zoomed plot; it is scaled to the
    // new zoom and the distance taken off again. From zoom 1 to 1.2 with offset 0 and the cursor
    // 100 pixels in, the offset becomes 120 - 100 = 20. The old factors are needed here, so they
    // are replaced afterwards.
    m_xOffset = ClampChartOffset((m_xOffset + dx) / m_xZoom * xZoom - dx, m_plot.width(), xZoom);
    m_yOffset = ClampChartOffset((m_yOffset + dy) / m_yZoom * yZoom - dy, m_plot.height(), yZoom);
    m_xZoom = xZoom;
    m_yZoom = yZoom;
    Render();
    update();
}

// Only notes the start point; the picture stays put during the drag and the pan is applied in
// EndDrag.
void CChartCtrl::BeginDrag(const QPoint& clientPos)
{
    m_selectionStart = m_selectionEnd = -1.0;
    m_markerX = m_markerY = -1.0;
    setFocus(Qt::MouseFocusReason);
    update();
    m_dragging = true;
    m_dragStart = clientPos;
}

void CChartCtrl::EndDrag(const QPoint& clientPos)
{
    // A release without a preceding BeginDrag must not pan from a stale start point.
    if (!m_dragging)
        return;
    m_dragging = false;
    // Dragging left raises the offset and shows data further right: from 300 to 250 adds 50. The
    // sum is done in double so it cannot overflow an int before it is clamped.
    m_xOffset = ClampChartOffset(double(m_xOffset) + m_dragStart.x() - clientPos.x(), m_plot.width(),
                            m_xZoom);
    m_yOffset = ClampChartOffset(double(m_yOffset) + m_dragStart.y() - clientPos.y(), m_plot.height(),
                            m_yZoom);
    Render();
    update();
}
