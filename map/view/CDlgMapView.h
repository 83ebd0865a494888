#pragma once
// The view of a map window: a page view (cached image, background renders,
// navigation) of a plan page, with the map's modes, overlays, projection
// alignment of the other maps, read-out and commands.
#include "map/view/ZrPageView.h"

#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapMeasure.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrLayerTree.h"
#include "map/view/MapContextMenu.h"
#include "map/model/ZrBasemap.h"
#include "map/view/MapRenderJob.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CmImage;
class QPainter;
class QScrollBar;
class QTimer;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
class ZrHtyStack;
} // namespace zr::model

namespace zr::items {
class CLinePathPlot;
} // namespace zr::items

namespace zr {

class CMapDoc;
class MapEditScope;
class ZrCADToolBar;
class ZrCadHost;


enum class MapMeasureMode : int {
    None = 0x11400,
    Distance = 33159,
    Angle = 33160,
};

enum class MapGridTool : int {
    None = 0x20000,
    PointValue = 0x20001,
    ClipRectangles = 0x20002,
    ProfileLines = 0x20003,
};

// The value of a grid where it has none.
inline constexpr double kMapGridNullValue = 4294967295.0;

class CDlgMapView;

// The plan view a pick ran on: a request that targets a plan view gets that
// view back as the page view it picked on.
CDlgMapView& PlanViewOf(ZrPageView& view);

class CDlgMapView : public ZrPageView {
    Q_OBJECT
public:
    // Command ids the map view answers beside the navigation ones.
    static constexpr int kCmdSetXYZoomScale = 2326;

    explicit CDlgMapView(QWidget* parent = nullptr);
    ~CDlgMapView() override;

    CMapDoc* GetMapDoc() const;
    model::ZrBasemap* GetPage() const override;
    // Clears the page's current layer, then binds and renders as every page
    // view does.
    void OnInitialUpdate() override;

    // What a double click on a grid layer opens (the grid colour tool, which
    // lives with the dialogs); true when the grid was recoloured.
    using GridRecolourer = std::function<bool(CDlgMapView& view, model::CBaseGroup* grid)>;
    static void SetGridRecolourer(GridRecolourer recolour);

    // Mode fields.
    MapSelectMode SelectMode() const { return m_selectMode; }
    void SetSelectMode(MapSelectMode mode);
    MapMeasureMode MeasureMode() const { return m_measureMode; }
    MapGridTool GridTool() const { return m_gridTool; }
    // Operation, measuring, grid tool none and selection mode cursor, then the pick mode.
    void SetPickMode(MapPickMode mode) override;
    // Operation, measuring and pick mode none, selection mode grid tool, then the tool.
    void SetGridToolMode(MapGridTool tool);
    // The grid tools (CDlgMapViewGridTool.cpp). Their dialogs live with the
    // grid library's stand-ins, which install what each command and click
    // does; a further tool is one more command or click handler. Any other
    // view command whose dialog lives above the view (legends, symbol
    // editing, highlight settings) is installed the same way; an installed
    // command is asked before the view's own handlers.
    struct GridToolCommand {
        std::function<void(CDlgMapView& view)> run;
        // Null: enabled whenever the view holds a document.
        std::function<bool(const CDlgMapView& view)> enabled;
    };
    static void SetGridToolCommand(int id, GridToolCommand command);
    // A left press in grid tool `tool`, at a map point.
    using GridToolClick = std::function<void(CDlgMapView& view, const model::D2DPoint& at)>;
    static void SetGridToolClick(MapGridTool tool, GridToolClick click);
    // A pointer move (device pixels) and the overlay of grid tool `tool`,
    // for tools that draw rubber shapes while they collect points.
    using GridToolPointer = std::function<void(CDlgMapView& view, QPoint device)>;
    using GridToolPaint = std::function<void(CDlgMapView& view, QPainter& painter)>;
    static void SetGridToolFeedback(MapGridTool tool, GridToolPointer move, GridToolPaint paint);
    // The clip rectangle tool's two corners (map points, in drag order).
    using GridToolRectangle =
        std::function<void(CDlgMapView& view, const model::D2DPoint& first, const model::D2DPoint& second)>;
    static void SetGridToolRectangle(GridToolRectangle done);
    // True between the first and the second release of the clip rectangle.
    bool IsClipRectangleStarted() const { return m_clipStarted; }
    // True while the view edits its current layer with the CAD toolbar.
    bool IsCadEditing() const;
    // Starts editing the current layer when it is editable (the CAD toolbar
    // then takes this view's pointer input first); ends it.
    void BeginCadEditing();
    void ExitCadEditing();
    // Ends editing before a command that changes the page.
    void StopCadEditing();
    // The cursor key of the current modes (see the cursor table).
    int CursorKey() const override;
    bool PaperBorderShown() const { return m_paperBorder; }
    void SetPaperBorderShown(bool shown);
    void TogglePaperBorder();

