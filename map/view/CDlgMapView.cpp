/*
 * Adds map-specific behaviour to a page view: working modes, overlays, pointer and key input, a
 * coordinate read-out, and commands. Pointer, key and fallback command events pass along a chain
 * of handlers, and the first one that answers true uses the event up, so the order of the calls
 * decides who wins. The modes sit in separate fields, and the setters that start a pick or a grid
 * tool clear the competing ones. Overlays are painted over the rendered picture, so a change to
 * them needs just a repaint, while the paper outline and the current layer affect the picture
 * itself. Extents are taken from the page here and handed to the base class for fitting and
 * scrolling.
 */
#include "map/view/CDlgMapView.h"

#include "map/view/CDlgSetXAndYScaling.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrCadHost.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

namespace zr {

namespace {

// Keeps the order of the input and drops page views of other kinds; a null entry is dropped too,
// since the cast of null is null.
std::vector<CDlgMapView*> MapViewsAmong(const std::vector<ZrPageView*>& views)
{
    std::vector<CDlgMapView*> out;
    for (ZrPageView* v : views)
        if (auto* map = qobject_cast<CDlgMapView*>(v))
            out.push_back(map);
    return out;
}

} // namespace

CDlgMapView::CDlgMapView(QWidget* parent) : ZrPageView(parent)
{
    m_hbar->setToolTip(tr("Scroll the map sideways"));
    m_vbar->setToolTip(tr("Scroll the map up and down"));
    ApplyCursor();
}

CDlgMapView::~CDlgMapView()
{
    // No worker may still draw the page or post to this view while the
    // map's members go.
    CancelRender(true);
}

// Null when the view has no document yet or holds one of another type, so callers test the result.
CMapDoc* CDlgMapView::GetMapDoc() const { return qobject_cast<CMapDoc*>(GetDocument()); }

model::ZrBasemap* CDlgMapView::GetPage() const
{
    CMapDoc* doc = GetMapDoc();
    return doc ? doc->GetBasemap() : nullptr;
}

bool CDlgMapView::IsGridWindowView() const
{
    // The parent frame decides whenever there is one; the document's own flag is asked just for a
    // view without such a frame.
    if (ZrChildFrame* frame = GetParentFrame())
        return frame->MapFrameKind() == kMapFrameGrid;
    CMapDoc* doc = GetMapDoc();
    return doc && doc->IsGridWindow();
}

void CDlgMapView::OnInitialUpdate()
{
    if (model::ZrBasemap* page = GetPage())
        page->SetCurrentGroup(QString(), -1);
    // MakeBorder and NavigationExtent read this flag, so it is settled before the base class binds
    // the page and renders.
    if (IsGridWindowView())
        m_paperBorder = false;
    ZrPageView::OnInitialUpdate();
}

// Returns an empty function when no outline is wanted. The returned one captures just the width
// and height by value, so it can run later, during a render, without reaching back into the view
// or the page. With the border flag on in a plan window, a page must be present.
std::function<void(QPainter&, const model::MapDrawContext&)> CDlgMapView::MakeBorder() const
{
    model::ZrBasemap* page = GetPage();
    std::function<void(QPainter&, const model::MapDrawContext&)> border;
    if (m_paperBorder && !IsGridWindowView() && page->GetPaperSize()) {
        double w = page->GetPaperSize()->Width;
        double h = page->GetPaperSize()->Height;
        // Any non-zero rotation counts as a quarter turn here: a 210 by 297 sheet is outlined as
        // 297 by 210.
        if (page->GetTemplate() && page->GetTemplate()->Rotation != 0)
            std::swap(w, h);
        border = [w, h](QPainter& p, const model::MapDrawContext& ctx) {
            const QPoint a = ctx.PageToDevice(model::D2DPoint(0.0, 0.0));
            const QPoint b = ctx.PageToDevice(model::D2DPoint(w, h));
            p.save();
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::SolidLine));
            p.setBrush(Qt::NoBrush);
            // Outlined inside its right and bottom edges, as window
            // rectangles are.
            const QRect r = QRect(a, b).normalized();
            // QRect counts both end pixels, while drawRect puts its far line at left plus width.
            // With corners at x 10 and 110 the width is 101, 99 is passed, and the right line
            // falls on 109, one pixel inside.
            p.drawRect(QRect(r.left(), r.top(), r.width() - 2, r.height() - 2));
            p.restore();
        };
    }
    return border;
}

void CDlgMapView::PaintOverlays(QPainter& p) { PaintMapOverlays(p); }

