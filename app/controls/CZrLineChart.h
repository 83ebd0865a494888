#pragma once
// CZrLineChart: a lightweight chart of polylines of (x, y) doubles inside
// automatically labelled axes. The owner fills the series and the data
// extent and asks for a redraw; the chart pans with the right mouse button
// and zooms with the wheel.
//
// Drawing: the profile and axes are rendered once into a cached pixmap and
// then only copied on paint; anything that moves with the mouse (the pan
// line here, marks and selections in subclasses) is painted over the copy in
// paintEvent (DrawOverlay), so it never forces a new render. A series of
// millions of points is reduced to one vertical run per pixel column plus
// the joins between columns: the picture is the same as drawing every
// segment, at a cost bound by the plot width rather than the point count.
//
// Points that are not finite or are the null value 4294967295.0 are never
// drawn: they break the polyline.
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPainter;
class QFontMetrics;

struct ZrChartPoint {
    double x = 0.0;
    double y = 0.0;
};

// One series: points and their extent (maximum x, minimum x, maximum y,
// minimum y). A new series has no points and the empty extent.
struct LineParam {
    std::vector<ZrChartPoint> points;
    double maxX = -3.4e38;
    double minX = 3.4e38;
    double maxY = -3.4e38;
    double minY = 3.4e38;

    // Appends a point; a drawable one widens the extent.
    void AddPoint(double x, double y);
    // Recomputes the extent from the drawable points.
    void UpdateExtent();
    bool HasExtent() const { return minX <= maxX && minY <= maxY; }
};

class CZrLineChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double kEmptyMin = 3.4e38;
    static constexpr double kEmptyMax = -3.4e38;
    static constexpr double kMaxZoom = 12000000.0;
    static constexpr double kWheelStep = 1.2;
    static constexpr double kNullValue = 4294967295.0;

    explicit CZrLineChart(QWidget* parent = nullptr);
    ~CZrLineChart() override;

    // True for a point that can be drawn (finite, not the null value).
    static bool IsDrawable(double x, double y);

    // Round ticks for [min, max] (at most 30, none outside the range, the
    // first the first multiple of the step at or above min) and a printf
    // format with the decimals they need. A zero range is widened by 0.5 at
    // each end. An empty extent (min +3.4e38 or max -3.4e38) leaves ticks and
    // format as they are; an inverted or non-finite range empties the ticks.
    static void ComputeAxisTicks(double& min, double& max, std::vector<double>& ticks, QString& format);
    // Tick label text in a format made by ComputeAxisTicks; magnitudes from
    // 1e15 on in exponent form.
    static QString FormatTick(const QString& format, double value);

    // ---- what the owner sets -------------------------------------------
    std::vector<LineParam>& Series() { return m_series; }
    const std::vector<LineParam>& Series() const { return m_series; }
    void SetDataExtent(double minX, double maxX, double minY, double maxY);
    // The data extent of all series together (empty without points).
    void SetDataExtentFromSeries();
    // The owner's load step after filling the series and the data extent:
    // ticks of the data extent, no scroll, zoom 1, rescale, redraw.
    void ResetView();
    // After any change of data, scroll or zoom: render again at next paint.
    void InvalidatePicture();

    // ---- pan and zoom (what the mouse does) ------------------------------
    // Wheel step at a client point: in (zoom × 1.2, at most 12000000) or out
    // (÷ 1.2, at least 1), keeping the data under the point in place. False
    // when the zoom did not change (nothing is redrawn then).
    bool ZoomAt(const QPoint& clientPos, bool zoomIn);
    // Sets the zoom, keeping the data under `anchor` in place; clamps it to
    // [1, 12000000]. False when it did not change.
    bool SetZoomAt(double zoom, const QPoint& anchor);
    // Adds to the scroll offsets (pixels), clamps them and redraws.
    void ScrollBy(double dx, double dy);
    void ClampScroll();

    // ---- state ---------------------------------------------------------
    double Zoom() const { return m_zoom; }
    double ScrollX() const { return m_scrollX; }
    double ScrollY() const { return m_scrollY; }
    // Plot rectangle of the last render, in client pixels (right and bottom
    // exclusive).
    int PlotLeft() const { return m_plotLeft; }
    int PlotTop() const { return m_plotTop; }
    int PlotRight() const { return m_plotRight; }
    int PlotBottom() const { return m_plotBottom; }
    int PlotWidth() const { return m_plotRight - m_plotLeft; }
    int PlotHeight() const { return m_plotBottom - m_plotTop; }
    double DataMinX() const { return m_dataMinX; }
    double DataMaxX() const { return m_dataMaxX; }
    double DataMinY() const { return m_dataMinY; }
    double DataMaxY() const { return m_dataMaxY; }
    double ViewMinX() const { return m_viewMinX; }
    double ViewMaxX() const { return m_viewMaxX; }
    double ViewMinY() const { return m_viewMinY; }
    double ViewMaxY() const { return m_viewMaxY; }
    double ViewScaleX() const { return m_viewScaleX; }
    double ViewScaleY() const { return m_viewScaleY; }
    const std::vector<double>& XTicks() const { return m_xTicks; }
    const std::vector<double>& YTicks() const { return m_yTicks; }
    const QString& XFormat() const { return m_xFormat; }
    const QString& YFormat() const { return m_yFormat; }
    bool IsPictureValid() const { return m_pictureValid; }
    bool IsRightDragging() const { return m_rightDrag; }
    // Renders so far (tests check that paints reuse the picture).
    int RenderCount() const { return m_renderCount; }
    const QPixmap& Picture() const { return m_picture; }

    // Data to client pixels with the view of the last render (truncated as
    // the picture is drawn); coordinates far outside are clamped.
    QPoint DataToPixel(double x, double y) const;
    // Client pixels to data.
    void PixelToData(const QPointF& p, double& x, double& y) const;

    // ---- drawing ---------------------------------------------------------
    // Updates the view extent, ticks, formats and view scales from the data
    // extent, plot rectangle, scroll and zoom.
    void UpdateViewRange();
    // Width and height the y labels need (0 without y ticks).
    void MeasureAxisLabels(int& width, int& height, const QFontMetrics& metrics) const;
    void DrawAxes(QPainter& painter);
    // Renders the whole picture into the cached pixmap.
    void RenderChart();

    // Draws the drawable part of `series` inside the view rectangle, in
    // pixels of the plot rectangle, onto `painter`. With `reduce` true, runs
    // in one pixel column become one vertical line; false draws every
    // segment (kept for comparison). Returns the number of lines drawn.
    static int64_t DrawSeries(QPainter& painter, const LineParam& series, double viewMinX, double viewMaxX,
                              double viewMinY, double viewMaxY, double scaleX, double scaleY, int plotLeft,
                              int plotBottom, bool reduce = true);

    QSize sizeHint() const override { return QSize(400, 250); }
    QSize minimumSizeHint() const override { return QSize(60, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // Painted over the cached picture on every paint; the base draws the
    // pan line while the right button is held.
    virtual void DrawOverlay(QPainter& painter);

    bool ViewUsable() const;

    // Data extent (the whole picture at zoom 1).
    double m_dataMinX = kEmptyMin;
    double m_dataMaxX = kEmptyMax;
    double m_dataMinY = kEmptyMin;
    double m_dataMaxY = kEmptyMax;
    // Pixels per data unit at zoom 1.
    double m_baseScaleX = -1.0;
    double m_baseScaleY = -1.0;
    // What is shown now.
    double m_viewMinX = kEmptyMin;
    double m_viewMaxX = kEmptyMax;
    double m_viewMinY = kEmptyMin;
    double m_viewMaxY = kEmptyMax;
    double m_viewScaleX = -1.0;
    double m_viewScaleY = -1.0;
    // How far the zoomed picture is moved right and down (pixels). Kept in a
    // double: at high zoom it outgrows 32 bits.
    double m_scrollX = 0.0;
    double m_scrollY = 0.0;
    double m_zoom = 1.0;
    int m_plotLeft = 0;
    int m_plotTop = 0;
    int m_plotRight = 0;
    int m_plotBottom = 0;
    QFont m_labelFont;
    QString m_xFormat;
    QString m_yFormat;
    std::vector<double> m_xTicks;
    std::vector<double> m_yTicks;
    QPixmap m_picture;
    bool m_rightDrag = false;
    QPoint m_dragStart;
    QPoint m_dragCurrent;
    std::vector<LineParam> m_series;
    QSize m_renderedSize;
    bool m_rendering = false;
    bool m_pictureValid = false;
    bool m_rescalePending = true;
    int m_renderCount = 0;
};