    // Overlay state.
    model::D2DPoint MarkerPoint() const { return m_marker; }
    void SetMarkerPoint(const model::D2DPoint& p);
    // The measured line; null before the first click of a measurement.
    const model::MapMeasurement* MeasuredLine() const { return m_measureLine ? &*m_measureLine : nullptr; }
    model::CBaseGroup* GetCurrentGroup() const;
    // Makes the line-path layer of that key the one the linkage follows and
    // the page's current layer (a freshly drawn survey is worked on next).
    void LinkLinePathLayer(const QString& key);
    // The line-path layer linked to a database; null when none.
    items::CLinePathPlot* LinkLayer() const;

    // Navigation (all apply the scope and mark changed documents modified).
    void FullPage();
    void LayerCentred();
    void AllMapsFullPage();

    // The read-out for a pointer at device point p (empty without a page).
    QString CursorText(QPoint p) const;
    // The grid image's value at map point (x, y); kMapGridNullValue without one.
    static double GetGridValueAt(double x, double y, const CmImage* image);

    // Set XY Zoom Scale on this view's page (the dialog).
    void SetXYZoomScale();

    // Commands of the view (ids above).
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

    // Every live map view of the process; the ones showing doc.
    static std::vector<CDlgMapView*> AllViews();
    static std::vector<CDlgMapView*> ViewsOf(const CMapDoc* doc);

    // Input, forwarded from the viewport (tests may call them directly).
    void HandleMousePress(QPoint p, Qt::MouseButton button) override;
    void HandleMouseMove(QPoint p, Qt::MouseButtons buttons) override;
    void HandleMouseRelease(QPoint p, Qt::MouseButton button) override;
    void HandleDoubleClick(QPoint p, Qt::MouseButton button) override;
    // A key pressed while the viewport has the focus; true when it was used.
    bool HandleKeyPress(int key, Qt::KeyboardModifiers modifiers) override;

public slots:
    void OnPan() { ToggleOperation(MapViewOperation::Pan); }
    void OnMarqueeZoom() { ToggleOperation(MapViewOperation::MarqueeZoom); }
    void OnZoomInTool() { ToggleOperation(MapViewOperation::ZoomIn); }
    void OnZoomOutTool() { ToggleOperation(MapViewOperation::ZoomOut); }
    void OnInteractiveZoom() { ToggleOperation(MapViewOperation::InteractiveZoom); }
    void OnScopeCurrent() { SetScope(MapOperateScope::Current); }
    void OnScopeAll() { SetScope(MapOperateScope::All); }
    void OnScopeOther() { SetScope(MapOperateScope::Other); }

signals:
    // A measuring result for the status bar's message pane.
    void measureTextChanged(const QString& text);

public:
    // ---- selection ----
    // Makes group the current layer (null: none); another layer ends CAD
    // editing first; a layer also switches to layer selection. The layer
    // tree's selection follows.
    void SelectLayer(model::CBaseGroup* group);
    // Selects a view by name (empty: ignored): CAD editing ends, no current
    // layer, view selection. The layer tree's selection follows.
    void SelectView(const QString& name);
    QString GetCurrentViewName() const { return m_selectedView; }
    // The page's undo history; null without a document.
    model::ZrHtyStack* GetHistory() const;
    double ResizeFactor() const { return m_resizeFactor; }
    // The right-button menu for the current modes, as data.
    MapMenu BuildContextMenu();

protected:
    model::D2DBox NavigationExtent() const override;
    // The other live map views.
    std::vector<ZrPageView*> ScopePeers() const override;
    // Another map's data rectangle, converted between geographic and
    // projected coordinates when the two maps differ so.
    std::optional<model::D2DBox> AlignRectFor(ZrPageView* other) const override;
    void PaintOverlays(QPainter& painter) override;
    // The paper outline when it is shown (never in a grid window).
    std::function<void(QPainter&, const model::MapDrawContext&)> MakeBorder() const override;

private:
    friend class MapEditScope;

