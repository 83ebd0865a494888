#pragma once
// CLineDeployment: the picture beside the survey-line layout dialog. It shows
// every survey area of the dialog's list (its rings as blue outlines, its
// line pieces in the area's colour with an arrow head at each end) and the
// preview set of the inputs not yet added, with X and Y axes and tick labels.
// The mouse wheel zooms about the pointer, a right drag pans, and in locate
// mode a left click picks the reference point into the dialog's two edits.
//
// The picture is drawn into a cached image whenever the contents or the view
// change; a paint only copies it and draws the drag line over it. Every
// mouse operation is also a public call, so the dialog's tests drive it
// without a window on screen.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "processing/survey/SurveyLayout.h"

class QLineEdit;
class QPainter;

class CLineDeployment : public QWidget {
    Q_OBJECT
public:
    explicit CLineDeployment(QWidget* parent = nullptr);
    ~CLineDeployment() override;

    // ---- contents (set by the dialog, then FitToData and Render) ----------
    std::vector<AreaLayout>& Areas() { return m_areas; }
    const std::vector<AreaLayout>& Areas() const { return m_areas; }
    QString previewName;
    std::uint32_t previewColour = 0x002D2DFF; // RGB(255, 45, 45)
    std::vector<SurveyRing> previewRings;
    std::vector<LineSegment2d> previewPieces;
    // Empties the preview set; its pen becomes `colour`.
    void ResetPreview(std::uint32_t colour);
    // Whether the preview set repeats a listed area: same polygon path in any
    // letter case and as many pieces. Such a set is neither measured nor drawn.
    bool IsDuplicatePreview() const;

    // Recomputes the data extent from the rings (pieces are not measured),
    // 10 % margins on each side, and resets zoom and pan.
    void FitToData();
    // Draws the picture into the cached image and repaints.
    void Render();
    // The next render fits the data extent to the plot's aspect again.
    void RequestRefit() { m_refitPending = true; m_valid = false; }

    // ---- view ---------------------------------------------------------------
    double Zoom() const { return m_zoom; }
    int PanX() const { return m_panX; }
    int PanY() const { return m_panY; }
    // The largest zoom: 12,000,000, lowered so that a pan offset of the
    // zoomed picture, W · (zoom − 1) pixels, stays within ±2^30.
    double MaxZoom() const;
    // Sets zoom and pan directly (each clamped as the mouse would) and
    // invalidates the picture.
    void SetView(double zoom, int panX, int panY);
    // The area inside the axes, in client pixels; right and bottom are the
    // first pixels outside (x from left to left + width).
    int PlotLeft() const { return m_plotLeft; }
    int PlotTop() const { return m_plotTop; }
    int PlotRight() const { return m_plotRight; }
    int PlotBottom() const { return m_plotBottom; }
    double VisibleMinX() const { return m_visMinX; }
    double VisibleMaxX() const { return m_visMaxX; }
    double VisibleMinY() const { return m_visMinY; }
    double VisibleMaxY() const { return m_visMaxY; }
    double DataMinX() const { return m_dataMinX; }
    double DataMaxX() const { return m_dataMaxX; }
    double DataMinY() const { return m_dataMinY; }
    double DataMaxY() const { return m_dataMaxY; }
    const std::vector<double>& XTicks() const { return m_xTicks; }
    const std::vector<double>& YTicks() const { return m_yTicks; }
    QString XTickFormat() const { return m_xFormat; }
    QString YTickFormat() const { return m_yFormat; }
    bool IsPictureValid() const { return m_valid; }
    const QImage& Picture() const { return m_picture; }
    // How many times the picture was drawn (a change that needs no new
    // picture leaves it alone).
    int RenderCount() const { return m_renders; }

    // World and client pixels under the current view.
    QPointF WorldToPixel(double x, double y) const;
    QPointF PixelToWorld(double px, double py) const;

    // ---- mouse (the event handlers call these) -------------------------------
    // A wheel step at `pos`: delta > 0 zooms in by 1.2, else out; the world
    // point under the pointer stays in place. False when the zoom did not
    // change (nothing else happens then).
    bool WheelAt(const QPoint& pos, int delta);
    void RightPress(const QPoint& pos);
    void RightMove(const QPoint& pos);
    void RightRelease(const QPoint& pos);
    bool IsDragging() const { return m_dragging; }
    // Locate mode: every move writes the world point under the pointer into
    // the two edits; a left click writes it and ends the mode.
    void SetLocateMode(bool on, QLineEdit* xTarget = nullptr, QLineEdit* yTarget = nullptr);
    bool IsLocateMode() const { return m_locate; }
    void LocateMove(const QPoint& pos);
    void LocateClick(const QPoint& pos);

    // ---- the tick rule ------------------------------------------------------
    // Ticks over [min, max] (widened by ±0.5 when empty), at most 30, with
    // a printf format of the labels. Nothing happens for an unset range.
    static void ComputeTicks(double& min, double& max, std::vector<double>& ticks, QString& format);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Render without asking for a repaint (the paint itself uses it).
    void Draw();
    void UpdateViewTransform(int w, int h);
    void MeasureAxisLabels(int& width, int& height) const;
    void DrawAxes(QPainter& p) const;
    void DrawArea(QPainter& p, const std::vector<SurveyRing>& rings, const std::vector<LineSegment2d>& pieces,
                  std::uint32_t colour) const;
    void DrawArrowHead(QPainter& p, const QPointF& s, const QPointF& e) const;
    void WriteLocated(const QPoint& pos);
    void ClampPan();
    QString TickLabel(const QString& format, double value) const;

    std::vector<AreaLayout> m_areas;

    double m_dataMinX = 3.4e38, m_dataMaxX = -3.4e38, m_dataMinY = 3.4e38, m_dataMaxY = -3.4e38;
    double m_fitMinX = 3.4e38, m_fitMaxX = -3.4e38, m_fitMinY = 3.4e38, m_fitMaxY = -3.4e38;
    double m_baseScaleX = -1.0, m_baseScaleY = -1.0;
    double m_visMinX = 3.4e38, m_visMaxX = -3.4e38, m_visMinY = 3.4e38, m_visMaxY = -3.4e38;
    double m_scaleX = -1.0, m_scaleY = -1.0;
    int m_panX = 0;
    int m_panY = 0;
    double m_zoom = 1.0;
    int m_plotLeft = 0, m_plotTop = 0, m_plotRight = 0, m_plotBottom = 0;
    QString m_xFormat, m_yFormat;
    std::vector<double> m_xTicks, m_yTicks;
    QImage m_picture;
    bool m_dragging = false;
    QPoint m_dragStart, m_dragCurrent;
    bool m_refitPending = true;
    bool m_valid = false;
    int m_renders = 0;
    bool m_locate = false;
    QPointer<QLineEdit> m_locateX, m_locateY;
};