void CDlgMapView::PaintMapOverlays(QPainter& p)
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // During a gesture the overlays would sit at the committed transform,
    // away from the previewed picture: they wait for the commit.
    if (!PreviewTransform().isIdentity())
        return;

    // Later painters cover earlier ones: CAD overlays lie over the selection, and the marker below
    // lies over them all.
    PaintSelectOverlays(p);
    PaintMeasureOverlays(p);
    PaintPickOverlays(p);
    PaintGridToolOverlays(p);
    PaintCadOverlays(p);

    // Marker: a black cross with a white halo and an empty centre. (-1, -1)
    // means "no marker": on a map whose coordinates start near 0 it would
    // otherwise show before anything was marked.
    const QPoint m = dc->MapToDevice(m_marker);
    // Both coordinates must equal -1 for the marker to count as unset; a point with just one of
    // them at -1 is still drawn.
    const bool unset = m_marker.x == -1.0 && m_marker.y == -1.0;
    // A marker left of or above the window is skipped; one beyond the right or bottom edge is left
    // to the painter's clipping.
    if (!unset && m.x() >= 0 && m.y() >= 0) {
        const int x = m.x();
        const int y = m.y();
        p.save();
        // The white bars go down first so that the black lines drawn afterwards keep a light edge
        // on dark map colours.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRect(QPoint(x - 1, y + 2), QPoint(x + 2, y + 14)).normalized());
        p.drawRect(QRect(QPoint(x - 1, y - 1), QPoint(x + 2, y - 13)).normalized());
        p.drawRect(QRect(QPoint(x + 2, y - 1), QPoint(x + 14, y + 2)).normalized());
        p.drawRect(QRect(QPoint(x - 1, y - 1), QPoint(x - 13, y + 2)).normalized());
        p.setPen(QPen(Qt::black, 1));
        // Each arm starts 3 pixels from the centre and ends at 13: for a marker at (100, 100) the
        // lower arm runs from y 103 to 113, leaving the marked spot visible.
        p.drawLine(x, y + 3, x, y + 13);
        p.drawLine(x, y - 3, x, y - 13);
        p.drawLine(x + 3, y, x + 13, y);
        p.drawLine(x - 3, y, x - 13, y);
        p.restore();
    }
}

// ---- modes ----------------------------------------------------------------

void CDlgMapView::SetSelectMode(MapSelectMode mode)
{
    // The other modes stay as they are, and CursorKey ranks measuring, navigation and picking
    // higher, so the cursor need not change.
    m_selectMode = mode;
    ApplyCursor();
}

CDlgMapView& PlanViewOf(ZrPageView& view)
{
    // The caller must pass a view that really is a map view. The assertion checks this in debug
    // builds only.
    auto* plan = qobject_cast<CDlgMapView*>(&view);
    Q_ASSERT(plan);
    return *plan;
}

void CDlgMapView::SetPickMode(MapPickMode mode)
{
    // Measuring and the grid tool are cleared before the base class takes the new mode, because
    // PickBlocked would hold the pick back while either is active.
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::Cursor;
    m_gridTool = MapGridTool::None;
    EndClipRectangle();
    ZrPageView::SetPickMode(mode);
}

bool CDlgMapView::PickBlocked() const
{
    // An active navigation tool also suspends a pick, so its clicks move the map instead of being
    // collected as points.
    return m_operation != MapViewOperation::None || m_measureMode != MapMeasureMode::None ||
           m_gridTool != MapGridTool::None;
}

void CDlgMapView::SetGridToolMode(MapGridTool tool)
{
    m_operation = MapViewOperation::None;
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::GridTool;
    // Written directly instead of through SetPickMode, which would reset the grid tool and the
    // selection mode being set here.
    m_pickMode = MapPickMode::None;
    m_gridTool = tool;
    EndClipRectangle();
    ApplyCursor();
}

int CDlgMapView::CursorKey() const
{
    // The tests run from strongest to weakest: measuring, navigation, picking, then selection. The
    // operation and selection enumerators serve directly as cursor keys, so renumbering them
    // changes which cursor appears. CAD editing has no key of its own here and falls through to
    // the arrow.
    if (m_measureMode != MapMeasureMode::None)
        return kMapCursorPointInput;
    if (m_operation != MapViewOperation::None)
        return int(m_operation);
    if (m_pickMode != MapPickMode::None)
        return kMapCursorPointInput;
    if (m_selectMode != MapSelectMode::CadEditing)
        return int(m_selectMode);
    return kMapCursorArrow;
}