    bool IsGridWindowView() const;

    void PaintMapOverlays(QPainter& painter);
    // Makes the layer of that key (empty: none) the page's current one. The
    // current layer is drawn on top, and drawing reads it on the render
    // thread: a change is an edit of the page.
    void SetPageCurrentGroup(const QString& key);

    // The input of each way of working on the map, offered in this order:
    // CAD editing, a dialog's pick, then (with no navigation tool) measuring
    // and linkage, then selection. Each answers true when it used the event,
    // which then goes no further. Each lives in its own source file.

    // CAD editing (CDlgMapViewCad.cpp).
    bool CadPress(QPoint p, Qt::MouseButton button);
    bool CadMove(QPoint p, Qt::MouseButtons buttons);
    bool CadRelease(QPoint p, Qt::MouseButton button);
    bool CadDoubleClick(QPoint p);
    bool CadKey(int key, Qt::KeyboardModifiers modifiers);
    void PaintCadOverlays(QPainter& painter);
    bool CadCommand(int id);
    bool CadUpdateCommand(int id, ZrCommandState& state);
    // The CAD items of the right-button menu.
    void AddCadContextMenu(MapMenu& menu);
    // Before Last Step (undo true) or Next Step: the CAD toolbar lets go of
    // the feature it holds (and, for undo, of its sketch).
    void CadBeforeHistoryStep(bool undo);
    // Hands this view to the CAD toolbar; the toolbar, or null outside editing.
    ZrCADToolBar* CadAttach();

    // The grid tools (CDlgMapViewGridTool.cpp).
    bool GridToolPress(QPoint p, Qt::MouseButton button);
    bool GridToolMove(QPoint p, Qt::MouseButtons buttons);
    bool GridToolRelease(QPoint p, Qt::MouseButton button);
    bool GridToolKey(int key, Qt::KeyboardModifiers modifiers);
    void PaintGridToolOverlays(QPainter& painter);
    bool GridToolRunCommand(int id);
    bool GridToolUpdateCommand(int id, ZrCommandState& state);
    void EndClipRectangle();

    // A dialog's pick (ZrPageViewPick.cpp) waits while measuring or a grid
    // tool runs.
    bool PickBlocked() const override;

    // Measuring and map-database linkage (CDlgMapViewMeasure.cpp).
    bool MeasurePress(QPoint p, Qt::MouseButton button);
    bool MeasureMove(QPoint p, Qt::MouseButtons buttons);
    bool MeasureRelease(QPoint p, Qt::MouseButton button);
    bool MeasureKey(int key, Qt::KeyboardModifiers modifiers);
    void PaintMeasureOverlays(QPainter& painter);
    bool MeasureCommand(int id);
    bool MeasureUpdateCommand(int id, ZrCommandState& state);
    // The measuring items of the right-button menu.
    void AddPointCollectContextMenu(MapMenu& menu);
    void StartMeasuring(MapMeasureMode mode);
    void CompleteMeasuring();
    void CancelMeasuring();
    void UndoMeasuredPoint();
    void SetMeasureText(const QString& text);
    // The rubber segment from the measured line to the pointer.
    QRect MeasureRubberRect() const;
    void EnterLinkage();
    void LinkPress(QPoint p);
    void LinkDrag(QPoint p);
    // Marks `vertex` in the map windows from the active one on and selects
    // the sample's row in the database windows met (see the source).
    void LinkWalk(const model::D2DPoint& vertex, items::CLinePathPlot& layer, bool drag);
    void PaintLinkHighlight(QPainter& painter);
    friend struct MapMeasureTestPeer;

