#pragma once
// The drawing and editing tools of the map editor: one toolbar for the whole
// program. It keeps the current tool, the snap mode, the feature being
// sketched, one template feature of each kind (the style of new features)
// and the selected feature. A view in CAD editing hands it the pointer
// events of its viewport (ZrCadHost) before handling them itself; the
// previews are drawn by the view's paint through PaintOverlays.
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/view/MapContextMenu.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QToolBar>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QPainter;

namespace zr::model {
class CBaseGroup;
class ZrBase;
} // namespace zr::model

namespace zr {

class ZrCadHost;

// Tools: the command that chooses a tool has the tool's value.
enum CadTool : int {
    kCadHandle0 = 0, // 0..7: a resize handle of the selection is under the pointer
    kCadPickColor = 130,
    kCadSelect = 463,
    kCadLine = 464,
    kCadPolygon = 465,
    kCadRegular = 466,
    kCadCircle = 467,
    kCadLabel = 468,
    kCadRectangle = 469,
    kCadPolyline = 470,
    kCadSymbol = 471,
    kCadApplyColor = 472,
    kCadEditFeature = 0x11114,
    kCadAddPoint = 0x11115,
    kCadDeletePoint = 0x11116,
    kCadOverSelection = 0x11120,
    kCadOverVertex = 0x11121,
};

enum CadSnapMode : int { kCadSnapNone = 0x111500, kCadSnapPoints = 0x11510, kCadSnapLines = 0x11511 };

// Commands as the views receive them (the context ones by their low 16 bits).
inline constexpr int kCadCmdComplete = 4361;
inline constexpr int kCadCmdExit = 4368;
inline constexpr int kCadCmdCancel = 4370;
inline constexpr int kCadCmdDeleteFeature = 4371;
inline constexpr int kCadCmdEditFeature = 4372;
inline constexpr int kCadCmdAddPoint = 4373;
inline constexpr int kCadCmdDeletePoint = 4374;
inline constexpr int kCadCmdSnapPoint = 5392;
inline constexpr int kCadCmdSnapLine = 5393;
inline constexpr int kCadCmdBeginEditing = 4376;
inline constexpr int kCadCmdExitEditing = 4377;
inline constexpr int kCadCmdLabelEditing = 33051;
inline constexpr int kCadCmdPointStyles = 473;
inline constexpr int kCadCmdLineStyles = 33320;
inline constexpr int kCadCmdPolygonStyles = 33321;

// Sides of the regular-polygon tool and the range it accepts.
inline constexpr int kCadDefaultSides = 5;
inline constexpr int kCadMinSides = 3;
inline constexpr int kCadMaxSides = 360;

class ZrCADToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit ZrCADToolBar(QWidget* parent = nullptr);
    ~ZrCADToolBar() override;

    // Dialogs of other parts of the program, set once for the process by
    // whoever builds them (the toolbar may be made again with a new frame).
    // The feature editor edits the feature in place and the template of its
    // kind; true on OK.
    using FeatureEditor = std::function<bool(model::FEATURE& feature, model::FEATURE& style, QWidget* parent)>;
    // Fills the label (its text and style) for a new label; true on OK.
    using LabelAsker = std::function<bool(model::D2AnnoteFeature& label, QWidget* parent)>;
    // The regular polygon's side count, given the current one.
    using SidesAsker = std::function<int(int current, QWidget* parent)>;
    static void SetFeatureEditor(FeatureEditor editor) { s_featureEditor = std::move(editor); }
    static void SetLabelAsker(LabelAsker asker) { s_labelAsker = std::move(asker); }
    static void SetSidesAsker(SidesAsker asker) { s_sidesAsker = std::move(asker); }

    // The view whose events come next; null detaches.
    void AttachView(ZrCadHost* host);
    ZrCadHost* Host() const { return m_host; }

    int Tool() const { return m_tool; }
    void SetTool(int tool);
    int SnapMode() const { return m_snapMode; }
    void SetSnapMode(int mode) { m_snapMode = mode; }
    int PolygonSides() const { return m_sides; }
    // A count outside 3..360 (a hand-edited settings file) gives 5.
    void SetPolygonSides(int sides);
    bool IsSketching() const { return m_presses > 0; }
    int PressCount() const { return m_presses; }

    model::FEATURE* GetSelectedFeature();
    void SetSelectedFeature(model::FEATURE* feature);
    // The device box of the pixels the selected feature's drawing covers,
    // measured once per selection, change and transform.
    std::optional<QRect> SelectionRect();

    model::D2PointFeature& TemplatePoint() { return m_templatePoint; }
    model::D2CurveFeature& TemplateCurve() { return m_templateCurve; }
    model::D2PolygonFeature& TemplatePolygon() { return m_templatePolygon; }
    model::D2AnnoteFeature& TemplateLabel() { return m_templateLabel; }

