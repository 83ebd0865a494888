/*
 * Turns presses, moves and releases of the pointer into changes to features already in the layer,
 * and passes presses on to the sketching tools. A press stores an anchor, moves update the last
 * point or the resize factor that the preview needs, and the release changes the feature. Hovering
 * without a button switches the tool between its select, handle, over-selection and vertex states,
 * so what a press does depends on the moves before it. An undoable change opens the host's edit
 * scope, clones the feature, changes it in place and ends in RecordModified; a deletion is
 * recorded before the layer drops the feature. A change counter, raised after edits, makes
 * SelectionRect measure again.
 */
#include "map/view/ZrCADToolBar.h"
#include "map/view/MapViewOverlays.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapHelpers.h"
#include "map/model/ZrBase.h"
#include "map/view/ZrCadHost.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

// Selecting, moving, resizing and reshaping features, their property
// dialogs, deletion, arrow-key moves and snapping.

namespace zr {

namespace {

// Tool values 0 to 7 double as handle numbers: the same value goes to MapViewHandleZone for the
// hit test and to Scale for the resize.
bool IsHandle(int tool) { return tool >= kCadHandle0 && tool <= 7; }

// Gives curves and polygons one common list of polylines, so vertex code can treat them alike.
// Symbols, labels and a null feature give null, which callers use as their test for "has no
// vertices to edit".
std::vector<std::unique_ptr<model::D2Polyline>>* PartsOf(model::FEATURE* f)
{
    if (auto* c = dynamic_cast<model::D2CurveFeature*>(f))
        return &c->parts;
    if (auto* g = dynamic_cast<model::D2PolygonFeature*>(f))
        return &g->rings;
    return nullptr;
}

// Puts the feature's content back to what `from` holds (same kind).
void RestoreFeature(model::FEATURE& f, const model::FEATURE& from)
{
    // Assigning through the concrete type replaces the content but keeps the object, so the
    // layer's pointer to it stays valid. The static casts rely on both features being of the same
    // kind, which holds when `from` is a clone of `f`.
    if (auto* p = dynamic_cast<model::D2PointFeature*>(&f))
        *p = static_cast<const model::D2PointFeature&>(from);
    else if (auto* c = dynamic_cast<model::D2CurveFeature*>(&f))
        *c = static_cast<const model::D2CurveFeature&>(from);
    else if (auto* g = dynamic_cast<model::D2PolygonFeature*>(&f))
        *g = static_cast<const model::D2PolygonFeature&>(from);
    else if (auto* a = dynamic_cast<model::D2AnnoteFeature*>(&f))
        *a = static_cast<const model::D2AnnoteFeature&>(from);
}

} // namespace

// ---- selection --------------------------------------------------------------

model::FEATURE* ZrCADToolBar::GetSelectedFeature()
{
    // The page check comes first because it may drop a selection whose page has changed; returning
    // m_selected without it could hand out a dangling pointer.
    CheckPage();
    return m_selected;
}

void ZrCADToolBar::SetSelectedFeature(model::FEATURE* feature)
{
    CheckPage();
    // Vertex and segment indices belong to the old feature's parts, so they must not survive a
    // change of selection. Selecting the same feature again keeps them.
    if (feature != m_selected) {
        m_selected = feature;
        ForgetVertex();
    }
    // Raised even when the selection stays the same, so a caller can set the same feature again to
    // force a new measurement.
    SelectionChanged();
}

// Returns the indices to -1 and empties both neighbours together; ReleaseVertex takes a negative
// part as "no drag under way".
void ZrCADToolBar::ForgetVertex()
{
    m_part = m_vertex = m_segment = -1;
    m_before.reset();
    m_after.reset();
}

// Measures what the feature's drawing covers in pixels, unlike FeatureDeviceBox, which converts
// the coordinate bounds. Gives nothing without a selection or a drawing context.
std::optional<QRect> ZrCADToolBar::SelectionRect()
{
    model::FEATURE* f = GetSelectedFeature();
    model::MapDrawContext* dc = Context();
    if (!f || !dc)
        return std::nullopt;
    const model::ZrRect client = m_host->CadClientRect();
    MeasuredSelection& m = m_measured;
    // Reuse needs the same feature, change count, page generation, zoom, origin and client area. A
    // scroll or zoom alone moves the pixels, so the feature pointer by itself would not be enough.
    if (m.feature == f && m.changeCount == m_changeCount && m.pageGeneration == m_pageGeneration
        && m.zoom == dc->GetZoom() && m.origin == dc->GetDeviceOrigin() && m.client.left == client.left
        && m.client.top == client.top && m.client.right == client.right && m.client.bottom == client.bottom)
        return m.rect;
    // The key is stored with an empty box before measuring, so a feature that draws nothing is
    // remembered as such and not measured again on each mouse move.
    m = MeasuredSelection{f, m_changeCount, m_pageGeneration, dc->GetZoom(), dc->GetDeviceOrigin(), client, {}};
    f->pageUnits = LayerInPageUnits();
    model::ZrRect out;
    // The two-corner constructor is used because QRect's right() and bottom() then give back
    // exactly the measured values; the width form would have needed one added.
    if (model::MeasureDrawnBounds(*f, client, dc, out))
        m.rect = QRect(QPoint(out.left, out.top), QPoint(out.right, out.bottom));
    return m.rect;
}

QRect ZrCADToolBar::FeatureDeviceBox(model::FEATURE& f) const
{
    // Uses the feature's own bounds when it has them, else the cached ones. Empty bounds give a
    // null rectangle, which contains no point, so such a feature cannot be grabbed through its
    // box.
    const model::D2DBox* box = f.GetBoundRect();
    if (!box)
        box = &f.CachedBoundRect();
    if (box->IsEmpty())
        return QRect();
    const QPoint a = LayerToDevice(model::D2DPoint(box->xmin, box->ymin));
    const QPoint b = LayerToDevice(model::D2DPoint(box->xmax, box->ymax));
    // The corners are sorted per axis because a layer whose y grows upwards puts ymin lower on the
    // screen, that is at the larger device y.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Converts a screen tolerance to layer units along x, so picking feels the same at any zoom: at 2
// pixels per map unit, 5 pixels give 2.5 units. Without a context or a positive scale the result
// is 0.
double ZrCADToolBar::PixelsToLayer(int pixels) const
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return 0.0;
    if (LayerInPageUnits())
        return dc->DeviceLengthXToPage(pixels);
    const double perUnit = dc->GetDevicePerMapUnitX();
    return perUnit > 0.0 ? pixels / perUnit : 0.0;
}

// The feature plays no part in the result; its tolerance is the layer's.
double ZrCADToolBar::PixelsToFeature(int pixels, const model::FEATURE&) const { return PixelsToLayer(pixels); }

model::FEATURE* ZrCADToolBar::PickAt(QPoint p)
{
    model::CBaseGroup* layer = Layer();
    model::MapDrawContext* dc = Context();
    if (!layer || !dc)
        return nullptr;
    return layer->PickFeature(p, m_host->CadClientRect(), nullptr, dc);
}

void ZrCADToolBar::PressSelect(QPoint p)
{
    // Selecting is not sketching: the count raised by OnPickLButtonDown is cleared so that
    // IsSketching stays false.
    m_presses = 0;
    model::CBaseGroup* layer = Layer();
    model::MapDrawContext* dc = Context();
    if (!layer || !dc)
        return;
    if (const model::D2DBox* e = layer->GetMapExtent(); e && !e->IsEmpty()) {
        const QPoint a = dc->PageToDevice(model::D2DPoint(e->xmin, e->ymin));
        const QPoint b = dc->PageToDevice(model::D2DPoint(e->xmax, e->ymax));
        // A press outside the map extent leaves editing and selects nothing. The rectangle is
        // normalized first, since the two converted corners may come out in either vertical order.
        if (!QRect(a, b).normalized().contains(p)) {
            m_host->CadExit();
            Repaint();
            return;
        }
    }
    // A press inside the selected feature's box begins a move and skips picking, so the selection
    // wins over another feature lying under the same point.
    if (m_selected && FeatureDeviceBox(*m_selected).contains(p)) {
        m_anchor = m_last = p;
        SetTool(kCadOverSelection);
        return;
    }
    model::FEATURE* hit = PickAt(p);
    // With the select tool a miss clears the selection. With the over-selection tool a miss keeps
    // it, because the measured frame can reach beyond the coordinate box tested above.
    if (hit || m_tool != kCadOverSelection)
        SetSelectedFeature(hit);
    if (!m_selected && m_tool == kCadOverSelection)
        SetTool(kCadSelect);
    Repaint();
}

// Works on the polygon under the pointer, selected or not; a press on anything else does nothing.
void ZrCADToolBar::PressColor(QPoint p, bool apply)
{
    m_presses = 0;
    auto* polygon = dynamic_cast<model::D2PolygonFeature*>(PickAt(p));
    if (!polygon)
        return;
    // Picking copies the style into the polygon template and moves on to the apply tool, so the
    // next press paints with it. As the template also styles new polygons, those take the picked
    // look too.
    if (!apply) {
        m_templatePolygon.fillColor = polygon->fillColor;
        m_templatePolygon.borderColor = polygon->borderColor;
        m_templatePolygon.lineWidth = polygon->lineWidth;
        m_templatePolygon.SetFillStyle(polygon->fillStyle);
        SetTool(kCadApplyColor);
        return;
    }
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = polygon->Clone();
    polygon->fillColor = m_templatePolygon.fillColor;
    polygon->borderColor = m_templatePolygon.borderColor;
    polygon->lineWidth = m_templatePolygon.lineWidth;
    polygon->SetFillStyle(m_templatePolygon.fillStyle);
    RecordModified(polygon, before.get());
}

// Common end of the undoable changes. It must be called after the feature has its new content,
// with `before` holding a clone of the old one, since the host's record is given both. The counter
// is raised before the refresh so the selection frame is measured from the new shape.
void ZrCADToolBar::RecordModified(model::FEATURE* feature, const model::FEATURE* before)
{
    model::CBaseGroup* layer = Layer();
    if (!layer || !m_host)
        return;
    layer->FeaturesChanged();
    m_host->CadRecordModify(feature, before, layer);
    m_host->CadMarkModified();
    SelectionChanged();
    Refresh(true);
}

// ---- pointer input ----------------------------------------------------------

bool ZrCADToolBar::SnapPoint(QPoint& p)
{
    // The point is written only when a target is found, so after a false result the caller still
    // holds the raw position. Presses and releases are then ignored, while moves go on with it.
    m_snapped = false;
    // Without a snap mode, and for the select tool in any mode, the point passes unchanged and
    // counts as usable, but not as snapped.
    if (m_snapMode == kCadSnapNone || m_tool == kCadSelect)
        return true;
    const model::CBaseGroup* layer = Layer();
    if (!layer || !Context())
        return false;
    const model::D2DPoint q = DeviceToLayer(p);
    // The five-pixel reach is converted to layer units because the layer searches in its own
    // coordinates; the point found is converted back to pixels below.
    const double tolerance = PixelsToLayer(5);
    model::D2DPoint out;
    bool found = false;
    if (m_snapMode == kCadSnapPoints)
        found = layer->SnapToVertex(q.x, q.y, tolerance, out);
    else if (m_snapMode == kCadSnapLines)
        found = layer->SnapToLine(q.x, q.y, tolerance, out);
    if (!found)
        return false;
    p = LayerToDevice(out);
    m_snapped = true;
    return true;
}

void ZrCADToolBar::OnPickLButtonDown(QPoint p)
{
    CheckPage();
    if (!m_host)
        return;
    m_buttonDown = true;
    if (QWidget* w = m_host->CadWidget())
        w->setFocus(Qt::MouseFocusReason);
    // With snapping on, a press that finds no target ends here, before it is counted, so it adds
    // no step to a sketch.
    if (!SnapPoint(p))
        return;
    m_pointer = p;
    ++m_presses;
    switch (m_tool) {
    case kCadLine:
    case kCadPolyline:
    case kCadPolygon:
    case kCadRectangle:
    case kCadCircle:
    case kCadRegular:
    case kCadLabel:
    case kCadSymbol:
        PressDrawing(p);
        break;
    case kCadPickColor:
    case kCadApplyColor:
        PressColor(p, m_tool == kCadApplyColor);
        break;
    case kCadOverSelection:
        // The anchor is set before PressSelect runs, so the release measures the move from this
        // point even if the press misses the feature's coordinate box.
        m_anchor = m_last = p;
        PressSelect(p);
        break;
    case kCadSelect:
        PressSelect(p);
        break;
    case kCadOverVertex:
    case kCadAddPoint:
    case kCadDeletePoint:
        PressVertexTool(p);
        break;
    default:
        // A handle press only prepares the drag: starting the factor at 1 means a click without a
        // move changes nothing at release. Other tools that reach this branch drop the counted
        // press.
        if (IsHandle(m_tool)) {
            m_anchor = m_last = p;
            m_factor = 1.0;
        } else {
            m_presses = 0;
        }
        break;
    }
    UpdateButtons();
}

void ZrCADToolBar::OnPickMouseMove(QPoint p, bool buttonDown)
{
    CheckPage();
    if (!m_host)
        return;
    m_buttonDown = buttonDown;
    SnapPoint(p); // a move uses the point whether or not it snapped
    m_pointer = p;
    // A range test on the tool values: line to symbol are the consecutive numbers 464 to 471. Once
    // a press has been counted, moves only shift the rubber preview.
    if (m_tool >= kCadLine && m_tool <= kCadSymbol) {
        if (m_presses > 0) {
            m_last = p;
            Repaint();
        }
    } else if (m_selected) {
        if (buttonDown && m_tool == kCadOverSelection) {
            m_last = p;
            Repaint();
        } else if (buttonDown && IsHandle(m_tool)) {
            // The feature keeps its size until release, so the box stays the original one during
            // the drag and each factor is measured against it; factors do not build up from move
            // to move.
            if (const std::optional<QRect> r = SelectionRect())
                m_factor = ResizeFactor(p, *r);
            m_last = p;
            Repaint();
        } else if (buttonDown && m_presses == 1 && (m_tool == kCadOverVertex || m_tool == kCadAddPoint)) {
            m_last = p;
            Repaint();
        } else if (!buttonDown) {
            HoverSelection(p);
        }
    }
    UpdateCursor();
}

// Sets the tool directly, at most one state change per move, and refreshes cursor and buttons once
// at the end. Handles are entered from the select state only: leaving one goes back to select, and
// the next move looks for a new zone.
void ZrCADToolBar::HoverSelection(QPoint p)
{
    const int was = m_tool;
    if (m_tool == kCadSelect || IsHandle(m_tool) || m_tool == kCadOverSelection) {
        const std::optional<QRect> r = SelectionRect();
        if (!r)
            return;
        const int L = r->left(), T = r->top(), R = r->right(), B = r->bottom();
        if (m_tool == kCadSelect) {
            if (L <= p.x() && p.x() <= R && T <= p.y() && p.y() <= B) {
                m_tool = kCadOverSelection;
                m_anchor = m_last = p;
            } else {
                // The first zone that matches wins, so where zones overlap handle 7 is preferred,
                // then 0 upwards.
                for (int h : {7, 0, 1, 2, 3, 4, 5, 6})
                    if (MapViewHandleZone(h, p, *r, false)) {
                        m_tool = h;
                        break;
                    }
            }
        } else if (IsHandle(m_tool)) {
            if (!MapViewHandleZone(m_tool, p, *r, true))
                m_tool = kCadSelect;
        } else if (!(L - 1 <= p.x() && p.x() <= R + 1 && T - 1 <= p.y() && p.y() <= B + 1)) {
            m_tool = kCadSelect;
        }
    } else if (m_tool == kCadEditFeature || m_tool == kCadOverVertex) {
        if (std::vector<std::unique_ptr<model::D2Polyline>>* parts = PartsOf(m_selected)) {
            (void)parts;
            const model::D2DPoint q = DeviceToLayer(p);
            const double tol = PixelsToFeature(4, *m_selected);
            int part = -1, vertex = -1;
            const model::D2DPoint* v = nullptr;
            if (auto* c = dynamic_cast<model::D2CurveFeature*>(m_selected))
                v = c->FindNearestVertex(q.x, q.y, tol, part, vertex);
            else if (auto* g = dynamic_cast<model::D2PolygonFeature*>(m_selected))
                v = g->FindNearestVertex(q.x, q.y, tol, part, vertex);
            // Only the tool changes here; the part and vertex found are not kept, because
            // PressVertexTool searches again at the pressed point.
            if (v)
                m_tool = kCadOverVertex;
            else if (m_tool == kCadOverVertex) {
                ForgetVertex();
                m_tool = kCadEditFeature;
            }
        }
    }
    if (m_tool != was) {
        UpdateCursor();
        UpdateButtons();
    }
}

// Compares the pointer's distance from the fixed side with the box size. For handle 3 with L = 100
// and R = 200, a pointer at x = 250 gives 150 / 100 = 1.5. A box without extent along the measured
// axis gives 1, so nothing is divided by zero.
double ZrCADToolBar::ResizeFactor(QPoint p, const QRect& r) const
{
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const int x = p.x(), y = p.y();
    if (m_selected && m_selected->type == model::kFeaturePoint) {
        if (m_tool % 2 == 0) // the middle handles do nothing for a symbol
            return 1.0;
        const int h = (R - L) / 2;
        if (R - L < 1 || h == 0)
            return 1.0;
        // A symbol is scaled about its centre: with L = 100 and R = 120 the half width is 10 and
        // the centre 110, so x = 125 gives 1.5.
        return double(x - (L + R) / 2) / h;
    }
    const auto ratio = [](double num, int divisor) { return divisor < 1 ? 1.0 : num / divisor; };
    switch (m_tool) {
    case 0: return ratio(B - y, B - T);
    case 1:
    case 2:
    case 3: return ratio(x - L, R - L);
    case 4: return ratio(y - T, B - T);
    case 5:
    case 6:
    case 7: return ratio(R - x, R - L);
    default: return 1.0;
    }
}

void ZrCADToolBar::PressVertexTool(QPoint p)
{
    // Set to 1 again only where a drag really starts; ReleaseVertex requires that value.
    m_presses = 0;
    std::vector<std::unique_ptr<model::D2Polyline>>* parts = PartsOf(m_selected);
    if (!parts)
        return;
    // Since the part list is not null, exactly one of these is set, which is why the calls below
    // may use polygon whenever curve is null.
    auto* curve = dynamic_cast<model::D2CurveFeature*>(m_selected);
    auto* polygon = dynamic_cast<model::D2PolygonFeature*>(m_selected);
    const model::D2DPoint q = DeviceToLayer(p);
    const double tol = PixelsToFeature(4, *m_selected);
    int part = -1, vertex = -1;
    ForgetVertex();
    if (m_tool == kCadAddPoint) {
        double distance = 0.0;
        int segment = -1;
        const bool found = curve ? curve->FindNearestSegment(q, distance, part, segment)
                                 : polygon->FindNearestSegment(q, distance, part, segment);
        const model::D2Polyline* line = found && part >= 0 && part < int(parts->size()) ? (*parts)[size_t(part)].get()
                                                                                         : nullptr;
        // Segment n joins vertices n and n + 1, so both must exist before their positions are
        // copied for the preview.
        if (!line || !line->GetPoint(segment) || !line->GetPoint(segment + 1))
            return;
        m_part = part;
        m_segment = segment;
        m_before = *line->GetPoint(segment);
        m_after = *line->GetPoint(segment + 1);
        m_anchor = m_last = p;
        m_presses = 1;
        return;
    }
    const model::D2DPoint* v = curve ? curve->FindNearestVertex(q.x, q.y, tol, part, vertex)
                                     : polygon->FindNearestVertex(q.x, q.y, tol, part, vertex);
    if (!v)
        return;
    model::D2Polyline* line = (*parts)[size_t(part)].get();
    if (m_tool == kCadOverVertex) {
        m_part = part;
        m_vertex = vertex;
        // An end vertex may lack a neighbour on one side; that optional then stays empty.
        if (const model::D2DPoint* b = line->GetPoint(vertex - 1))
            m_before = *b;
        if (const model::D2DPoint* a = line->GetPoint(vertex + 1))
            m_after = *a;
        m_anchor = m_last = p;
        m_presses = 1;
        return;
    }
    // Delete Point.
    model::CBaseGroup* layer = Layer();
    if (!layer)
        return;
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = m_selected->Clone();
    line->RemovePoint(vertex);
    line->MarkDirty();
    // After the erase below, `line` points to a destroyed part and must not be used.
    if (line->GetCount() == 0) {
        // A part without vertices is no part: it goes, and a feature left
        // without parts goes with it, in the same undo step.
        parts->erase(parts->begin() + part);
        m_selected->ResetBoundRect();
        if (parts->empty()) {
            model::FEATURE* gone = m_selected;
            // The last vertex is put back before recording, so the delete record is made from a
            // whole feature and not from an empty one.
            RestoreFeature(*gone, *before);
            m_host->CadRecordDelete(gone, layer);
            layer->DeleteFeature(gone);
            m_selected = nullptr;
            SelectionChanged();
            SetTool(kCadSelect);
            m_host->CadMarkModified();
            Refresh(true);
            return;
        }
    }
    RecordModified(m_selected, before.get());
}

void ZrCADToolBar::OnPickLButtonUp(QPoint p)
{
    CheckPage();
    if (!m_host)
        return;
    m_buttonDown = false;
    if (!SnapPoint(p))
        return;
    m_pointer = p;
    // The regular polygon is finished by releasing the second press, not by the press itself.
    if (m_tool == kCadRegular && m_presses == 2) {
        CommitSketch();
    } else if (m_tool == kCadOverSelection) {
        m_last = p;
        ReleaseMove(p);
    } else if (IsHandle(m_tool)) {
        ReleaseResize();
    } else if (m_tool == kCadOverVertex || m_tool == kCadAddPoint) {
        ReleaseVertex(p);
    }
    UpdateButtons();
}

void ZrCADToolBar::ReleaseMove(QPoint)
{
    model::FEATURE* f = m_selected;
    model::MapDrawContext* dc = Context();
    const QPoint d = m_last - m_anchor;
    // A shift below two pixels on both axes counts as a click: (1, 1) moves nothing, (2, 0) does.
    if (!f || !dc || (std::abs(d.x()) < 2 && std::abs(d.y()) < 2)) {
        Repaint();
        return;
    }
    double dx = 0.0, dy = 0.0;
    if (LayerInPageUnits()) {
        dx = dc->DeviceLengthXToPage(d.x());
        dy = dc->DeviceLengthYToPage(d.y());
    } else {
        const double ux = dc->GetDevicePerMapUnitX();
        const double uy = dc->GetDevicePerMapUnitY();
        if (!(ux > 0.0) || !(uy > 0.0))
            return;
        dx = d.x() / ux;
        // Device y grows downwards and map y upwards, hence the sign. At 2 pixels per unit, a drag
        // of (10, 20) becomes dx = 5 and dy = -10.
        dy = -d.y() / uy;
    }
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = f->Clone();
    f->Offset(dx, dy);
    // With the anchor moved to the end point, the preview's offset is zero again and the shift is
    // not applied twice.
    m_anchor = m_last;
    RecordModified(f, before.get());
}

void ZrCADToolBar::ReleaseResize()
{
    m_presses = 0;
    model::FEATURE* f = m_selected;
    const double factor = m_factor;
    m_factor = 1.0;
    // A factor of practically 1 leaves no undo step behind.
    if (!f || std::abs(factor - 1.0) < 1e-6) {
        Repaint();
        return;
    }
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = f->Clone();
    f->Scale(&factor, m_tool);
    RecordModified(f, before.get());
}

void ZrCADToolBar::ReleaseVertex(QPoint p)
{
    std::vector<std::unique_ptr<model::D2Polyline>>* parts = PartsOf(m_selected);
    const int presses = m_presses;
    m_presses = 0;
    if (!parts || presses != 1 || m_part < 0 || m_part >= int(parts->size())) {
        ForgetVertex();
        Repaint();
        return;
    }
    model::D2Polyline* line = (*parts)[size_t(m_part)].get();
    const model::D2DPoint q = DeviceToLayer(p);
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = m_selected->Clone();
    bool changed = false;
    if (m_tool == kCadOverVertex) {
        if (model::D2DPoint* v = line->GetPoint(m_vertex)) {
            v->x = q.x;
            v->y = q.y;
            changed = true;
        }
    } else if (m_segment >= 0 && m_before && m_after) {
        const int count = line->GetCount();
        // The new vertex goes after the segment's first end: for segment 2, between vertices 2 and
        // 3, it takes index 3. Comparing the counts shows whether the insertion took place.
        if (auto* c = dynamic_cast<model::D2CurveFeature*>(m_selected))
            c->InsertVertex(std::make_unique<model::D2DPoint>(q.x, q.y), m_part, m_segment + 1);
        else if (auto* g = dynamic_cast<model::D2PolygonFeature*>(m_selected))
            g->InsertVertex(std::make_unique<model::D2DPoint>(q.x, q.y), m_part, m_segment + 1);
        changed = line->GetCount() == count + 1;
    }
    ForgetVertex();
    if (!changed) {
        Repaint();
        return;
    }
    // The part's own box cache must see the vertex where it is now.
    line->MarkDirty();
    m_selected->ResetBoundRect();
    RecordModified(m_selected, before.get());
}

void ZrCADToolBar::OnPickEnd(QPoint p)
{
    CheckPage();
    if (!m_host)
        return;
    if (!SnapPoint(p))
        return;
    if (m_tool == kCadPolyline || m_tool == kCadPolygon) {
        // Fewer than two presses do not make a shape, so the sketch is dropped; otherwise the end
        // point is added as the last vertex before the commit.
        if (m_presses < 2) {
            CancelSketch();
            return;
        }
        const model::D2DPoint at = DeviceToLayer(p);
        if (m_tool == kCadPolyline && m_curveSketch && !m_curveSketch->parts.empty())
            m_curveSketch->parts.back()->AddPoint(at.x, at.y);
        else if (m_tool == kCadPolygon && m_polygonSketch && !m_polygonSketch->rings.empty())
            m_polygonSketch->rings.back()->AddPoint(at.x, at.y);
        CommitSketch();
        return;
    }
    if ((m_tool == kCadSelect || m_tool == kCadOverSelection) && m_selected) {
        if (const std::optional<QRect> r = SelectionRect();
            r && r->left() - 2 <= p.x() && p.x() <= r->right() + 2 && r->top() - 2 <= p.y()
            && p.y() <= r->bottom() + 2)
            EditProperties();
    }
}

void ZrCADToolBar::EditProperties()
{
    model::FEATURE* f = m_selected;
    model::CBaseGroup* layer = Layer();
    if (!f || !layer || !s_featureEditor)
        return;
    // The editor also receives the template of the feature's kind, so a dialog can change the
    // style of features drawn later.
    model::FEATURE* style = nullptr;
    switch (f->type) {
    case model::kFeaturePoint: style = &m_templatePoint; break;
    case model::kFeatureCurve: style = &m_templateCurve; break;
    case model::kFeaturePolygon: style = &m_templatePolygon; break;
    case model::kFeatureAnnote: style = &m_templateLabel; break;
    default: return;
    }
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    const std::unique_ptr<model::FEATURE> before = f->Clone();
    if (!s_featureEditor(*f, *style, m_host->CadWidget()))
        return;
    if (auto* a = dynamic_cast<model::D2AnnoteFeature*>(f)) {
        if (a->GetText().trimmed().isEmpty()) {
            // An emptied label is deleted; undo brings it back as it was.
            RestoreFeature(*a, *before);
            m_host->CadRecordDelete(a, layer);
            layer->DeleteFeature(a);
            m_selected = nullptr;
            SelectionChanged();
            m_host->CadMarkModified();
            Refresh(true);
            return;
        }
        const model::ZrBase* page = layer->GetOwner() ? layer->GetOwner() : m_page;
        // The label's box follows from its text, so it is set again after an edit, with scale 1
        // when there is no page.
        a->SetBoundRect(a->GetTextExtent(page ? page->GetScaleX() : 1.0));
    }
    RecordModified(f, before.get());
}

void ZrCADToolBar::DeleteSelected()
{
    CheckPage();
    model::FEATURE* f = m_selected;
    model::CBaseGroup* layer = Layer();
    if (!f || !layer)
        return;
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    // Recording comes before deletion because the record needs the feature while it still exists
    // in the layer.
    m_host->CadRecordDelete(f, layer);
    layer->DeleteFeature(f);
    m_selected = nullptr;
    ForgetVertex();
    SelectionChanged();
    SetTool(kCadSelect);
    m_host->CadMarkModified();
    Refresh(true);
}

bool ZrCADToolBar::Nudge(int key)
{
    CheckPage();
    model::FEATURE* f = m_selected;
    model::CBaseGroup* layer = Layer();
    if (!f || !layer)
        return false;
    double dx = 0.0, dy = 0.0;
    switch (key) {
    case Qt::Key_Left: dx = -0.05; break;
    case Qt::Key_Right: dx = 0.05; break;
    case Qt::Key_Up: dy = -0.05; break;
    case Qt::Key_Down: dy = 0.05; break;
    default: return false;
    }
    // The step of 0.05 is turned into data units by the page scale, and y is flipped. At a scale
    // of 1000 the up key gives -0.05 * -1000 = 50, which is upwards in data coordinates.
    if (layer->GetCoordKind() == model::kCoordData) {
        const model::ZrBase* page = layer->GetOwner() ? layer->GetOwner() : m_page;
        dx *= page ? page->GetScaleX() : 1.0;
        dy *= page ? -page->GetScaleY() : -1.0;
    }
    const std::unique_ptr<ZrCadEditGuard> scope = m_host->CadEditScope();
    f->Offset(dx, dy);
    layer->FeaturesChanged();
    SelectionChanged();
    // Saved with the page: the document must ask before it is closed.
    m_host->CadMarkModified();
    Refresh(true);
    return true;
}

} // namespace zr