void CDlgMapView::SetPaperBorderShown(bool shown)
{
    if (m_paperBorder == shown)
        return;
    // The outline is drawn with the page, not as an overlay, so a repaint alone would not show the
    // change. The flag also alters the navigation extent, hence the scroll bars are updated as
    // well.
    m_paperBorder = shown;
    ++m_pageGeneration;
    UpdateScrollBars();
    ScheduleRender();
}

void CDlgMapView::TogglePaperBorder() { SetPaperBorderShown(!m_paperBorder); }

void CDlgMapView::SetPageCurrentGroup(const QString& key)
{
    model::ZrBasemap* page = GetPage();
    // Choosing the layer that is already current returns before an edit scope is opened, so it
    // does not count as a page edit.
    if (!page || page->GetCurrentGroupName() == key)
        return;
    // The scope has to be open before the page is written and lasts until the function returns,
    // because a render thread may be reading the current layer.
    MapEditScope scope(GetMapDoc());
    page->SetCurrentGroup(key, -1);
}

void CDlgMapView::SetMarkerPoint(const model::D2DPoint& p)
{
    m_marker = p;
    // The marker is an overlay, so repainting the viewport is enough and no new render is started.
    m_viewport->update();
}

model::CBaseGroup* CDlgMapView::GetCurrentGroup() const
{
    model::ZrBasemap* page = GetPage();
    if (!page || page->GetCurrentGroupName().isEmpty())
        return nullptr;
    // The page stores a key, not a pointer, and the layer is looked up on each call. A key that no
    // longer matches a layer has to be expected, so callers test for null.
    return page->FindGroup(page->GetCurrentGroupName());
}

// ---- navigation -----------------------------------------------------------

std::vector<ZrPageView*> CDlgMapView::ScopePeers() const
{
    // Copied one by one because a vector of map view pointers does not convert to a vector of page
    // view pointers.
    std::vector<ZrPageView*> out;
    for (CDlgMapView* v : AllViews())
        out.push_back(v);
    return out;
}

model::D2DBox CDlgMapView::NavigationExtent() const
{
    model::ZrBasemap* page = GetPage();
    // Whether the paper counts towards the extent follows the border flag. Without a page or an
    // extent the result is a default box, which callers must be ready for.
    const model::D2DBox* e = page ? page->GetFullExtent(m_paperBorder) : nullptr;
    return e ? *e : model::D2DBox();
}

std::optional<model::D2DBox> CDlgMapView::AlignRectFor(ZrPageView* other) const
{
    const model::MapDrawContext* odc = other->Context();
    if (!odc || !odc->GetMapRect())
        return std::nullopt;
    const model::D2DBox m = *odc->GetMapRect();
    // Takes the top left and bottom right corners. A box with x 10 to 20 and y 30 to 40 gives (10,
    // 40) and (20, 30), and unconverted it is put together again below as 10, 20, 30, 40.
    double x1 = m.xmin, y1 = m.ymax, x2 = m.xmax, y2 = m.ymin;
    const QString curText = GetPage() ? GetPage()->GetProj4String() : QString();
    const QString otherText = other->GetPage() ? other->GetPage()->GetProj4String() : QString();
    CProj4ParamAnalysis cur;
    cur.SetProj4String(curText);
    CProj4ParamAnalysis oth;
    oth.SetProj4String(otherText);
    const int cm = cur.GetProjMethod();
    const int om = oth.GetProjMethod();
    ZrTransform t;
    bool convert = false;
    // Conversion happens just when one map has method 1 and the other method 2. The projection
    // text comes from the method 2 map in both cases, and the second argument differs with the
    // direction. Any other pairing leaves the rectangle in the other map's coordinates.
    if (cm == 1 && om == 2)
        convert = t.SetProjSingle(otherText, 0);
    else if (cm == 2 && om == 1)
        convert = t.SetProjSingle(curText, 1);
    if (convert) {
        // A corner that does not convert is used as it is.
        t.ExecTransform(x1, y1);
        t.ExecTransform(x2, y2);
    }
    return model::D2DBox(x1, x2, y2, y1);
}

void CDlgMapView::FullPage()
{
    model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    if (!m_bound || !dc || !page)
        return;
    // The border command can turn the flag on after the view was set up, so it is cleared again
    // before the extent is read; otherwise the paper would be included in the fit.
    if (IsGridWindowView())
        m_paperBorder = false;
    const model::D2DBox* e = page->GetFullExtent(m_paperBorder);
    if (!e || e->IsEmpty())
        return;
    FitPageExtent(*e, true);
}

