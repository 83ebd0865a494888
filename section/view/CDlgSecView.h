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

#include "map/model/Geometry.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

namespace zr::model {
class CBaseGroup;
class CSecHTYStack;
class ZrSecBasemap;
} // namespace zr::model

namespace zr {

class CSecDoc;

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

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

    void HandleMouseMove(QPoint p, Qt::MouseButtons buttons) override;

    // Every live section view.
    static std::vector<CDlgSecView*> AllSecViews();

protected:
    model::D2DBox NavigationExtent() const override;
    std::optional<model::D2DBox> AlignRectFor(ZrPageView* other) const override;

private:
    void HistoryStep(bool undo);

    SecSelectKind m_selectKind = SecSelectKind::Cursor;
    SecEditMode m_editMode = SecEditMode::None;
    int m_currentViewId = -1;
};

} // namespace zr
