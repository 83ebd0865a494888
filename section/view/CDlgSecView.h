#pragma once
// The view of a section or integrated map window. It stands on the shared
// page view: the cached page image, background renders, gesture previews,
// the wheel burst, the scroll bars and the navigation tools are that view's.
// This class adds what a section page needs: navigation over the extent of
// the page's views, zoom scopes over the section windows, fitting other
// section windows to the one acted in, the section commands of the
// navigation rows, Last Step / Next Step through the page's history and the
// paper outline switch. Every change of the page runs inside an edit scope
// of the document, so it waits for the render that reads the page.
#include "map/view/ZrPageView.h"
#include "map/view/ZrCadHost.h"

#include "map/model/Geometry.h"
#include "map/model/ZrLayerTree.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CmImage;
class CZoralDialogEx;
class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace zr::model {
class CBaseGroup;
class CSecHTYStack;
class ZrSecBasemap;
} // namespace zr::model

namespace zr {

class CSecDoc;
class ZrCADToolBar;
struct MapMenuItem;
using MapMenu = std::vector<MapMenuItem>;

// Mouse modes of the section page. The navigation tools keep their values
// (MapViewOperation); the view stores every mode in the same field.
namespace secmode {
inline constexpr int kPlain = 70400;
inline constexpr int kPan = 70401;
inline constexpr int kZoomOut = 70402;
inline constexpr int kZoomIn = 70403;
inline constexpr int kMarqueeZoom = 70404;
inline constexpr int kInteractiveZoom = 70406;
inline constexpr int kMoveLayer = 70407;
inline constexpr int kMoveView = 70408;
inline constexpr int kSelectLayers = 70409;   // multiple layer selection
inline constexpr int kSelectViews = 70416;    // multiple view selection
inline constexpr int kResizeLayer0 = 70912;   // + handle 0..7
inline constexpr int kResizeView0 = 71168;    // + handle 0..7
inline constexpr int kSplitVertical = 71176;  // a boundary between child views side by side
inline constexpr int kSplitHorizontal = 71177;
inline constexpr int kPlaceRect = 1126417;    // marquee for a new page item
inline constexpr int kPlacePoint = 1126418;   // point for a new page item
} // namespace secmode

// What a click picks while no navigation tool is chosen.
enum class SecSelectKind : int {
    View = 69633,
    Layer = 69634,
    Cursor = 69635,
    GraphicEdit = 69637,
};

// Whether a section polygon or polyline is being digitised.
enum class SecEditMode : int {
    None = 200704,
    Polygon = 200705,
    PolygonDone = 200706,
    Polyline = 200707,
    PolylineDone = 200708,
};

class CDlgSecView : public ZrPageView {
    Q_OBJECT
public:
    // Command ids the section view answers beside the navigation ones.
    static constexpr int kCmdLastStep = 2328;
    static constexpr int kCmdNextStep = 2329;

    // The kinds of ZoomPan.
    static constexpr int kZoomPanPan = 1;
    static constexpr int kZoomPanZoom = 3;

    explicit CDlgSecView(QWidget* parent = nullptr);
    ~CDlgSecView() override;

    CSecDoc* GetSecDoc() const;
    model::ZrSecBasemap* GetSectionMap() const;
    // The page's history; null without a page.
    model::CSecHTYStack* GetHistory() const;

    // One navigation step of the zoom scope: kind 1 moves the device origin
    // by offset; kind 3 multiplies the zoom by factor about the client
    // centre. Other kinds do nothing.
    void ZoomPan(QPoint offset, double factor, int kind);
    // Makes a device rectangle fill the client (5 pixels kept free); the
    // other section windows of the scope show their map rectangles where
    // this one would show them.
    bool FitDeviceRect(const model::ZrRect& rect);
    // The same with a rectangle of device doubles measured at zoom 1.
    bool FitPageRect(const model::D2DBox& deviceRect);
    // "Full Page": the extent of the page's views fitted from zoom 1.
    void FullPage();
    // "Layer Centered": the current layer's extent, then the current view's
    // rectangle, fitted from zoom 1.
    void LayerCentred();
    // "All Maps are Full Page": every other section window of the scope is
    // fitted to the extent of this page's views, filling its whole client;
    // with scope "all maps" this window too.
    void AllMapsFullPage();
    // "Last Step" and "Next Step".
    void LastStep();
    void NextStep();
    // "Show/Close Paper Border".
    void TogglePaperBorder();