void CDlgMapView::LayerCentred()
{
    model::MapDrawContext* dc = Context();
    model::CBaseGroup* g = GetCurrentGroup();
    if (!m_bound || !dc || !g)
        return;
    // The fit uses the current layer's own extent, so nothing moves when no layer is current or
    // the layer is empty.
    const model::D2DBox* e = g->GetMapExtent();
    if (!e || e->IsEmpty())
        return;
    FitPageExtent(*e, false);
}

void CDlgMapView::AllMapsFullPage()
{
    if (!m_bound || m_scope == MapOperateScope::Current)
        return;
    const std::vector<ZrPageView*> views = ScopeViews();
    // The flags of all grid windows in the scope are cleared before the extents are gathered,
    // since each extent depends on its view's flag.
    for (CDlgMapView* v : MapViewsAmong(views))
        if (v->IsGridWindowView())
            v->m_paperBorder = false;
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    ApplyEffects(views, model::nav::FitAllMapsFullPage(nv, 0, m_scope));
}

// ---- input ----------------------------------------------------------------

void CDlgMapView::HandleMousePress(QPoint p, Qt::MouseButton button)
{
    if (CadPress(p, button) || PickPress(p, button))
        return;
    // With a navigation tool in hand, measuring and the grid tools are passed over, so the press
    // reaches navigation while their modes stay set.
    if (m_operation == MapViewOperation::None && MeasurePress(p, button))
        return;
    if (m_operation == MapViewOperation::None && GridToolPress(p, button))
        return;
    // A drag or resize of the selection is itself recorded as an operation. Testing for None alone
    // would cut the selection off from the rest of its own gesture.
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectPress(p, button))
        return;
    NavigationPress(p, button);
}

void CDlgMapView::HandleMouseMove(QPoint p, Qt::MouseButtons buttons)
{
    // During a wheel preview the picture on screen differs from the committed transform, so
    // coordinates worked out from that transform would not match what the pointer is over.
    if (!m_wheelPreview)
        UpdateCursorText(p);
    if (CadMove(p, buttons) || PickMove(p, buttons))
        return;
    if (m_operation == MapViewOperation::None && MeasureMove(p, buttons))
        return;
    if (m_operation == MapViewOperation::None && GridToolMove(p, buttons))
        return;
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectMove(p, buttons))
        return;
    NavigationMove(p, buttons);
}

void CDlgMapView::HandleMouseRelease(QPoint p, Qt::MouseButton button)
{
    if (CadRelease(p, button) || PickRelease(p, button))
        return;
    if (m_operation == MapViewOperation::None && MeasureRelease(p, button))
        return;
    if (m_operation == MapViewOperation::None && GridToolRelease(p, button))
        return;
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectRelease(p, button))
        return;
    // The menu opens on release, and only when no handler above has used the event. A right
    // release therefore does not reach navigation.
    if (button == Qt::RightButton) {
        ShowContextMenu(p);
        return;
    }
    if (!NavigationRelease(p, button))
        return;
    // During CAD editing a navigation tool lasts for one completed gesture; afterwards the view
    // goes back to editing.
    if (m_cadEditing) {
        m_operation = MapViewOperation::None;
        m_selectMode = MapSelectMode::CadEditing;
        ApplyCursor();
    }
}

void CDlgMapView::HandleDoubleClick(QPoint p, Qt::MouseButton button)
{
    // While a dialog collects points a double click is two clicks of the pick.
    if (button != Qt::LeftButton || m_pickMode != MapPickMode::None)
        return;
    if (CadDoubleClick(p))
        return;
    // There is no navigation fallback: a double click with a navigation tool active does nothing
    // here.
    if (m_operation == MapViewOperation::None || SelectOwnsOperation())
        SelectDoubleClick(p);
}

bool CDlgMapView::HandleKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    // Unlike the mouse handlers, this does not test the current operation; each handler judges for
    // itself. Evaluation stops at the first that uses the key.
    return CadKey(key, modifiers) || PickKey(key, modifiers) || MeasureKey(key, modifiers) ||
           GridToolKey(key, modifiers) || SelectKey(key, modifiers);
}

