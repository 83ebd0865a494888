#pragma once
// The view of a page window (plan maps, section and integrated maps). It
// shows its document's page through one cached image of the page: a paint
// copies that image (mapped from the transform it was drawn at to the
// current one), fills what it does not cover white and draws the light
// overlays on top; the page itself is rendered only when it or its
// transform changed, in the background on a copy of the page's draw context,
// cancelled as soon as a newer change, an edit or the window's end makes it
// useless. Every gesture preview (pan drag, wheel burst, interactive zoom,
// scroll-bar thumb) is a mapping of that image, so it costs one copy
// whatever the page holds.
//
// Navigation moves only the page's zoom and device origin (the arithmetic is
// model::nav); a committed change marks the document modified. What a page
// kind adds (its modes, overlays, commands, the extent it scrolls over and
// the windows a scope covers) comes through the virtual hooks.
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrView.h"

#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/view/MapRenderJob.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;
class QTimer;

namespace zr::model {
class ZrBase;
} // namespace zr::model

namespace zr {

class MapEditScope;
class ZrPageDocument;

// What a drag with the left button does.
enum class MapViewOperation : int {
    None = 0x11300,
    Pan = 0x11301,
    ZoomOut = 0x11302,
    ZoomIn = 0x11303,
    MarqueeZoom = 0x11304,
    InteractiveZoom = 0x11306,
    DragLayer = 0x11307,
    DragView = 0x11308,
    ResizeHandle0 = 0x11500, // + handle 0..7
};

// What a click does while the operation is none.
enum class MapSelectMode : int {
    ViewSelection = 0x11001,
    LayerSelection = 0x11002,
    Cursor = 0x11003,
    CadEditing = 0x11005,
    Linkage = 0x11006,
    GridTool = 0x11007,
};

using model::MapOperateScope;

// What the view collects for a dialog's pick (MapPickSession).
enum class MapPickMode : int {
    None = 0x30000,
    OnePoint = 0x30001,
    Segments = 0x30002,
    Polyline = 0x30003,
    Rectangle = 0x30004,
};

// Cursor keys that no single mode value names.
inline constexpr int kMapCursorPointInput = 0x11311;
inline constexpr int kMapCursorArrow = 0x11312;

class ZrPageView : public ZrView {
    Q_OBJECT
public:
    // Navigation command ids every page view answers (OnCommand / OnUpdateCommand).
    static constexpr int kCmdPan = 32997;
    static constexpr int kCmdMarqueeZoom = 32990;
    static constexpr int kCmdZoomIn = 32993;
    static constexpr int kCmdZoomOut = 32991;
    static constexpr int kCmdInteractiveZoom = 32988;
    static constexpr int kCmdScopeCurrent = 33072;
    static constexpr int kCmdScopeAll = 33073;
    static constexpr int kCmdScopeOther = 33074;
    static constexpr int kCmdLayerCentred = 32996;
    static constexpr int kCmdFullPage = 32994;
    static constexpr int kCmdAllMapsFullPage = 33219;
    static constexpr int kCmdPaperBorder = 16960;        // 1000000 as a menu delivers it
    static constexpr int kCmdPaperBorderFull = 1000000; // the same, by its full id

    explicit ZrPageView(QWidget* parent = nullptr);
    ~ZrPageView() override;

    ZrPageDocument* GetPageDoc() const;
    // True while the document prints or exports its page: the viewport then
    // drops mouse, wheel and key input (the drawing reads the page, and a
    // hover or an edit would touch it).
    bool InputHeld() const;
    // The page's draw context; null without a page.
    model::MapDrawContext* Context() const;
    // The page shown; null without a document.
    virtual model::ZrBase* GetPage() const;
    // Binds the page's draw context to this window (client rectangle,
    // resolution, page and map rectangles, scales) and schedules the first
    // render.
    void OnInitialUpdate() override;
    void OnUpdate() override;
    // Lets the document go: every render of its page is stopped and waited
    // for. A window whose document is about to be deleted calls it first
    // (deleting the view does the same).
    void DetachDocument();

    // Repaints; with render the page is rendered anew first.
    void RefreshView(bool render);
    // Marks the cached image stale (a render follows) or current.
    void SetRenderDirty(bool dirty);
    bool IsRenderDirty() const { return m_renderDirty; }

    // Renders finished and shown since the view was made (tests, benchmarks).
    int RenderCount() const { return m_renderCount; }
    // Runs the event loop until no render job runs and none is pending;
    // false when that did not happen within timeoutMs.
    bool WaitForIdle(int timeoutMs);
    // The image the paints copy from (device pixels, white where nothing is).
    QImage CachedImage() const { return m_image; }
    // Milliseconds the last finished render took.
    double LastRenderMs() const { return m_lastRenderMs; }
    // Renders that took less than this run on the user-interface thread at
    // the next paint instead of in the background; a negative value always
    // renders in the background (tests, benchmarks).
    static void SetInlineRenderLimitMs(double ms);
    static double InlineRenderLimitMs();