    // The read-out for a pointer at device point p: "x , y" in page units.
    QString CursorText(QPoint p) const;

    SecSelectKind SelectKind() const { return m_selectKind; }
    void SetSelectKind(SecSelectKind kind);
    SecEditMode EditMode() const { return m_editMode; }
    void SetEditMode(SecEditMode mode);
    // The view whose rectangle the selection marks; -1: none.
    int CurrentViewId() const { return m_currentViewId; }
    void SetCurrentViewId(int id) { m_currentViewId = id; }
    // The page's current layer; null when none.
    model::CBaseGroup* GetCurrentGroup() const;

    int CursorKey() const override;
    // A dialog's pick ends the view's tools and gestures first; its points
    // are page coordinates.
    void SetPickMode(MapPickMode mode) override;
    model::D2DPoint PickPointAt(QPoint p) const override;
    QPoint PickPointToDevice(const model::D2DPoint& p) const override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

    void HandleMouseMove(QPoint p, Qt::MouseButtons buttons) override;

    // Every live section view.
    static std::vector<CDlgSecView*> AllSecViews();


    // ==== commands, keys, right-button menu, drawing tools, double click ====
    // (CDlgSecViewCommands.cpp, CDlgSecViewKeys.cpp, CDlgSecViewCad.cpp)
public:
    static constexpr int kCmdLayerManagement = 33047;
    static constexpr int kCmdViewSelectionTool = 33048;
    static constexpr int kCmdLayerSelectionTool = 33004;
    static constexpr int kCmdCursorTool = 33049;
    static constexpr int kCmdCreatePolygon = 33481;
    static constexpr int kCmdSavePolygon = 33482;
    static constexpr int kCmdCreatePolyline = 33484;
    static constexpr int kCmdSavePolyline = 33485;
    static constexpr int kCmdNorthArrow = 33256;
    static constexpr int kCmdLabel = 33257;
    static constexpr int kCmdScaleBar = 33258;
    static constexpr int kCmdSectionLegend = 33265;
    static constexpr int kCmdGridLegend = 33270;
    static constexpr int kCmdMergeSection = 33266;
    static constexpr int kCmdAspectRatio = 33379;
    static constexpr int kCmdLoadSectionGrid = 33268;
    static constexpr int kCmdLabelEditing = 33051;
    static constexpr int kCmdPointSymbolEditing = 473;
    static constexpr int kCmdDeleteSelection = 4375;
    static constexpr int kCmdMoveDialog = 24577;
    // The right-button menu's items whose ids reach the view as their low 16 bits.
    static constexpr int kMenuDeleteSelection = 69911;
    static constexpr int kMenuMove = 90113;
    // The digitising menu's items.
    static constexpr int kMenuDigitiseComplete = 1001;
    static constexpr int kMenuDigitiseCancel = 1002;
    static constexpr int kMenuDigitiseBack = 1003;
    static constexpr int kMenuDigitiseClear = 1004;
    // What an arrow key moves a layer by (page units) and, while drawing,
    // the selected feature.
    static constexpr double kLayerNudge = 0.1;

    // A command whose dialog lives above the view (the section dialogs);
    // installed once for the process by whoever builds those dialogs.
    // `run` answers true when the dialog was confirmed; with
    // `rebuildOnOk` the view then marks the document modified and renders.
    struct DialogCommand {
        std::function<bool(CDlgSecView& view)> run;
        // Null: enabled whenever the view shows a page.
        std::function<bool(const CDlgSecView& view)> enabled;
        bool rebuildOnOk = false;
    };
    // An empty run removes the command.
    static void SetDialogCommand(int id, DialogCommand command);
    // The grid colour tool: runs on the image and answers 1 when the user
    // confirmed a changed template (the image then holds it). Without one
    // the program's colour-template editor runs.
    using ColourTool = std::function<int(CmImage& image, const QString& projectDir, const QString& templateFolder,
                                         double aspect, QWidget* parent)>;
    static void SetColourTool(ColourTool tool);

