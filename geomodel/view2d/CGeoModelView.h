#pragma once
// The 2-D view of one plan or section layer of a geological model: the
// layer drawn into an off-screen image only when it changed; pan, drag zoom,
// one zoom per burst of wheel notches, fit, scroll bars, the status text
// and the axis-strip marks reuse that image, and rubber bands are overlays
// painted after it.
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/GMLayerHitIndex.h"
#include "platform/ui/ZrView.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QResizeEvent;
class QScrollBar;
class QTimer;
class QWheelEvent;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

class CGeoModelDoc;

enum GeoModelNavMode { kNavNone = 0x1000, kNavPan = 0x1002, kNavDragZoom = 0x1003 };

// The point input of a view (the section line on a plan is a polyline).
enum GeoModelInputState { kInputNone = 0x3000, kInputPolyline = 0x3003 };

inline constexpr int kCmdGeoResetView = 33568;
inline constexpr int kCmdGeoPan = 33569;
inline constexpr int kCmdGeoDragZoom = 33570;
inline constexpr int kCmdGeoDeleteData = 33660;
inline constexpr int kCmdGeoFinish = 12293;
inline constexpr int kCmdGeoEditData = 33574;
// The layer commands of the view's context menu.
inline constexpr int kCmdGeoLayerShowSet = 16385;
inline constexpr int kCmdGeoLayerProperty = 16386;
inline constexpr int kCmdGeoHideOccurrence = 16387;
inline constexpr int kCmdGeoHideFeature = 16388;
// Navigation ids without menu or button: 4097 resets the view, the others
// are navigation modes.
inline constexpr int kCmdGeoNavFirst = 4096;
inline constexpr int kCmdGeoNavLast = 4128;
inline constexpr int kCmdGeoNavReset = 4097;
// Edit-mode ids without menu or button: each sets its mode (0x2000 when it
// already is the mode).
inline constexpr int kCmdGeoEditModeFirst = 8192;
inline constexpr int kCmdGeoEditModeLast = 8224;

// How long a burst of wheel notches waits before its one zoom.
inline constexpr int kGeoWheelCommitMs = 400;

class CGeoModelView : public ZrView {
    Q_OBJECT
public:
    explicit CGeoModelView(QWidget* parent = nullptr);
    ~CGeoModelView() override;

    void SetLayer(strata::C2DGMLayer* layer) { m_layer = layer; }
    strata::C2DGMLayer* GetLayer() const { return m_layer; }
    CGeoModelDoc* GetGeoDoc() const;
    strata::ZrGeoModelBase* GetModel() const { return m_model; }

    // Takes the document's model and makes the white off-screen image.
    void InitView();
    // Stores the flag and repaints; true draws the layer again.
    void Redraw(bool rebuild);
    void SetEditMode(int mode);
    int GetEditMode() const { return m_editMode; }
    void OnResetView();
    void ZoomToRect(const QRect& r);
    // kind 1: origin += offset; 2: scale *= factor; 3: zoom about the centre.
    void ChangeView(const QPoint& offset, double factor, int kind);
    void UpdateScrollBars();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

    // The widget the layer is drawn on; client coordinates are its own.
    QWidget* Viewport() const { return m_viewport; }
    QRect ClientRect() const;
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    // The scroll sizes last set (zero before the first rebuild).
    QSize ScrollSizes() const { return m_scrollSize; }

    int NavMode() const { return m_navMode; }
    bool RebuildPending() const { return m_rebuild; }
    const QImage& OffscreenImage() const { return m_image; }

    // The wheel burst: pending until its timer commits the accumulated
    // factor with one zoom about the centre.
    bool WheelPending() const { return m_wheelPending; }
    double WheelFactor() const { return m_wheelFactor; }
    void OnWheelTimer();

    // The model coordinates under the cursor as the status bar shows them.
    QString StatusText() const { return m_statusText; }
    static QString FormatStatusText(const strata::Point3d& p);

    int InputState() const { return m_inputState; }
    const std::vector<strata::Point3d>& InputPoints() const { return m_points; }
    // The context menu at a right release (empty: none).
    void FillContextMenu(QMenu& menu);
    // Ends the point input (12293) where the view is not drawing a section
    // line; point editing comes with the editing tools.
    virtual void OnFinish();