QString CDlgMapView::CursorText(QPoint p) const
{
    const model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    if (!dc || !page)
        return QString();
    const model::D2DPoint m = dc->DeviceToMap(p);
    // At (12.5, 7.25) with unit "m", a grid named Top and value 3.1, the text is "(12.50 , 7.25)m
    // Top z:3.10". A grid window leaves out the unit, and a star replaces name and value where
    // there is no grid value.
    QString text = IsGridWindowView()
                       ? QString::asprintf("(%0.2f , %0.2f)", m.x, m.y)
                       : QString::asprintf("(%0.2f , %0.2f)", m.x, m.y) + page->GetUnitName();
    model::ZrGrid* grid = page->FindVisibleGrid(GetCurrentGroup());
    if (!grid)
        return text + QStringLiteral(" *");
    const double v = GetGridValueAt(m.x, m.y, grid->GetImage());
    // Exact comparison is reliable because GetGridValueAt returns this very constant for a missing
    // value.
    if (v == kMapGridNullValue)
        return text + QStringLiteral(" *");
    return text + QStringLiteral(" ") + grid->GetName() + QString::asprintf(" z:%0.2f", v);
}

void CDlgMapView::UpdateCursorText(QPoint p)
{
    const QString text = CursorText(p);
    // An empty text is not sent, so listeners keep the last read-out.
    if (!text.isEmpty())
        emit cursorTextChanged(text);
}

double CDlgMapView::GetGridValueAt(double x, double y, const CmImage* image)
{
    if (!image)
        return kMapGridNullValue;
    const double v = image->GetGrdZFromXY_Distance(x, y);
    // NaN and infinity become the null value. A NaN never compares equal to anything, so it would
    // slip past the test in CursorText and be printed.
    return std::isfinite(v) ? v : kMapGridNullValue;
}

// ---- commands -------------------------------------------------------------

void CDlgMapView::SetXYZoomScale()
{
    CMapDoc* doc = GetMapDoc();
    model::ZrBasemap* page = GetPage();
    if (!doc || !page)
        return;
    CDlgSetXAndYScaling dialog(page, this);
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    // The edit scope opens after the dialog has been accepted, so it is not held while the user
    // types, and cancelling leaves the page untouched.
    MapEditScope scope(doc);
    dialog.ApplyTo(*page);
    // The scales are saved with the page.
    doc->SetModifiedFlag(true);
    UpdateScrollBars();
}

// True means the id was recognised, even if the command found nothing to do, as with a full page
// fit on an empty view. Ids named in the switch never reach the installed commands.
bool CDlgMapView::OnCommand(int id)
{
    switch (id) {
    case kCmdPan:
        OnPan();
        return true;
    case kCmdMarqueeZoom:
        OnMarqueeZoom();
        return true;
    case kCmdZoomIn:
        OnZoomInTool();
        return true;
    case kCmdZoomOut:
        OnZoomOutTool();
        return true;
    case kCmdInteractiveZoom:
        OnInteractiveZoom();
        return true;
    case kCmdScopeCurrent:
        OnScopeCurrent();
        return true;
    case kCmdScopeAll:
        OnScopeAll();
        return true;
    case kCmdScopeOther:
        OnScopeOther();
        return true;
    case kCmdLayerCentred:
        LayerCentred();
        return true;
    case kCmdFullPage:
        FullPage();
        return true;
    case kCmdAllMapsFullPage:
        AllMapsFullPage();
        return true;
    case kCmdPaperBorder:
    case kCmdPaperBorderFull:
        TogglePaperBorder();
        return true;
    case kCmdSetXYZoomScale:
        SetXYZoomScale();
        return true;
    default:
        // Installed commands first: a dialog installed for an id takes over
        // the view's own placeholder for it.
        return GridToolRunCommand(id) || CadCommand(id) || MeasureCommand(id) || SelectCommand(id);
    }
}

bool CDlgMapView::OnUpdateCommand(int id, ZrCommandState& state)
{
    if (UpdateNavigationCommand(id, state))
        return true;
    if (id == kCmdSetXYZoomScale) {
        // Matches the early return in SetXYZoomScale; a page implies a document, because GetPage
        // goes through it.
        state.enabled = GetPage() != nullptr;
        return true;
    }
    // Same order as in OnCommand, so the handler that reports a command's state is also the one
    // asked first to run it.
    return GridToolUpdateCommand(id, state) || CadUpdateCommand(id, state) || MeasureUpdateCommand(id, state) ||
           SelectUpdateCommand(id, state);
}

// ---- registry and edit scopes ---------------------------------------------

std::vector<CDlgMapView*> CDlgMapView::AllViews() { return MapViewsAmong(AllPageViews()); }

// The base class name is spelled out because this class's own ViewsOf hides it; an unqualified
// call would recurse.
std::vector<CDlgMapView*> CDlgMapView::ViewsOf(const CMapDoc* doc) { return MapViewsAmong(ZrPageView::ViewsOf(doc)); }

} // namespace zr