    // The page's current layer made current through the layer pane: another
    // layer ends drawing first; a layer switches to layer selection.
    void SetCurrentGroup(model::CBaseGroup* layer);
    // A view made current (-1: nothing changes): drawing ends, no current
    // layer, view selection.
    void SetCurrentView(int viewId);
    // Drawing with the drawing toolbar on the current layer (editable only).
    void BeginGraphicEdit();
    void FinishDrawing();
    bool IsGraphicEditing() const { return m_graphicEditing; }
    bool CanEndDrawingTool() const;
    void EndDrawingTool();
    // Deletes the toolbar's selected feature with an undo record.
    void DeleteSelectedFeature();
    // "Delete Layer" / "Delete View": the current layer, else the current
    // view with its descendants, in one undo step.
    void DeleteSelection();
    // The right-button menu for the current modes, as data, and showing it
    // at a viewport point (the choice runs as a command of the view).
    MapMenu BuildContextMenu() const;
    void ShowContextMenu(QPoint p);
    // The colour tool on a grid layer (plan grid or section grid) with
    // grid values; on OK the legends showing the grid follow its new
    // colours and the document is marked modified. True when the tool was
    // confirmed; false too for a layer without an image or values.
    bool RecolourGrid(model::CBaseGroup* layer);


    bool HandleKeyPress(int key, Qt::KeyboardModifiers modifiers) override;
    void HandleDoubleClick(QPoint p, Qt::MouseButton button) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Called once by the constructor: the drawing toolbar's routing of the
    // viewport's pointer input and the right-button menu.
    void InstallCommandInput();
    bool RunDialogCommand(int id);
    bool UpdateDialogCommand(int id, ZrCommandState& state) const;
    bool SecCommand(int id);
    bool SecUpdateCommand(int id, ZrCommandState& state);
    // The drawing toolbar's commands and the view's begin / end of drawing.
    bool CadCommand(int id);
    bool CadUpdateCommand(int id, ZrCommandState& state);
    // Before Last Step (undo) or Next Step: the drawing toolbar lets go of
    // the feature it holds (and, for undo, of its sketch).
    void CadBeforeHistoryStep(bool undo);
    void EditLabels();
    void EditPointSymbols();
    void MoveDialog();
    // Moves the current layer by (dx, dy) page units when it is movable.
    bool NudgeLayer(double dx, double dy);
    void ResumeEditing(QPoint p);
    ZrCADToolBar* CadAttach();
    // The drawing toolbar's band, frames and vertex squares while drawing.
    void PaintCadOverlays(QPainter& painter);
    void SetPageCurrentGroup(const QString& name, int viewId);

    bool m_graphicEditing = false;
    std::unique_ptr<ZrCadHost> m_cadHost;
    // ==== end of commands, keys, menu, drawing tools, double click ====

protected:
    model::D2DBox NavigationExtent() const override;
    std::optional<model::D2DBox> AlignRectFor(ZrPageView* other) const override;

    // ---- selection, mouse modes, drags, align and size -------------------
    // (CDlgSecViewMouse.cpp, CDlgSecViewDrag.cpp, CDlgSecViewAlign.cpp)
public:
    static constexpr int kCmdSelectLayers = 33240;
    static constexpr int kCmdSelectViews = 33264;
    static constexpr int kCmdAlignLeft = 33241;
    static constexpr int kCmdAlignRight = 33242;
    static constexpr int kCmdAlignColumnCenter = 33243;
    static constexpr int kCmdAlignTop = 33244;
    static constexpr int kCmdAlignRowCenter = 33245;
    static constexpr int kCmdAlignBottom = 33246;
    static constexpr int kCmdUniformWidth = 33247;
    static constexpr int kCmdUniformHeight = 33249;
    static constexpr int kCmdUniformSize = 33250;
    static constexpr int kCmdArrangeVertical = 33351;
    static constexpr int kCmdArrangeHorizontal = 33352;

    // The mouse mode (secmode); kPlain when no tool or drag is armed.
    int MouseMode() const { return int(m_operation); }
    // Sets the mode and refreshes the cursor; leaving a multiple-selection
    // mode empties its list.
    void SetMouseMode(int mode);

    // Makes the view current (-1: none): the layer tree's item follows, the
    // selection marks move, an armed drag ends; a view leaves no layer
    // current and turns to view selection (graphic editing stays). The pane
    // calls it when its item is chosen; a second call for the current view
    // does nothing.
    void SelectView(int id);
    // Makes the group the page's current layer (null: none), with its tree
    // item; a layer leaves no view current and turns to layer selection.
    void SelectLayer(model::CBaseGroup* group);
    // Empties the multiple selection of layers and of views.
    void ClearSelection();
    // The multiple selections; entry 0 is the reference of align and size.
    const std::vector<model::CBaseGroup*>& SelectedGroups() const { return m_selectedGroups; }
    const std::vector<int>& SelectedViews() const { return m_selectedViews; }
    // True in a multiple-selection mode.
    bool IsMultiSelect() const;
    // Forgets a group about to leave the page (delete, cut): it leaves the
    // multiple selection and stops being the previous current layer.
    void ForgetGroup(const model::CBaseGroup* group);
    // The current layer before the last layer pick (double-click).
    model::CBaseGroup* PreviousGroup() const;

