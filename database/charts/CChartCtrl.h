#pragma once
// CChartCtrl: the chart control of the profile panes: a title, one shared X
// axis, any number of Y axes (the first left of the plot, the others right
// of it), a legend, optional spacer bars and grid lines, and the curves.
//
// The whole picture is drawn into a cached image only when told to
// (Render(), or a zoom or pan); painting copies that image and adds three
// cheap overlays: the translucent selection band, the marker dot and the
// focus bar. The first paint, and a paint after a resize that the owner has
// not rendered for, draw the picture first. RenderTo() draws the same picture
// on any painter (saving a pane as an image, printing, tests).
//
// Zoom and pan are a pair of zoom factors (1 to 80) and a pair of offsets in
// zoomed pixels applied to the axes at render time. The owner decides when
// the wheel zooms (ZoomAt) and when a drag pans (BeginDrag/EndDrag); the
// control itself takes no mouse input. Layout() tells the owner where the
// plot's left and right edges fall for the present size; the owner hands
// the edges it wants back through SetPlotEdges(), so that several charts can
// line their X axes up.
#include "CChartAxis.h"
#include "CChartSeries.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class CChartCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CChartCtrl(QWidget* parent = nullptr);
    ~CChartCtrl() override;

    // ---- Axes and series (owned by the chart) -------------------------------

    // The X axis, made on first request; FindXAxis never makes one.
    CChartAxis* GetXAxis();
    CChartAxis* FindXAxis() const { return m_xAxis.get(); }
    // A new Y axis, appended.
    CChartAxis* AddAxis();
    // A new series, appended, on the X axis when there is one.
    CChartSeries* AddSeries();
    CChartSeries* GetSeries(int index) const;
    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    int GetAxisCount() const { return static_cast<int>(m_yAxes.size()); }
    // Deletes every axis and series; title, options, zoom, offsets, markers
    // and locks stay.
    void RemoveAll();
    // The distinct Y axes of the series, in series order: the first is the
    // left axis, the others right axes.
    std::vector<CChartAxis*> AxesInUse() const;

    // ---- Options (stored only; the owner renders) -----------------------------

    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetTitle() const { return m_title; }
    void ShowXBands(int on) { m_xBands = on; }
    void ShowYBands(int on) { m_yBands = on; }
    void ShowXGrid(int on) { m_xGrid = on; }
    void ShowYGrid(int on) { m_yGrid = on; }
    void SetZoomLock(int on) { m_zoomLock = on; }
    void SetSyncLock(int on) { m_syncLock = on; }
    void SetActive(int on) { m_active = on; }
    int GetZoomLock() const { return m_zoomLock; }
    int GetSyncLock() const { return m_syncLock; }
    int GetActive() const { return m_active; }
    void SetBackground(const QColor& colour) { m_background = colour; }
    // Antialiased curves, frame and overlays (the default).
    void SetSmoothing(bool on) { m_smoothing = on; }

    // Device position of the marker dot; -1 for none.
    void SetMarker(double x, double y, const QColor& colour);
    // Device x range of the selection band; -1 for none.
    void SetSelection(double start, double end);
    void SetOffsets(int x, int y);
    // Zoom factors, kept between 1 and 80.
    void SetZoom(double x, double y);
    std::pair<double, double> GetZoom() const { return {m_xZoom, m_yZoom}; }
    std::pair<int, int> GetOffsets() const { return {m_xOffset, m_yOffset}; }
    double MarkerX() const { return m_markerX; }
    double MarkerY() const { return m_markerY; }
    double SelectionStart() const { return m_selectionStart; }
    double SelectionEnd() const { return m_selectionEnd; }

    // ---- Layout and drawing -----------------------------------------------------

    // Plot left and right for the present size (or for `client`).
    std::pair<int, int> Layout();
    std::pair<int, int> Layout(const QRect& client);
    // The plot edges the render uses.
    void SetPlotEdges(int left, int right);
    std::pair<int, int> PlotEdges() const { return {m_requestedLeft, m_requestedRight}; }
    // The plot area of the last layout or render.
    QRect PlotRect() const { return m_plot; }

    // Draws the picture into the cached image (does not repaint the window).
    void Render();
    // Draws the picture on any painter over `client` (background included).
    // `everySegment` draws every segment of the curves instead of reducing
    // them per pixel column (for comparisons).
    void RenderTo(QPainter& painter, const QRect& client, bool everySegment = false);
    // The overlays painted over the cached picture.
    void PaintOverlays(QPainter& painter);
    const QImage& Picture() const { return m_picture; }

    // ---- Zoom and pan -----------------------------------------------------------------

    // Wheel zoom about a point (screen coordinates, or client ones for
    // ZoomAtClient): delta > 0 zooms in by 1.2, otherwise out.
    void ZoomAt(int delta, const QPoint& screenPos);
    void ZoomAtClient(int delta, const QPoint& clientPos);
    void BeginDrag(const QPoint& clientPos);
    void EndDrag(const QPoint& clientPos);
    bool IsDragging() const { return m_dragging; }

    // ---- Legend -----------------------------------------------------------------------------

    QSize GetLegendSize() const;
    void DrawLegend(QPainter& painter, const QRect& box) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ClampOffsets();

    int m_requestedLeft = 0;
    int m_requestedRight = 0;
    QRect m_plot;
    QImage m_picture;
    QFont m_titleFont;
    QFont m_legendFont;
    bool m_rendered = false;
    int m_xOffset = 0;
    int m_yOffset = 0;
    double m_xZoom = 1.0;
    double m_yZoom = 1.0;
    QPoint m_dragStart;
    bool m_dragging = false;
    std::unique_ptr<CChartAxis> m_xAxis;
    std::vector<std::unique_ptr<CChartAxis>> m_yAxes;
    std::vector<std::unique_ptr<CChartSeries>> m_series;
    QColor m_background = QColor(240, 240, 240);
    QString m_title;
    int m_xBands = 0;
    int m_yBands = 0;
    int m_xGrid = 0;
    int m_yGrid = 0;
    int m_zoomLock = 0;
    int m_syncLock = 0;
    int m_active = 0;
    bool m_smoothing = true;
    double m_selectionStart = -1.0;
    double m_selectionEnd = -1.0;
    double m_markerX = -1.0;
    double m_markerY = -1.0;
    QColor m_markerColour = Qt::red;
};
