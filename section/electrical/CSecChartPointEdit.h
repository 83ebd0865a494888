#pragma once
// The point-edit chart of the single-point sounding editor: one sounding
// curve (the values a list of X channels and a list of Y channels hold at one
// point of one line), either axis linear or logarithmic to a chosen base.
// The left button drags single vertices, the right button pans, the wheel
// zooms around the cursor. Every curve shown stays, with its edits, in
// m_vecCurves (keyed by line and point) until the owner empties it; the
// owner writes the cache back to the database.
//
// Drawing: the chart, its axes and its curve are rendered into a cached
// image only when it is invalid (a load, a drop, a pan or zoom, a resize).
// While a button is held, a pointer move repaints only the strips the
// rubber lines and the value read-out cover, over the cached image, so a
// drag frame costs a copy of a few thousand pixels.
//
// Axis units: data values on a linear axis, their logarithms to the axis's
// base on a logarithmic one. An axis without any valid value leaves the
// chart empty (no ticks, no curve, only the title); a logarithmic axis whose
// values all lie on one power is widened by a power on each side.
//
// The owner sets the configuration members, then calls LoadCurve (which
// makes the extent and ticks from them) and Render. Everything that maps,
// ticks or picks is a public member, so that it is checked without a
// window.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

class QContextMenuEvent;
class QMouseEvent;
class QPainter;
class QPaintEvent;
class QResizeEvent;
class QWheelEvent;
class ZrDataBase;

namespace zr::section {

// v := log_base(v). False, v unchanged, for v <= 0 (and for values that are
// no number); base 1 leaves v as it is and succeeds.
bool LogToBase(double& v, double base);

// Ticks of a linear axis over [lo, hi]: a step of 1, 2, 2.5 or 5 times a
// power of ten giving at most 10 divisions, at most 30 ticks. An equal lo and
// hi are first widened by 0.5 on each side (written back). An empty or
// unusable range (an unset bound, infinite or no number, lo > hi) gives no
// tick and leaves lo and hi as they are.
void MakeTicks(double& lo, double& hi, std::vector<double>& ticks);

// A tick label: AxisTickLabel's text (six decimals, then trailing zeros and a
// trailing point dropped: "100", "0.01", "-2.5"), with "-0" read as "0".
QString PointEditTickLabel(double value);

// The intermediate lines of a logarithmic axis between the ticks t0 and t1
// (exponents): the values b0 + k * (b1 - b0) / 10, k = 1, 2, ..., below b1,
// with b0 = base^t0 and b1 = base^t1. Empty for a degenerate pair.
std::vector<double> LogMinorValues(double t0, double t1, double base);

class CSecChartPointEdit : public QWidget {
    Q_OBJECT
public:
    // One cached curve: vertex i is (vecX[i], vecY[i]) for i below the
    // shorter size; ZR_NULL_VALUE marks a missing value.
    struct PointCurve {
        int nLine = -1;
        int nPoint = -1;
        std::vector<double> vecX, vecY;
    };

    // The bounds an empty extent starts from.
    static constexpr double kEmptyMin = 3.4e38;
    static constexpr double kEmptyMax = -3.4e38;
    // Pixel distance below which a press picks a vertex.
    static constexpr double kPickRadius = 10.0;
    static constexpr double kZoomStep = 1.2;
    static constexpr double kMaxZoom = 12000000.0;
    // Colour of the rubber lines of a pan or a vertex drag (0x00BBGGRR).
    static constexpr std::uint32_t kRubberColor = 0x9B9B9B;

    explicit CSecChartPointEdit(QWidget* parent = nullptr);
    ~CSecChartPointEdit() override;

    // Shows the curve of a line and point: the cached entry when there is
    // one with values, else one read from the database (one value per
    // channel) and appended to the cache. Resets zoom and pan, remakes the
    // extent, titles and ticks, and repaints. Nothing for a negative line or
    // point, no database or a line the database does not have.
    void LoadCurve(ZrDataBase* db, int line, int point);
    // Renders the cached image now and repaints.
    void Render();
    // For the owner after a resize or a change of the axes: the base scales
    // are recomputed from the plot size at the next rendering.
    void InvalidateScales();

    // ---- mapping, ticks and picking (no window needed) --------------------
    // Remakes the extent, ticks and labels of both axes from the shown curve.
    void UpdateExtent();
    // Plot rectangle of the current widget size and labels.
    void UpdatePlotRect();
    // Base scales (when stale), visible range, linear ticks and scales.
    void UpdateTransform();
    // The pixel of a vertex given by its stored values; false when a value
    // is missing or has no logarithm on a logarithmic axis.
    bool ValueToPixel(double x, double y, QPointF& pixel) const;
    // The stored values of a pixel: axis units raised to the base's power on
    // a logarithmic axis.
    QPointF PixelToValue(const QPointF& pixel) const;
    // Index of the shown vertex strictly nearest to `pos` when nearer than
    // kPickRadius, else -1.
    int PickVertex(const QPointF& pos) const;
    // The shown curve, nullptr when there is none.
    const PointCurve* CurrentCurve() const;
    PointCurve* CurrentCurve();
    // The cached image (valid after Render).
    const QImage& Image() const { return m_image; }