    // The viewport the page is painted on (mouse input goes here) and the bars.
    QWidget* Viewport() const { return m_viewport; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    // The client rectangle in device pixels (the viewport's).
    model::ZrRect ClientRect() const;

    // The navigation tool of the left button.
    MapViewOperation Operation() const { return m_operation; }
    void SetOperation(MapViewOperation op);
    // Chooses a navigation tool; choosing the active one again returns to none.
    void ToggleOperation(MapViewOperation op);
    MapOperateScope Scope() const { return m_scope; }
    void SetScope(MapOperateScope scope);
    // The cursor key of the current modes (see the cursor table).
    virtual int CursorKey() const;

    // Navigation (all apply the scope and mark changed documents modified).
    // kind Pan moves by (dx, dy); kind Zoom scales by factor about the client centre.
    void ApplyNavigation(int dx, int dy, double factor, model::MapNavigationKind kind);
    // Fits a normalised device rectangle into the window.
    bool ZoomToRect(const model::ZrRect& rect);
    // Fits a rectangle of device doubles measured at zoom 1.
    bool ZoomToRectF(const model::D2DBox& deviceRect);
    // Fits a page extent as it lies at zoom 1: whole device pixels (the
    // other windows of the scope aligned through AlignRectFor) or device
    // doubles (aligned by their map rectangles). The zoom goes back when
    // this window could not be fitted.
    void FitPageExtent(const model::D2DBox& extent, bool wholePixels);
    // A page that was never placed in a window (a new page, a grid window):
    // fitted into this view now and again on every resize until its first
    // picture is shown, without marking the document modified.
    void FitPageWhenShown();
    void ZoomIn(); // one step about the client centre
    void ZoomOut();
    void UpdateScrollBars();

    // Input, forwarded from the viewport (tests may call them directly).
    virtual void HandleMousePress(QPoint p, Qt::MouseButton button);
    virtual void HandleMouseMove(QPoint p, Qt::MouseButtons buttons);
    virtual void HandleMouseRelease(QPoint p, Qt::MouseButton button);
    virtual void HandleDoubleClick(QPoint p, Qt::MouseButton button);
    // A key pressed while the viewport has the focus; true when it was used.
    virtual bool HandleKeyPress(int key, Qt::KeyboardModifiers modifiers);
    void HandleWheel(int delta);
    // Fires the wheel burst's zoom now (the 400 ms timer's work).
    void FlushWheel();
    bool WheelPreviewRunning() const { return m_wheelPreview; }
    double PendingZoomFactor() const { return m_pendingFactor; }

    // A dialog's pick (ZrPageViewPick.cpp). The points are in the page kind's
    // pick coordinates (PickPointAt): map coordinates on plan pages, page
    // coordinates on section pages.
    MapPickMode PickMode() const { return m_pickMode; }
    // The navigation tool none, then the pick mode; a page kind also leaves
    // its own modes.
    virtual void SetPickMode(MapPickMode mode);
    std::vector<model::D2DPoint>& PickedPoints() { return m_picked; }
    // The pick coordinates of a device pixel and back.
    virtual model::D2DPoint PickPointAt(QPoint p) const;
    virtual QPoint PickPointToDevice(const model::D2DPoint& p) const;

    // Every live page view of the process; the ones showing doc.
    static std::vector<ZrPageView*> AllPageViews();
    static std::vector<ZrPageView*> ViewsOf(const ZrPageDocument* doc);

    // The worker's hand-back: takes the images of the finished jobs.
    Q_INVOKABLE void OnJobsFinished();

signals:
    // The read-out for the status bar.
    void cursorTextChanged(const QString& text);
    // Zoom or origin committed (the frame refreshes its scale pane).
    void transformChanged();

protected:
    friend class MapEditScope;
    friend class ZrPageViewport;

    // The checked and enabled states of the navigation commands above; false
    // for any other id.
    bool UpdateNavigationCommand(int id, ZrCommandState& state) const;

    void showEvent(QShowEvent* event) override;

    // ---- hooks of a page kind ----
    // The page extent navigation fits and scrolls over (empty: none).
    virtual model::D2DBox NavigationExtent() const;
    // The other live views a navigation scope of this view covers; by
    // default the live views of this view's own class.
    virtual std::vector<ZrPageView*> ScopePeers() const;
    // The rectangle another view of the scope is aligned to; none by default.
    virtual std::optional<model::D2DBox> AlignRectFor(ZrPageView* other) const;
    // Drawn over the page image after each paint (device pixels).
    virtual void PaintOverlays(QPainter& painter);
    // What a render draws under the page (empty: nothing).
    virtual std::function<void(QPainter&, const model::MapDrawContext&)> MakeBorder() const;
    // The cursor of a key (CursorKey's values): Qt shapes and the SVG
    // cursors of the view's resources.
    virtual QCursor CursorFor(int key) const;

    // ---- a dialog's pick ----
    // Each answers true when the event went to the pick.
    bool PickPress(QPoint p, Qt::MouseButton button);
    bool PickMove(QPoint p, Qt::MouseButtons buttons);
    bool PickRelease(QPoint p, Qt::MouseButton button);
    bool PickKey(int key, Qt::KeyboardModifiers modifiers);
    void PaintPickOverlays(QPainter& painter);
    // The rubber line or rectangle from the last picked point to the
    // pointer, in device pixels; empty when none is shown.
    QRect PickRubberBounds() const;
    // True while another mode of the page kind holds the left button (a
    // navigation tool by default).
    virtual bool PickBlocked() const;

    // ---- shared helpers ----
    bool IsNavigable() const;
    void ApplyCursor();
    // A 32 × 32 cursor from the resources' SVG of that name.
    static QCursor SvgCursor(const QString& name, int hotX, int hotY);
    // The dotted rubber rectangle of the overlays.
    static void PaintRubberRect(QPainter& painter, const QRect& rect);

    // The navigation tools' part of the mouse input (pan drag, marquee,
    // interactive zoom, zoom in and out): each answers true when the event
    // went to the active tool.
    bool NavigationPress(QPoint p, Qt::MouseButton button);
    bool NavigationMove(QPoint p, Qt::MouseButtons buttons);
    bool NavigationRelease(QPoint p, Qt::MouseButton button);

    void PaintViewport(QPainter& painter, const QRect& exposed);
    // The mapping of the cached image onto the viewport for the current
    // transform and any gesture preview.
    QTransform ImageToViewport() const;
    QTransform PreviewTransform() const;
    MapImageTransform CurrentTransform() const;

    void BindDrawContext();
    void ScheduleRender();
    // FitPageWhenShown's fit of this view alone; false while it cannot be done.
    bool FitPendingPage();
    void OnRenderKick();
    void StartRender();
    bool RenderInline();
    // Cancels every job of this view; with wait, returns once none draws.
    void CancelRender(bool wait);
    void OnRenderFinished(const std::shared_ptr<MapRenderJobState>& state);
    void AcceptImage(MapRenderJobState& state);
    MapRenderRequest MakeRequest() const;
    bool CanRenderInline() const;
    bool RenderAllowed() const;
    bool HasPendingWork() const;
    void OnViewportResized();

    // A committed change of this view's transform.
    void TransformCommitted();
    std::vector<ZrPageView*> ScopeViews();
    static std::vector<model::nav::NavigationView> NavigationViews(const std::vector<ZrPageView*>& views,
                                                                   std::vector<model::D2DBox>& extents);
    static void ApplyEffects(const std::vector<ZrPageView*>& views,
                             const std::vector<model::nav::NavigationEffect>& effects);

    void OnScrollAction(QScrollBar* bar, int action);
    void OnThumbPressed();
    void OnThumbMoved();
    void OnThumbReleased();

    QWidget* m_viewport = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QTimer* m_wheelTimer = nullptr;
    QTimer* m_renderKick = nullptr;
    bool m_settingBars = false;

    // Cached page image and the transform it was drawn at.
    QImage m_image;
    MapImageTransform m_imageTransform;
    bool m_renderDirty = true;
    // Bumped by every change of what the page shows; an image of the current
    // generation may be shifted for a pan instead of drawn anew.
    quint64 m_pageGeneration = 1;
    quint64 m_imageGeneration = 0;
    int m_renderCount = 0;
    bool m_fitPending = false;
    double m_lastRenderMs = -1.0;
    std::shared_ptr<MapRenderJobState> m_job;               // the job whose image is wanted
    std::vector<std::shared_ptr<MapRenderJobState>> m_jobs; // every job not yet handed back

    bool m_bound = false;
    model::MapDrawContext* m_boundContext = nullptr;

    MapViewOperation m_operation = MapViewOperation::None;
    MapOperateScope m_scope = MapOperateScope::Current;

    // Gestures.
    bool m_leftDown = false;
    QPoint m_anchor;
    QPoint m_current;
    bool m_wheelPreview = false;
    double m_pendingFactor = 1.0;
    bool m_thumbDrag = false;
    QPoint m_thumbBefore; // (horizontal, vertical) positions at the press
    QPoint m_thumbNow;

    // A dialog's pick.
    MapPickMode m_pickMode = MapPickMode::None;
    std::vector<model::D2DPoint> m_picked;
    // The pointer's last place while points are picked: the free end of the
    // rubber line or rectangle.
    std::optional<QPoint> m_pickPointer;
    // What the last left press did for a pick, so that its release goes
    // the same way: 0 nothing, 1 a point taken, 2 a one-point pick's point
    // (the press went on to the page kind's own click handling too).
    int m_pickPress = 0;
};

} // namespace zr