    // ---- editing ----
    const std::vector<strata::SingleFeature>& FeatureSelection() const { return m_features; }
    const std::vector<strata::SingleOccurrence>& OccurrenceSelection() const { return m_occurrences; }
    // Clear both selections, then select the stratum's shown feature points
    // (occurrences) of the layer. The caller repaints.
    void SelectStrataFeatures(const QString& stratum);
    void SelectStrataOccurrences(const QString& stratum);
    // 0 both, 1 feature points, 2 occurrences.
    void ClearSelection(int which);
    void OnEditData();
    void OnDeleteData();
    void OnLayerCommand(int id);
    // "Edit Data" is offered for one point in all, or for every point of one
    // feature line (no occurrence with them).
    bool EditDataOffered() const;
    // Runs a command of the context menu: the view's own, else the
    // document's.
    void DispatchCommand(int id);
    // Selected points being dragged, and by how much (client pixels).
    bool IsMoving() const { return m_moving; }
    QPoint DragOffset() const { return m_dragOffset; }
    // False while a selection polygon is being drawn.
    bool PolygonClosed() const { return m_polygonClosed; }

signals:
    // For pane 2 of the main window's status bar (text and tip).
    void statusTextChanged(const QString& text);
    // A mouse button went down in the view.
    void viewActivated(CGeoModelView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void PaintView(QPainter& painter);
    // Drawn after the image in this order: edit-mode shapes, the polyline
    // input, points a dialog edits (the plan view adds its section cursor).
    virtual void PaintOverlays(QPainter& painter);
    // After the status text of a mouse move (the section view reports it).
    virtual void OnCursorModelPoint(const strata::Point3d& p);

    void MarkModified();
    // Runs a point or layer dialog with this view registered for the
    // library's refresh callback; the registration ends with the dialog.
    int RunPointDialog(const std::function<int()>& run);
    // After the layer's data changed: its tree branch and every view.
    void AfterDataChange();
    // The document's edit mode (and so every view's) back to No Operation.
    void ResetDocEditMode();
    void RedrawAllViews();
    void SetNavMode(int mode);
    void UpdateCursor();

    strata::C2DGMLayer* m_layer = nullptr;
    strata::ZrGeoModelBase* m_model = nullptr;
    QImage m_image;
    bool m_rebuild = true;
    int m_editMode = 0x2000;
    int m_navMode = kNavNone;
    int m_inputState = kInputNone;
    std::vector<strata::Point3d> m_points;
    std::vector<strata::SingleFeature> m_features;
    std::vector<strata::SingleOccurrence> m_occurrences;
    bool m_moving = false;
    QPoint m_dragOffset;
    bool m_polygonClosed = true;

private:
    void MousePress(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);
    void MouseRelease(QMouseEvent* e);
    void MouseDoubleClick(QMouseEvent* e);
    void ReleaseEdit(QPoint p);
    void AddOccurrenceAt(QPoint p);
    // Runs an add dialog with its go-on flag and acts on its answer; false
    // when the view went away meanwhile.
    bool RunAddDialog(const std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, bool& goOn)>& run);
    void PaintSelection(QPainter& painter);
    void PaintEditShapes(QPainter& painter);
    void PaintDialogPoints(QPainter& painter);
    void Wheel(QWheelEvent* e);
    void KeyPress(QKeyEvent* e);
    void PaintShifted(QPainter& painter, QPoint shift);
    void PaintWheelPreview(QPainter& painter);
    void PaintAxisMarks(QPainter& painter);
    void UpdateAxisMarks(QPoint p);
    void ScrollPress();
    void ScrollMoved();
    void ScrollRelease();
    QPoint ScrollPositions() const;

    QWidget* m_viewport = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QTimer* m_wheelTimer = nullptr;
    QSize m_scrollSize;
    bool m_buttonDown = false;
    bool m_wheelPending = false;
    double m_wheelFactor = 1.0;
    QPoint m_anchor, m_last;
    bool m_hasLast = false;
    bool m_scrollDrag = false;
    QPoint m_scrollStart, m_scrollNow;
    bool m_updatingBars = false;
    // The axis-strip marks: x in the horizontal strip, y in the vertical one.
    int m_markX = -1, m_markY = -1;
    QString m_statusText;
    QMetaObject::Connection m_docGone;
};

class CGeoModelPlanView : public CGeoModelView {
    Q_OBJECT
public:
    explicit CGeoModelPlanView(QWidget* parent = nullptr);

    // Starts drawing a new section line (the caller repaints).
    void ClearSectionLine();
    bool IsDrawingSectionLine() const { return m_sectionLine; }
    // The model point a section view's cursor is over; repaints without a
    // rebuild.
    void SetSectionCursor(const strata::Point3d& p);
    const strata::Point3d& SectionCursor() const { return m_sectionCursor; }
    void CompleteSectionLine();
    void OnFinish() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

protected:
    void PaintOverlays(QPainter& painter) override;
    // The new-section dialog with the drawn line: 1 added, 2 draw again.
    virtual int RunAddSectionDialog(const std::vector<QPointF>& planPoints, const QRect& sectionTabRect);

private:
    bool m_sectionLine = false;
    strata::Point3d m_sectionCursor{-3.4e38, -3.4e38, -3.4e38};
};

class CGeoModelSecView : public CGeoModelView {
    Q_OBJECT
public:
    explicit CGeoModelSecView(QWidget* parent = nullptr);

protected:
    void OnCursorModelPoint(const strata::Point3d& p) override;
};

// The view a point dialog repaints through the library's refresh callback:
// whoever opens a point dialog registers the view first, then enables the
// callback (EnableViewRefresh(GeoModelViewRefreshCallback)) and disables it
// when the dialog returns. One program-wide registration; null: none.
void SetGeoModelRefreshView(CGeoModelView* view);
CGeoModelView* GeoModelRefreshView();
// Sets the registered view's rebuild flag and repaints it at once; nothing
// without one.
void GeoModelViewRefreshCallback(bool rebuild);

} // namespace zr::geomodel