    void CancelSketch();
    void CommitSketch();
    // Esc in the view: cancels a sketch, else returns to the select tool;
    // false when the tool was already the select tool (the view then leaves
    // editing).
    bool Escape();
    // Forgets the selection and, for an undo, the sketch (before a history step).
    void BeforeHistoryStep(bool undo);
    // Deletes the selected feature with an undo record.
    void DeleteSelected();
    // Moves the selected feature by one arrow-key step (no undo record).
    bool Nudge(int key);

    // Pointer input of the attached view, in device pixels.
    void OnPickLButtonDown(QPoint p);
    void OnPickMouseMove(QPoint p, bool buttonDown);
    void OnPickLButtonUp(QPoint p);
    void OnPickEnd(QPoint p);

    // The snap step: true when the point may be used (possibly moved onto
    // a snap target).
    bool SnapPoint(QPoint& p);
    bool Snapped() const { return m_snapped; }

    // Commands: tools, Complete, Cancel, the context commands; false for
    // ids the toolbar does not know.
    bool ExecuteCommand(int id);
    // Enabled and checked state of a command while the attached view edits.
    bool CommandState(int id, bool editing, bool& enabled, bool& checked);
    // The CAD items of a view's context menu: put at the top of menu (and
    // Cancel at its end).
    void AddContextItems(MapMenu& menu);
    // Brings the buttons in step with the attached view.
    void UpdateButtons();
    QAction* ButtonAction(int id) const;

    // Band, selection frame or vertex squares, and the rubber previews.
    void PaintOverlays(QPainter& painter);
    void UpdateCursor();

    model::D2DPoint DeviceToLayer(QPoint p) const;
    QPoint LayerToDevice(const model::D2DPoint& p) const;

private:
    model::CBaseGroup* Layer() const;
    model::MapDrawContext* Context() const;
    bool LayerInPageUnits() const;
    // Forgets pointers into a page whose groups changed since they were taken.
    void CheckPage();
    void Refresh(bool render);
    void Repaint();
    void ForgetVertex();
    QRect FeatureDeviceBox(model::FEATURE& f) const;
    double PixelsToLayer(int pixels) const;
    double PixelsToFeature(int pixels, const model::FEATURE& f) const;
    std::vector<QPoint> RegularPolygon(QPoint centre, QPoint last) const;
    // After changing the feature in place, from the state before.
    void RecordModified(model::FEATURE* feature, const model::FEATURE* before);
    void SelectionChanged() { ++m_changeCount; }

    void PressDrawing(QPoint p);
    void PressSelect(QPoint p);
    void PressColor(QPoint p, bool apply);
    void PressVertexTool(QPoint p);
    void HoverSelection(QPoint p);
    void ReleaseMove(QPoint p);
    void ReleaseResize();
    void ReleaseVertex(QPoint p);
    void EditProperties();
    void PlaceLabel(QPoint p);
    model::FEATURE* PickAt(QPoint p);
    double ResizeFactor(QPoint p, const QRect& r) const;

    QPointer<QWidget> m_hostWidget; // tells when the host is gone
    ZrCadHost* m_host = nullptr;
    model::ZrBase* m_page = nullptr;
    quint64 m_pageGeneration = 0;

    int m_tool = kCadSelect;
    int m_snapMode = kCadSnapNone;
    bool m_snapped = false;
    bool m_buttonDown = false;
    int m_presses = 0;
    QPoint m_last;
    QPoint m_anchor;
    QPoint m_pointer;   // last pointer position seen
    model::D2DPoint m_centre;
    model::D2DPoint m_regularLast;
    bool m_regularReady = false;
    int m_sides = kCadDefaultSides;
    double m_factor = 1.0;

    std::unique_ptr<model::D2PointFeature> m_pointSketch;
    std::unique_ptr<model::D2CurveFeature> m_curveSketch;
    std::unique_ptr<model::D2PolygonFeature> m_polygonSketch;
    std::unique_ptr<model::D2AnnoteFeature> m_labelSketch;
    model::D2PointFeature m_templatePoint;
    model::D2CurveFeature m_templateCurve;
    model::D2PolygonFeature m_templatePolygon;
    model::D2AnnoteFeature m_templateLabel;

    model::FEATURE* m_selected = nullptr;
    // Vertex editing: the dragged vertex's place and its neighbours; the
    // segment "Add Point" inserts into.
    int m_part = -1;
    int m_vertex = -1;
    std::optional<model::D2DPoint> m_before;
    std::optional<model::D2DPoint> m_after;
    int m_segment = -1;

    // The measured selection box and what it was measured for.
    struct MeasuredSelection {
        const model::FEATURE* feature = nullptr;
        quint64 changeCount = 0;
        quint64 pageGeneration = 0;
        double zoom = 0.0;
        QPoint origin;
        model::ZrRect client;
        std::optional<QRect> rect;
    } m_measured;
    quint64 m_changeCount = 1;

    static inline FeatureEditor s_featureEditor;
    static inline LabelAsker s_labelAsker;
    static inline SidesAsker s_sidesAsker;
    std::map<int, QAction*> m_actions;
};

// The program's one CAD toolbar (made on first use).
ZrCADToolBar* GetCadToolBar();
// The toolbar when it was made, else null.
ZrCADToolBar* FindCadToolBar();

} // namespace zr