    // The linked cursor: the last picked page point and the points it maps to.
    model::D2DPoint PickedPoint() const { return m_pickedPoint; }
    const std::vector<model::D2DPoint>& LinkedPoints() const { return m_linkedPoints; }

    // Page items: the view keeps the hidden dialog until the marquee (rect
    // true) or the click gives it the page range, then shows it and lets it
    // go (it deletes itself on close). Another call replaces a waiting one.
    void BeginPlacement(CZoralDialogEx* dialog, bool rect);
    CZoralDialogEx* PlacementDialog() const;

    // Device rectangles of the current layer and view (empty when none).
    QRect GetCurrentLayerRect() const;
    QRect GetCurrentViewRect() const;
    // The device rectangle of a page box (left/top from its minimum corner).
    QRect PageBoxToDevice(const model::D2DBox& box) const;

    // The hover test of the plain selection mode (also run by every move
    // without the button).
    void HoverTest(QPoint p);

    // Align, size and arrange: OnCommand / OnUpdateCommand ask these first.
    bool AlignCommand(int id);
    bool AlignUpdateCommand(int id, ZrCommandState& state) const;

    void HandleMousePress(QPoint p, Qt::MouseButton button) override;
    void HandleMouseRelease(QPoint p, Qt::MouseButton button) override;

protected:
    void PaintOverlays(QPainter& painter) override;
    QCursor CursorFor(int key) const override;

private:
    // Keeps the Ctrl and Alt state of the viewport's mouse events.
    QObject* MakeModifierWatch();
    void MouseMove(QPoint p, Qt::MouseButtons buttons);
    void PaintMouseOverlays(QPainter& painter);
    // Repaints only what the overlay covered before and covers now.
    void UpdateOverlayRegion(const std::optional<QRect>& before);
    std::optional<QRect> DragOverlayRect() const;
    void PlainPress(QPoint p);
    void MultiRelease(QPoint p);
    void PlacementRelease(QPoint p);
    bool LeaveArmedMode(QPoint p);
    void ViewHover(QPoint p);
    void LayerHover(QPoint p);
    void DragPress(QPoint p);
    void DragMove(QPoint p);
    void DragRelease(QPoint p);
    void MoveLayerRelease();
    void MoveViewRelease();
    void ResizeLayerRelease(int handle, QPoint up);
    void ResizeViewRelease(int handle, QPoint up);
    void SplitRelease(bool vertical);
    // Whether group is still one of the page's layers (pointers kept across
    // commands may have gone with a deleted layer).
    bool IsLiveGroup(const model::CBaseGroup* group) const;
    void SelectTreeItem(model::ZrTreeItem item);
    void PageChanged();

    std::vector<model::CBaseGroup*> m_selectedGroups;
    std::vector<int> m_selectedViews;
    model::CBaseGroup* m_previousGroup = nullptr;
    std::vector<int> m_lowEdgeChildren;
    std::vector<int> m_highEdgeChildren;
    double m_resizeFactor = 1.0;
    bool m_ctrlHeld = false;
    bool m_altHeld = false;
    bool m_syncingTree = false;
    bool m_dragging = false; // a move, resize or splitter press is held
    QPoint m_resizeCorner;   // the moving corner of the resize guide
    model::D2DPoint m_pickedPoint{-1.0, -1.0};
    std::vector<model::D2DPoint> m_linkedPoints;
    QPointer<CZoralDialogEx> m_placement;
    // The current layer's device rectangle as last measured: a layer of
    // annotations measures its extent anew on every call, and the hover test
    // asks at every pointer move. Kept while the layer, the page and the
    // zoom and origin stay.
    struct LayerRectCache {
        const model::CBaseGroup* group = nullptr;
        quint64 generation = 0;
        double zoom = 0.0;
        QPoint origin;
        QRect rect;
    };
    mutable LayerRectCache m_layerRectCache;
    QObject* m_modifierWatch = MakeModifierWatch(); // a child of the viewport
    // ---- end of selection, mouse modes, drags ----

private:
    void HistoryStep(bool undo);

    SecSelectKind m_selectKind = SecSelectKind::Cursor;
    SecEditMode m_editMode = SecEditMode::None;
    int m_currentViewId = -1;
};

} // namespace zr