    // ---- mouse handlers (public, so that they are driven without events) --
    // Left press: picks the nearest vertex (PickVertex) and starts dragging
    // it, the read-out on with its values; no vertex near: nothing changes.
    void OnLButtonDown(const QPointF& pos);
    // Left release of a drag: the vertex takes the values of `pos` (no
    // clamping: it may leave the visible range) and the image is rendered
    // again, once.
    void OnLButtonUp(const QPointF& pos);
    // Right press and release: pan by the distance between them, clamped to
    // the zoomed canvas.
    void OnRButtonDown(const QPointF& pos);
    void OnRButtonUp(const QPointF& pos);
    // During a pan or a drag: moves the rubber lines (and, dragging, the
    // read-out) and repaints only what they cover, over the cached image.
    void OnMouseMove(const QPointF& pos);
    // A positive delta zooms in by kZoomStep, any other out; the point under
    // `pos` stays where it is. False when the zoom did not change.
    bool OnMouseWheel(const QPointF& pos, int delta);

    // ---- state ---------------------------------------------------------
    double m_dDataXMin = kEmptyMin, m_dDataXMax = kEmptyMax;
    double m_dDataYMin = kEmptyMin, m_dDataYMax = kEmptyMax;
    double m_dBaseScaleX = -1.0, m_dBaseScaleY = -1.0;
    double m_dViewXMin = kEmptyMin, m_dViewXMax = kEmptyMax;
    double m_dViewYMin = kEmptyMin, m_dViewYMax = kEmptyMax;
    double m_dScaleX = -1.0, m_dScaleY = -1.0;
    // Pan offsets in pixels into the zoomed canvas, X from the left, Y from
    // the top. Not rounded: whole pixels would let the point under the
    // cursor drift further at every wheel step (the error grows with the
    // zoom), and at the deepest zoom the canvas is far wider than an int.
    double m_nOffsetX = 0.0;
    double m_nOffsetY = 0.0;
    double m_dZoom = 1.0;
    // Plot rectangle in widget pixels; its bottom edge is top() + height().
    QRect m_rcPlot;
    QFont m_font;
    std::vector<double> m_arrXTick, m_arrYTick;
    QStringList m_arrXLabel, m_arrYLabel;
    QString m_strXTitle, m_strYTitle;
    bool m_bPanning = false;
    bool m_bDragging = false;
    QPoint m_ptAnchor;
    QPoint m_ptCurrent;
    int m_nCurCurve = -1;
    int m_nSelPoint = -1, m_nPrevPoint = -1, m_nNextPoint = -1;
    // Pixel positions of the dragged vertex's neighbours (unrounded: at a
    // deep zoom they may lie far outside the widget).
    QPointF m_ptPrev, m_ptNext;
    bool m_bBufferValid = false;
    bool m_bScaleStale = true;

    // ---- configuration (set by the owner) ------------------------------
    QString m_strTitle;
    std::vector<int> m_arrXChannel, m_arrYChannel;
    int m_nXLog = 1;
    double m_dXLogBase = 10.0;
    int m_nYLog = 1;
    double m_dYLogBase = 10.0;
    std::uint32_t m_clrCurve = 0;
    double m_dCurveWidth = 0.01;
    int m_nPointType = 0;
    double m_dPointSize = 1.0;
    std::uint32_t m_clrPoint = 200;
    int m_nMinorGrid = 1;
    std::uint32_t m_clrMinorGrid = 0xC0C0C0;

    std::vector<PointCurve> m_vecCurves;

    bool m_bShowValue = false;
    double m_dValueX = 0.0, m_dValueY = 0.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // True when both axes have a range and the plot has room: only then is
    // anything mapped, drawn or picked.
    bool HasView() const;
    int PlotRight() const;
    int PlotBottom() const;
    // The plot rectangle and transform of the current state, for handlers
    // that run before the invalid image was rendered again.
    void PrepareTransform();
    // Larger width and height of the first and the last Y label.
    void MeasureYLabels(int* width, int* height) const;
    void RenderImage();
    void DrawMinorGrid(QPainter& painter) const;
    void DrawCurve(QPainter& painter, const PointCurve& curve) const;
    void DrawAxes(QPainter& painter) const;
    // What is painted over the cached image: the rubber lines of a pan or a
    // vertex drag (cut to the widget) and the value read-out.
    std::vector<std::pair<QPointF, QPointF>> RubberLines() const;
    QString ReadOutText() const;
    QRect ReadOutRect() const;
    QRegion OverlayRegion() const;
    void PaintOverlays(QPainter& painter) const;

    QImage m_image;
    // The plot size the base scales were made for.
    QSize m_szScaled;
};

} // namespace zr::section