    // Selecting, moving and resizing views and layers (CDlgMapViewSelect.cpp).
    // True while the operation is a drag or resize of the selection, which
    // the selection hooks go on handling.
    bool SelectOwnsOperation() const;
    bool SelectPress(QPoint p, Qt::MouseButton button);
    bool SelectMove(QPoint p, Qt::MouseButtons buttons);
    bool SelectRelease(QPoint p, Qt::MouseButton button);
    bool SelectDoubleClick(QPoint p);
    bool SelectKey(int key, Qt::KeyboardModifiers modifiers);
    void PaintSelectOverlays(QPainter& painter);
    bool SelectCommand(int id);
    bool SelectUpdateCommand(int id, ZrCommandState& state);
    // The device rectangle (left, top, right, bottom) of a page extent.
    QRect SelectDeviceBox(const model::D2DBox& pageExtent) const;
    // The page extent of the selected view or of the current layer.
    std::optional<model::D2DBox> SelectionPageExtent() const;
    // Which handle zone holds p around the current layer's box; -1 for none.
    int SelectHandleAt(QPoint p) const;
    // The scale a handle dragged to p gives the current layer.
    double SelectResizeFactor(int handle, QPoint p) const;
    // The outline shown while dragging or resizing (device pixels).
    std::optional<QRect> SelectFeedbackRect() const;
    void SelectApplyRelease(QPoint p);
    // Deletes the current layer, or else the selected view, in one undo step.
    void SelectDelete();
    // Makes the layer of that name current without asking anything else.
    void SelectSetCurrent(model::CBaseGroup* group);
    void SelectBeginCadEditing(QPoint p);
    void SelectHover(QPoint p);
    void SelectNudge(int key);
    void SelectFromSubmenu(int n);
    void SelectMarkAllMaps(QPoint p);
    void SelectHistoryStep(bool undo);
    void SelectEndCadEditing();
    void SelectTreeItem(model::ZrTreeItem item);

    // The right-button menu (CDlgMapViewMenu.cpp).
    void ShowContextMenu(QPoint p);

    void UpdateCursorText(QPoint p);

    MapSelectMode m_selectMode = MapSelectMode::Cursor;
    MapMeasureMode m_measureMode = MapMeasureMode::None;
    MapGridTool m_gridTool = MapGridTool::None;
    bool m_clipStarted = false;
    bool m_clipPressed = false;
    QPoint m_clipAnchor;
    QPoint m_clipCurrent;
    bool m_cadEditing = false;
    bool m_paperBorder = false;

    model::D2DPoint m_marker{-1.0, -1.0};

    // ---- CAD editing state ----
    // What the CAD toolbar sees of this view (CDlgMapViewCad.cpp).
    std::unique_ptr<ZrCadHost> m_cadHost;

    // ---- measuring and linkage state ----
    std::optional<model::MapMeasurement> m_measureLine; // none before the first click
    QPoint m_measurePointer; // the rubber segment runs from the line's anchor to here
    bool m_measureRubber = false;
    QString m_linkLayerKey;  // key of the linked line-path layer on the page
    int m_lastLinkedPoint = -1;

    // ---- selection state ----
    QString m_selectedView;
    QString m_previousLayer;      // the current layer before the last layer-selection press
    double m_resizeFactor = 1.0;
    bool m_selectDragging = false; // the left button went down on an armed drag or handle
    bool m_syncingTree = false;    // the layer tree is being told of a selection

    // ---- end of state ----
};

} // namespace zr
