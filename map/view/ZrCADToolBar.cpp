/*
 * Turns toolbar commands and pointer presses into new features on the layer an attached view is
 * editing, and paints selection and sketch feedback over that view. ExecuteCommand sets m_tool,
 * PressDrawing grows a sketch from a template according to that tool, and CommitSketch moves the
 * sketch into the layer and tells the host. Painting, cursor shape, button marks and the context
 * menu are all worked out from m_tool, so it has to be right before any of them is refreshed. The
 * page and the selected feature are raw pointers, which is why CheckPage runs first in commands,
 * commits and painting. Sketch geometry is held in layer coordinates, while m_anchor, m_last and
 * m_pointer are device pixels.
 */
#include "map/view/ZrCADToolBar.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBase.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrCadHost.h"
#include "platform/text/ZrLanguage.h"

#include <QAction>
#include <QActionGroup>
#include <QBrush>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

// Sketching with the drawing tools, the commands and the buttons; selecting
// and editing features is in ZrCADToolBarEdit.cpp.

static void CadToolBarInitResources()
{
    // Q_INIT_RESOURCE cannot be expanded inside a namespace, so this helper stands outside zr. The
    // constructor calls it before it looks up icons under ":/".
    Q_INIT_RESOURCE(map_view);
}

namespace zr {

namespace {

// IsEnglish is asked on each call, so the context menu picks its language whenever it is built,
// while the constructor picks the button texts once.
QString CadTr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// One row of the bar. The icon is the base name of an SVG resource, the tips are trimmed before
// use, and status has no Chinese counterpart, so it is set in English whatever the language.
struct CadButton {
    int id;
    const char* icon;
    const char* tip;
    const char* tipChinese;
    const char* status;
};

// In the order the bar shows them; id 0 is the separator.
const CadButton kCadButtons[] = {
    {kCadSelect, "select", " Graphic Selection", "图形选择", "Select a Graphic Element"},
    {kCadLine, "line", "Straight Line", "直线", "Draw a Straight Line"},
    {kCadPolyline, "polyline", "Polyline", "折线", "Draw a Polyline"},
    {kCadRectangle, "rectangle", "Rectangle", "矩形", "Draw a Rectangle"},
    {kCadPolygon, "polygon", "Polygon", "多边形", "Draw an Irregular Polygon"},
    {kCadRegular, "regular", "Regular Polygon", "正多边形", "Draw a Regular Polygon"},
    {kCadCircle, "circle", "Circle", "圆", "Draw a Circle"},
    {kCadLabel, "label", "Label", "标注", "Add a Label"},
    {kCadSymbol, "symbol", "Symbol", "符号", "Draw a Point Symbol"},
    {kCadPickColor, "pick_color", "Color Selection", "颜色拾取", "Select a Color"},
    {kCadApplyColor, "apply_color", "Color Application", "颜色应用", "Apply the Selected Color"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCadCmdLabelEditing, "label_edit", "Label Editing", "标注编辑", "Edit the Properties of All Labels in Layer"},
    {kCadCmdPointStyles, "point_styles", "Point Symbol Editing", "点符号编辑",
     "Edit the Properties of All Point Symbols in the Layer"},
    {kCadCmdLineStyles, "line_styles", "Line Symbol Editing", "线符号编辑",
     "Edit the Properties of All Line Symbols in the Layer"},
    {kCadCmdPolygonStyles, "polygon_styles", "Polygon Symbol Editing", "面符号编辑",
     "Edit the Properties of All Polygon Symbols in the Layer"},
};

// Depends on the numeric order of the tool constants: a new drawing tool has to be numbered
// between kCadLine and kCadSymbol to get the cross cursor.
bool IsDrawingTool(int tool) { return tool >= kCadLine && tool <= kCadSymbol; }

// These ids are stored in m_tool unchanged, so command ids and tool numbers share one number
// space. They are also the ids whose buttons are checkable.
bool IsToolCommand(int id)
{
    return (id >= kCadSelect && id <= kCadApplyColor) || id == kCadPickColor;
}

// Counts across all parts and skips null ones, so two parts of one vertex each give 2.
// CommitSketch compares the total with the minimum for a line or a polygon.
int TotalVertices(const std::vector<std::unique_ptr<model::D2Polyline>>& parts)
{
    int n = 0;
    for (const auto& part : parts)
        if (part)
            n += part->GetCount();
    return n;
}

} // namespace

// Walks the table once, making one action per row and storing it in m_actions by id, so that later
// updates need neither the table nor the button order.
ZrCADToolBar::ZrCADToolBar(QWidget* parent) : QToolBar(CadTr("CAD Tools", "CAD 工具"), parent)
{
    CadToolBarInitResources();
    // QMainWindow identifies toolbars by object name when it saves and restores its state; with
    // another name, a saved layout would no longer match this bar.
    setObjectName(QStringLiteral("ToolBar462"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* tools = new QActionGroup(this);
    // The group must not enforce a single checked button: UpdateButtons sets each mark from
    // m_tool, and with editing off none is checked.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (const CadButton& b : kCadButtons) {
        if (b.id == 0) {
            addSeparator();
            continue;
        }
        QAction* a = addAction(QIcon(QStringLiteral(":/map/view/cad/%1.svg").arg(QLatin1String(b.icon))),
                               CadTr(b.tip, b.tipChinese).trimmed());
        a->setToolTip(CadTr(b.tip, b.tipChinese).trimmed());
        a->setStatusTip(QString::fromUtf8(b.status));
        if (IsToolCommand(b.id)) {
            a->setCheckable(true);
            tools->addAction(a);
        }
        const int id = b.id;
        // Qt has already toggled a checkable action when triggered arrives. UpdateButtons
        // therefore runs after every click; without it, clicking the active tool again could leave
        // its button unchecked. Ids that ExecuteCommand does not handle, such as the layer-wide
        // style commands, go on to the host.
        connect(a, &QAction::triggered, this, [this, id] {
            if (!ExecuteCommand(id) && m_host && m_hostWidget)
                m_host->CadForwardCommand(id);
            UpdateButtons();
        });
        m_actions[id] = a;
    }
    UpdateButtons();
}

ZrCADToolBar::~ZrCADToolBar() = default;

// Null for an id without a button. The separator's id 0 is never stored, so it gives null too.
QAction* ZrCADToolBar::ButtonAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// ---- the attached view ----------------------------------------------------

void ZrCADToolBar::AttachView(ZrCadHost* host)
{
    // m_hostWidget tells whether m_host may still be used. Testing it as well means the widget is
    // fetched again when the same host is attached after its widget was lost.
    if (host != m_host || !m_hostWidget) {
        m_host = host;
        m_hostWidget = host ? host->CadWidget() : nullptr;
    }
    CheckPage();
}

// Compares the page and its groups generation with the pair seen last. If both match, nothing is
// touched; if the same page has gone from generation 4 to 5, the selection and the held vertex are
// dropped, because their pointers may no longer lead to live features.
void ZrCADToolBar::CheckPage()
{
    // Has to come before the first call through m_host, which must not be used once its widget is
    // gone.
    if (m_host && !m_hostWidget)
        m_host = nullptr; // the view went away
    model::ZrBase* page = m_host ? m_host->CadPage() : nullptr;
    const quint64 generation = page ? page->GroupsGeneration() : 0;
    if (page == m_page && generation == m_pageGeneration)
        return;
    // Undo, a deleted or swapped layer, another page: the features held may
    // be gone.
    m_page = page;
    // Both values are stored before SelectionChanged is called, so a CheckPage reached from there
    // finds them equal and returns at once.
    m_pageGeneration = generation;
    if (m_selected) {
        m_selected = nullptr;
        SelectionChanged();
    }
    ForgetVertex();
    // Hover and drag states refer to a feature or vertex that has just been let go. Vertex
    // hovering falls back to vertex editing; hovering over the selection and the handle tools,
    // whose numbers up to 7 name the handle, fall back to plain selection.
    if (m_tool == kCadOverSelection || m_tool == kCadOverVertex || (m_tool >= kCadHandle0 && m_tool <= 7))
        m_tool = m_tool == kCadOverVertex ? kCadEditFeature : kCadSelect;
}

// Asks the host each time instead of caching, so a change of edited layer is seen at once. Null
// when no live view is attached or the host has no layer.
model::CBaseGroup* ZrCADToolBar::Layer() const
{
    return m_host && m_hostWidget ? m_host->CadLayer() : nullptr;
}

model::MapDrawContext* ZrCADToolBar::Context() const
{
    return m_host && m_hostWidget ? m_host->CadContext() : nullptr;
}

bool ZrCADToolBar::LayerInPageUnits() const
{
    const model::CBaseGroup* layer = Layer();
    return layer && layer->GetCoordKind() == model::kCoordPageUnits;
}

// Chooses the conversion by the layer's coordinate kind. Without a layer or context, or for any
// other kind, the result is (0, 0), which cannot be told from a real point at the origin; a caller
// that cares has to test Layer() itself, as CommitSketch does.
model::D2DPoint ZrCADToolBar::DeviceToLayer(QPoint p) const
{
    const model::CBaseGroup* layer = Layer();
    const model::MapDrawContext* dc = Context();
    if (!layer || !dc)
        return model::D2DPoint(0.0, 0.0);
    if (layer->GetCoordKind() == model::kCoordData)
        return dc->DeviceToMap(p);
    if (layer->GetCoordKind() == model::kCoordPageUnits)
        return dc->DeviceToPage(p);
    return model::D2DPoint(0.0, 0.0);
}

// The way back from DeviceToLayer. Only page units are told apart here, so every other coordinate
// kind is converted as map data. Without a context the result is the null point.
QPoint ZrCADToolBar::LayerToDevice(const model::D2DPoint& p) const
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return QPoint();
    return dc->ToDevice(p, LayerInPageUnits());
}

// The flag is handed to the host. Repaint passes false because only overlays have changed, while
// CommitSketch passes true when a feature was really added.
void ZrCADToolBar::Refresh(bool render)
{
    if (m_host && m_hostWidget)
        m_host->CadRefresh(render);
}

void ZrCADToolBar::Repaint() { Refresh(false); }

// ---- tools and sketches ---------------------------------------------------

void ZrCADToolBar::SetTool(int tool)
{
    m_tool = tool;
    UpdateCursor();
    UpdateButtons();
}

void ZrCADToolBar::SetPolygonSides(int sides)
{
    // A count out of range is not clamped to the nearest limit but replaced by the default.
    m_sides = sides >= kCadMinSides && sides <= kCadMaxSides ? sides : kCadDefaultSides;
}

// Drops only the sketch that belongs to the current m_tool, so it must be called before SetTool.
// In the other order the old tool's sketch would stay behind. The tool itself is kept.
void ZrCADToolBar::CancelSketch()
{
    // PaintOverlays draws a sketch only while this count is above zero, so clearing it also takes
    // the rubber lines off the view at the next paint.
    m_presses = 0;
    m_regularReady = false;
    switch (m_tool) {
    case kCadLine:
    case kCadPolyline:
        m_curveSketch.reset();
        break;
    case kCadLabel:
        m_labelSketch.reset();
        break;
    case kCadSymbol:
        m_pointSketch.reset();
        break;
    case kCadPolygon:
    case kCadRegular:
    case kCadCircle:
    case kCadRectangle:
        m_polygonSketch.reset();
        break;
    default:
        break;
    }
    Repaint();
}

// Treats c as the centre and p as the first vertex, and steps round the circle through p in equal
// angles. With 4 sides, c (100, 100), p (110, 100) and a0 = 0, the radius is 10 and the vertices
// are (110, 100), (100, 110), (90, 100) and (100, 90). The first vertex is not repeated at the
// end.
std::vector<QPoint> ZrCADToolBar::RegularPolygon(QPoint c, QPoint p) const
{
    // The range is tested again here because n divides the full turn below.
    const int n = m_sides >= kCadMinSides && m_sides <= kCadMaxSides ? m_sides : kCadDefaultSides;
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a0 = model::CalcDirection(c, p);
    const double step = 2.0 * std::numbers::pi / n;
    std::vector<QPoint> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = a0 + i * step;
        // Truncation drops the fraction, so a computed 109.9999 becomes 109, a pixel short of the
        // true vertex.
        out.emplace_back(int(std::trunc(c.x() + r * std::cos(a))), int(std::trunc(c.y() + r * std::sin(a))));
    }
    if (!out.empty())
        out.front() = p; // exact, whatever the rounding of the first angle's sine
    return out;
}

// Finishes the sketch of the current tool. Each case takes the raw pointer into added before
// moving the sketch away, since the member is empty afterwards and the host still needs the
// address to record the new feature. If added stays null, nothing was put in the layer and nothing
// is recorded.
void ZrCADToolBar::CommitSketch()
{
    CheckPage();
    m_presses = 0;
    model::CBaseGroup* layer = Layer();
    model::FEATURE* added = nullptr;
    // Held until the function returns, so adding the feature, recording it and refreshing all
    // happen while the host's edit guard exists.
    std::unique_ptr<ZrCadEditGuard> scope = m_host && m_hostWidget ? m_host->CadEditScope() : nullptr;
    switch (m_tool) {
    case kCadLine:
    case kCadPolyline:
        // A line needs at least two vertices. Completing after a single press gives a total of 1,
        // and the sketch is cancelled instead of added.
        if (layer && m_curveSketch && TotalVertices(m_curveSketch->parts) > 1) {
            added = m_curveSketch.get();
            layer->AddCurve(std::move(m_curveSketch));
        } else {
            CancelSketch();
        }
        break;
    case kCadPolygon:
    case kCadRectangle:
        // At least three vertices are needed to enclose an area. A rectangle arrives here with
        // four: the first press and the three corners added by the second.
        if (layer && m_polygonSketch && TotalVertices(m_polygonSketch->rings) > 2) {
            added = m_polygonSketch.get();
            layer->AddPolygon(std::move(m_polygonSketch));
        } else {
            CancelSketch();
        }
        break;
    case kCadCircle:
        // A circle's ring holds just two box corners, so the three-vertex minimum used for
        // polygons would reject it.
        if (layer && m_polygonSketch) {
            added = m_polygonSketch.get();
            layer->AddPolygon(std::move(m_polygonSketch));
        }
        break;
    case kCadRegular:
        // Only a polygon whose centre and vertex were both given in this
        // sketch: stale points would add a shape nobody drew.
        if (layer && m_regularReady) {
            auto polygon = std::make_unique<model::D2PolygonFeature>(m_templatePolygon);
            polygon->rings.clear();
            auto ring = std::make_unique<model::D2Polyline>();
            // The centre and vertex are taken back to device pixels, the polygon is worked out
            // there, and each corner is converted to layer coordinates. That keeps it regular on
            // screen whatever units the layer uses.
            for (const QPoint& v : RegularPolygon(LayerToDevice(m_centre), LayerToDevice(m_regularLast))) {
                const model::D2DPoint q = DeviceToLayer(v);
                ring->AddPoint(q.x, q.y);
            }
            polygon->AddPart(std::move(ring));
            polygon->ResetBoundRect();
            added = polygon.get();
            layer->AddPolygon(std::move(polygon));
        }
        m_regularReady = false;
        break;
    case kCadLabel:
        if (layer && m_labelSketch) {
            m_labelSketch->pageUnits = layer->GetCoordKind() == model::kCoordPageUnits;
            // The scale for measuring the text comes from the page that owns the layer, then from
            // the current page, and is 1.0 if there is neither. The extent has to be set before
            // the label moves into the layer, since m_labelSketch is empty after that.
            const model::ZrBase* page = layer->GetOwner() ? layer->GetOwner() : m_page;
            m_labelSketch->SetBoundRect(m_labelSketch->GetTextExtent(page ? page->GetScaleX() : 1.0));
            added = m_labelSketch.get();
            layer->AddAnnote(std::move(m_labelSketch));
        }
        break;
    case kCadSymbol:
        if (layer && m_pointSketch) {
            added = m_pointSketch.get();
            layer->AddPoint(std::move(m_pointSketch), m_page);
        }
        break;
    default:
        break;
    }
    // Recording waits until the layer has taken the feature, so the host is told of something that
    // is already in place.
    if (added && m_host) {
        layer->FeaturesChanged();
        m_host->CadRecordAdd(added, layer);
    }
    if (m_host && m_hostWidget) {
        m_host->CadMarkModified();
        m_host->CadRefresh(added != nullptr);
    }
}

// Expects m_presses to count this press already, so 1 means the first. m_anchor still holds the
// previous press until the end of the function.
void ZrCADToolBar::PressDrawing(QPoint p)
{
    const model::D2DPoint at = DeviceToLayer(p);
    const auto newPart = [&](const model::D2DPoint& q) {
        auto part = std::make_unique<model::D2Polyline>();
        part->AddPoint(q.x, q.y);
        return part;
    };
    // Copying the template gives the new polygon its attributes; the template's rings and bounds
    // are then cleared so that none of its geometry gets in. The fill colour is set here as well,
    // so the template's own fill is not used for the shapes started this way.
    const auto startPolygon = [&] {
        m_polygonSketch = std::make_unique<model::D2PolygonFeature>(m_templatePolygon);
        m_polygonSketch->rings.clear();
        m_polygonSketch->ResetBoundRect();
        m_polygonSketch->fillColor = 0x323232;
    };
    switch (m_tool) {
    case kCadLine:
    case kCadPolyline:
        // Also starts afresh when no usable sketch exists, whatever the count says. Setting
        // m_presses back to 1 then makes the next press count as the second.
        if (m_presses == 1 || !m_curveSketch || m_curveSketch->parts.empty()) {
            m_curveSketch = std::make_unique<model::D2CurveFeature>(m_templateCurve);
            m_curveSketch->parts.clear();
            m_curveSketch->ResetBoundRect();
            m_curveSketch->AddPart(newPart(at));
            m_presses = 1;
        } else {
            m_curveSketch->parts.back()->AddPoint(at.x, at.y);
            // A straight line is complete at its second press. A polyline keeps taking points
            // until it is completed by command.
            if (m_tool == kCadLine)
                CommitSketch();
        }
        break;
    case kCadPolygon:
        if (m_presses == 1 || !m_polygonSketch || m_polygonSketch->rings.empty()) {
            startPolygon();
            m_polygonSketch->AddPart(newPart(at));
            m_presses = 1;
        } else {
            m_polygonSketch->rings.back()->AddPoint(at.x, at.y);
        }
        break;
    case kCadRectangle:
        if (m_presses == 1 || !m_polygonSketch || m_polygonSketch->rings.empty()) {
            startPolygon();
            m_polygonSketch->AddPart(newPart(at));
            m_presses = 1;
        } else {
            // The corners in device pixels, so the sides stay axis-parallel
            // on screen whatever the layer's units.
            const QPoint first = m_anchor;
            model::D2Polyline& ring = *m_polygonSketch->rings.back();
            // With a first press at (10, 10) and p at (50, 40), this adds (10, 40), (50, 40) and
            // (50, 10) after the corner already in the ring. The four corners go round in order,
            // and the first is not repeated.
            for (const QPoint& c : {QPoint(first.x(), p.y()), p, QPoint(p.x(), first.y())}) {
                const model::D2DPoint q = DeviceToLayer(c);
                ring.AddPoint(q.x, q.y);
            }
            CommitSketch();
        }
        break;
    case kCadCircle:
        if (m_presses == 1) {
            m_centre = at;
        } else {
            startPolygon();
            m_polygonSketch->MarkEllipse();
            // The second press is one corner of the bounding box, and its mirror image through the
            // centre is the opposite one. For a centre of (10, 10) and a press at (14, 7) the
            // mirror is (6, 13), and the ring gets (6, 13) and (14, 7). Min and max keep that
            // order, smallest x with largest y first, in whichever direction the user dragged.
            const model::D2DPoint mirrored(2.0 * m_centre.x - at.x, 2.0 * m_centre.y - at.y);
            auto ring = std::make_unique<model::D2Polyline>();
            ring->AddPoint(std::min(at.x, mirrored.x), std::max(at.y, mirrored.y));
            ring->AddPoint(std::max(at.x, mirrored.x), std::min(at.y, mirrored.y));
            m_polygonSketch->AddPart(std::move(ring));
            CommitSketch();
        }
        break;
    case kCadRegular:
        if (m_presses == 1) {
            m_centre = at;
            m_regularReady = false;
        } else {
            // Only notes the vertex. Nothing is added until the sketch is completed, so a further
            // press simply replaces this point.
            m_regularLast = at;
            m_regularReady = true;
        }
        break;
    case kCadLabel:
        PlaceLabel(p);
        break;
    case kCadSymbol:
        m_pointSketch = std::make_unique<model::D2PointFeature>(m_templatePoint);
        m_pointSketch->SetPoint(at.x, at.y);
        m_pointSketch->ResetBoundRect();
        CommitSketch();
        break;
    default:
        break;
    }
    // Must come last: the rectangle case above reads the previous press from m_anchor.
    m_anchor = m_last = p;
    Repaint();
}

// A label takes a single press, so the count goes straight back to zero and no rubber is painted
// for it. If the asker is not set or declines, the layer and the tool stay as they are.
void ZrCADToolBar::PlaceLabel(QPoint p)
{
    m_presses = 0;
    // Clears the text kept from the label before, so that it cannot be placed again by accident.
    // The rest of the template is left alone and carries over from one label to the next.
    m_templateLabel.SetText(QString());
    if (!s_labelAsker || !s_labelAsker(m_templateLabel, m_host ? m_host->CadWidget() : nullptr))
        return;
    // A blank text makes no label.
    if (m_templateLabel.GetText().trimmed().isEmpty())
        return;
    m_labelSketch = std::make_unique<model::D2AnnoteFeature>(m_templateLabel);
    const model::D2DPoint at = DeviceToLayer(p);
    m_labelSketch->x = at.x;
    m_labelSketch->y = at.y;
    CommitSketch();
    // Has to follow CommitSketch, which chooses what to add by m_tool.
    SetTool(kCadSelect);
}

// Works in two steps: the first call drops a running sketch and keeps the tool, the next goes back
// to selection. False means there was nothing to leave, so the caller may use the key for
// something else.
bool ZrCADToolBar::Escape()
{
    if (m_tool == kCadSelect)
        return false;
    if (IsSketching())
        CancelSketch();
    else
        SetTool(kCadSelect);
    return true;
}

// Lets go of the selected feature and vertex before the step, which may remove them. An undo also
// gives up the sketch and returns to selection; a redo leaves both sketch and tool alone.
void ZrCADToolBar::BeforeHistoryStep(bool undo)
{
    if (m_selected) {
        m_selected = nullptr;
        SelectionChanged();
    }
    ForgetVertex();
    if (undo) {
        CancelSketch();
        SetTool(kCadSelect);
    }
}

// ---- commands -------------------------------------------------------------

bool ZrCADToolBar::ExecuteCommand(int id)
{
    // The return value tells whether the id was handled here. On false the button handler passes
    // the command to the host.
    CheckPage();
    if (IsToolCommand(id)) {
        // The side count is asked for each time this tool is chosen, with the current count as the
        // starting value. The answer goes through SetPolygonSides, so one out of range ends up as
        // the default.
        if (id == kCadRegular && s_sidesAsker)
            SetPolygonSides(s_sidesAsker(m_sides, m_host ? m_host->CadWidget() : nullptr));
        CancelSketch();
        SetTool(id);
        return true;
    }
    switch (id) {
    case kCadCmdComplete:
        CommitSketch();
        return true;
    case kCadCmdCancel:
        CancelSketch();
        return true;
    case kCadCmdDeleteFeature:
        DeleteSelected();
        return true;
    case kCadCmdEditFeature:
        ForgetVertex();
        // A toggle: from any of the vertex tools it goes back to plain selection, from anything
        // else into vertex editing.
        SetTool(m_tool == kCadEditFeature || m_tool == kCadAddPoint || m_tool == kCadDeletePoint
                        || m_tool == kCadOverVertex
                    ? kCadSelect
                    : kCadEditFeature);
        Repaint();
        return true;
    case kCadCmdAddPoint:
        // Switching this off returns to vertex editing, not to selection, so the vertex squares
        // stay on view. Deleting points works the same way.
        SetTool(m_tool == kCadAddPoint ? kCadEditFeature : kCadAddPoint);
        Repaint();
        return true;
    case kCadCmdDeletePoint:
        SetTool(m_tool == kCadDeletePoint ? kCadEditFeature : kCadDeletePoint);
        Repaint();
        return true;
    case kCadCmdSnapPoint:
        // One field holds the snap mode, so points and lines exclude each other: choosing lines
        // while points are on switches straight over, and choosing the active mode again turns
        // snapping off.
        m_snapMode = m_snapMode == kCadSnapPoints ? kCadSnapNone : kCadSnapPoints;
        UpdateCursor();
        return true;
    case kCadCmdSnapLine:
        m_snapMode = m_snapMode == kCadSnapLines ? kCadSnapNone : kCadSnapLines;
        UpdateCursor();
        return true;
    default:
        return false;
    }
}

// Returns false for ids it has no rule for, leaving enabled as the caller set it. UpdateButtons
// then applies its own rule for the layer-wide commands.
bool ZrCADToolBar::CommandState(int id, bool editing, bool& enabled, bool& checked)
{
    const bool vertexTool = m_tool == kCadEditFeature || m_tool == kCadAddPoint || m_tool == kCadDeletePoint
                            || m_tool == kCadOverVertex;
    checked = false;
    if (IsToolCommand(id)) {
        enabled = editing;
        // Hovering over the selection changes m_tool for a while; the Select button has to stay
        // checked meanwhile.
        checked = editing && (m_tool == id || (id == kCadSelect && m_tool == kCadOverSelection));
        return true;
    }
    switch (id) {
    case kCadCmdComplete:
    case kCadCmdCancel:
    case kCadCmdExit:
    case kCadCmdDeleteFeature:
    case kCadCmdEditFeature:
        enabled = editing;
        checked = id == kCadCmdEditFeature && vertexTool;
        return true;
    case kCadCmdAddPoint:
    case kCadCmdDeletePoint:
        enabled = editing && vertexTool;
        checked = (id == kCadCmdAddPoint && m_tool == kCadAddPoint)
                  || (id == kCadCmdDeletePoint && m_tool == kCadDeletePoint);
        return true;
    case kCadCmdSnapPoint:
    case kCadCmdSnapLine:
        enabled = editing;
        checked = m_snapMode == (id == kCadCmdSnapPoint ? kCadSnapPoints : kCadSnapLines);
        return true;
    default:
        return false;
    }
}

void ZrCADToolBar::UpdateButtons()
{
    const bool attached = m_host && m_hostWidget;
    const bool editing = attached && m_host->CadIsEditing();
    for (const auto& [id, action] : m_actions) {
        bool enabled = false;
        bool checked = false;
        if (!CommandState(id, editing, enabled, checked)) {
            // Layer-wide commands of the view: there when a layer is edited.
            enabled = attached && Layer() != nullptr;
        }
        action->setEnabled(enabled);
        // setChecked does not emit triggered, so updating the marks here cannot run a command
        // again.
        if (action->isCheckable())
            action->setChecked(checked);
    }
}

void ZrCADToolBar::AddContextItems(MapMenu& menu)
{
    // Items are gathered here and then put in front of those already in the menu. With a selecting
    // tool but no selected feature, the function returns before the menu is changed.
    MapMenu top;
    const bool selecting = m_tool == kCadSelect || m_tool == kCadEditFeature || m_tool == kCadAddPoint
                           || m_tool == kCadDeletePoint || m_tool == kCadOverSelection
                           || m_tool == kCadOverVertex;
    if (selecting) {
        model::FEATURE* f = GetSelectedFeature();
        if (!f)
            return;
        top.push_back({kCadCmdDeleteFeature, CadTr("Delete Feature", "删除图元")});
        top.push_back(MapMenuItem::Separator());
        // Only curves and polygons have vertices to edit, so points and labels are offered
        // deletion alone.
        if (f->type == model::kFeatureCurve || f->type == model::kFeaturePolygon) {
            const bool vertexTool = !(m_tool == kCadSelect || m_tool == kCadOverSelection);
            top.push_back({kCadCmdEditFeature, CadTr("Edit Feature", "编辑图元"), true, vertexTool});
            top.push_back({kCadCmdAddPoint, CadTr("Add Point", "加点"), vertexTool, m_tool == kCadAddPoint});
            top.push_back({kCadCmdDeletePoint, CadTr("Delete Point", "删点"), vertexTool, m_tool == kCadDeletePoint});
            top.push_back(MapMenuItem::Separator());
        }
        menu.insert(menu.begin(), top.begin(), top.end());
        return;
    }
    top.push_back({kCadCmdComplete, CadTr("Complete", "完成")});
    top.push_back({kCadCmdExit, CadTr("Exit", "退出")});
    top.push_back({kCadCmdSnapPoint, m_snapMode == kCadSnapPoints ? CadTr("Cancel Snap Point", "取消捕捉点")
                                                                  : CadTr("Snap Point", "捕捉点")});
    top.push_back({kCadCmdSnapLine, m_snapMode == kCadSnapLines ? CadTr("Cancel Snap Line", "取消捕捉线")
                                                                : CadTr("Snap Line", "捕捉线")});
    top.push_back(MapMenuItem::Separator());
    menu.insert(menu.begin(), top.begin(), top.end());
    // Cancel goes to the very end, behind the existing items and apart from Complete at the top.
    menu.push_back(MapMenuItem::Separator());
    menu.push_back({kCadCmdCancel, CadTr("Cancel", "取消")});
}

// ---- cursor and overlays --------------------------------------------------

void ZrCADToolBar::UpdateCursor()
{
    QWidget* w = m_host && m_hostWidget ? m_host->CadWidget() : nullptr;
    // Outside editing the cursor is left untouched, so whatever the view has set stays.
    if (!w || !m_host->CadIsEditing())
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Snapping comes before the tool's own shape: with any tool but Select the cursor shows
    // whether a snap target has been found.
    if (m_tool != kCadSelect && m_snapMode != kCadSnapNone) {
        shape = m_snapped ? Qt::PointingHandCursor : Qt::CrossCursor;
    } else if (IsDrawingTool(m_tool)) {
        shape = Qt::CrossCursor;
    } else if (m_tool == kCadOverSelection || m_tool == kCadOverVertex) {
        shape = Qt::SizeAllCursor;
    } else if (m_tool >= kCadHandle0 && m_tool <= 7) {
        static const Qt::CursorShape handles[4] = {Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                   Qt::SizeFDiagCursor};
        // Handles are numbered clockwise from the top middle, so opposite ones differ by 4 and
        // share a shape: 1 at top right and 5 at bottom left both give index 1, the diagonal
        // between them.
        shape = handles[m_tool % 4];
    } else if (m_tool == kCadPickColor) {
        shape = Qt::WhatsThisCursor;
    } else if (m_tool == kCadApplyColor) {
        shape = Qt::PointingHandCursor;
    }
    w->setCursor(QCursor(shape));
}

void ZrCADToolBar::PaintOverlays(QPainter& p)
{
    // Runs before the selection is read, so a feature removed since the last paint is dropped
    // rather than drawn.
    CheckPage();
    model::CBaseGroup* layer = Layer();
    model::MapDrawContext* dc = Context();
    if (!layer || !dc || !m_host->CadIsEditing())
        return;
    p.save();
    // The hatched band round the layer being edited.
    if (const model::D2DBox* e = layer->GetMapExtent(); e && !e->IsEmpty()) {
        // The extent is converted from page units even for layers in map data. The corners are
        // normalised below because a smaller page y need not mean a smaller device y.
        const QPoint a = dc->PageToDevice(model::D2DPoint(e->xmin, e->ymin));
        const QPoint b = dc->PageToDevice(model::D2DPoint(e->xmax, e->ymax));
        const QRect inner = QRect(a, b).normalized();
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(QRectF(inner));
        // Under odd-even filling, the area inside both rectangles stays empty, which leaves a
        // hatched band 8 pixels wide around the extent.
        band.addRect(QRectF(inner.adjusted(-8, -8, 8, 8)));
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(QColor(0x64, 0x64, 0x64), Qt::FDiagPattern));
        p.drawPath(band);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x32, 0x32, 0x32), 1));
        p.drawRect(inner);
    }

    // The selected feature: vertex squares in vertex editing, else its frame
    // and handles.
    if (model::FEATURE* f = GetSelectedFeature()) {
        const bool vertexTool = m_tool == kCadEditFeature || m_tool == kCadAddPoint || m_tool == kCadDeletePoint
                                || m_tool == kCadOverVertex;
        const std::vector<std::unique_ptr<model::D2Polyline>>* parts = nullptr;
        if (auto* c = dynamic_cast<model::D2CurveFeature*>(f))
            parts = &c->parts;
        else if (auto* g = dynamic_cast<model::D2PolygonFeature*>(f))
            parts = &g->rings;
        const bool squares = vertexTool && parts;
        if (squares) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            for (const auto& part : *parts) {
                if (!part)
                    continue;
                for (int i = 0; i < part->GetCount(); ++i)
                    if (const model::D2DPoint* v = part->GetPoint(i)) {
                        const QPoint d = LayerToDevice(*v);
                        // Reaches 4 pixels to each side of the vertex: a vertex at (20, 30) gives
                        // corners (16, 26) and (24, 34).
                        p.drawRect(QRect(QPoint(d.x() - 4, d.y() - 4), QPoint(d.x() + 4, d.y() + 4)));
                    }
            }
        }
        if (const std::optional<QRect> r = SelectionRect()) {
            const int L = r->left(), T = r->top(), R = r->right(), B = r->bottom();
            // Resize handles are left out while vertex squares are shown.
            MapViewSelectionFrame(p, *r, !squares);
            // Move and resize outlines.
            if (m_buttonDown && m_tool == kCadOverSelection)
                MapViewRubberRect(p, r->translated(m_last - m_anchor));
            if (m_buttonDown && m_tool >= kCadHandle0 && m_tool <= 7 && m_factor != 1.0) {
                // ResizeRubber is kept simple: the rectangle the factor gives.
                QRect rubber = *r;
                const double f2 = m_factor;
                const int w = R - L, h = B - T;
                // A point symbol grows about its centre, so no side stays fixed. With L = 10, R =
                // 30 and a factor of 2, cx is 20 and hw is 20, giving 0 to 40.
                if (f->type == model::kFeaturePoint) {
                    const int cx = (L + R) / 2, cy = (T + B) / 2;
                    const int hw = int(f2 * w / 2), hh = int(f2 * h / 2);
                    rubber = QRect(QPoint(cx - hw, cy - hh), QPoint(cx + hw, cy + hh));
                } else {
                    // The side opposite the dragged handle stays put. With handle 0, T = 10, B =
                    // 50 and a factor of 1.5, h is 40 and the new top is 50 - 60 = -10. Corner
                    // handles apply the same factor to width and height, so proportions hold.
                    switch (m_tool) {
                    case 0: rubber.setTop(B - int(h * f2)); break;
                    case 1: rubber.setRight(L + int(w * f2)); rubber.setTop(B - int(h * f2)); break;
                    case 2: rubber.setRight(L + int(w * f2)); break;
                    case 3: rubber.setRight(L + int(w * f2)); rubber.setBottom(T + int(h * f2)); break;
                    case 4: rubber.setBottom(T + int(h * f2)); break;
                    case 5: rubber.setLeft(R - int(w * f2)); rubber.setBottom(T + int(h * f2)); break;
                    case 6: rubber.setLeft(R - int(w * f2)); break;
                    case 7: rubber.setLeft(R - int(w * f2)); rubber.setTop(B - int(h * f2)); break;
                    default: break;
                    }
                }
                MapViewRubberRect(p, rubber.normalized());
            }
        }
        // Vertex drag and insert previews.
        if (m_buttonDown && m_presses == 1 && (m_tool == kCadOverVertex || m_tool == kCadAddPoint)) {
            // Either neighbour may be unset, in which case a single line is drawn. Neighbours are
            // kept in layer units and converted, while m_last is already in pixels.
            for (const auto& n : {m_before, m_after})
                if (n)
                    MapViewRubberLine(p, QLine(LayerToDevice(*n), m_last));
            if (m_tool == kCadAddPoint && (m_before || m_after)) {
                p.setPen(QPen(kMapViewRubberColor, 1));
                p.setBrush(Qt::black);
                p.drawRect(QRect(m_last - QPoint(4, 4), QSize(8, 8)));
            }
        }
    }

    // Sketch: the segments already fixed, then the rubber to the pointer.
    const auto drawParts = [&](const std::vector<std::unique_ptr<model::D2Polyline>>& parts) {
        for (const auto& part : parts) {
            if (!part)
                continue;
            QPolygon line;
            for (int i = 0; i < part->GetCount(); ++i)
                if (const model::D2DPoint* v = part->GetPoint(i))
                    line << LayerToDevice(*v);
            MapViewRubberPolyline(p, line);
        }
    };
    if (m_presses > 0) {
        switch (m_tool) {
        case kCadLine:
        case kCadPolyline:
            if (m_curveSketch)
                drawParts(m_curveSketch->parts);
            MapViewRubberLine(p, QLine(m_anchor, m_pointer));
            break;
        case kCadPolygon:
            if (m_polygonSketch)
                drawParts(m_polygonSketch->rings);
            MapViewRubberLine(p, QLine(m_anchor, m_pointer));
            break;
        case kCadRectangle:
            MapViewRubberRect(p, QRect(m_anchor, m_pointer).normalized());
            break;
        case kCadCircle: {
            const QPoint d = m_pointer - m_anchor;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1));
            // The two radii are taken separately from the x and y distances, so the preview is an
            // ellipse, like the box that PressDrawing mirrors about the centre.
            p.drawEllipse(QPointF(m_anchor), std::abs(d.x()), std::abs(d.y()));
            p.setPen(QPen(kMapViewRubberColor, 1, Qt::DotLine));
            p.drawEllipse(QPointF(m_anchor), std::abs(d.x()), std::abs(d.y()));
            break;
        }
        case kCadRegular:
            // With the pointer still on the centre the radius is zero and there is no direction to
            // start from.
            if (m_pointer != m_anchor) {
                const std::vector<QPoint> v = RegularPolygon(m_anchor, m_pointer);
                QPolygon outline(int(v.size()));
                std::copy(v.begin(), v.end(), outline.begin());
                // RegularPolygon leaves its outline open, so the first vertex is repeated to draw
                // the last side.
                outline << v.front();
                MapViewRubberPolyline(p, outline);
            }
            break;
        default:
            break;
        }
    }
    p.restore();
}

namespace {
QPointer<ZrCADToolBar>& CadToolBarInstance()
{
    // A QPointer turns null when the bar is deleted, for example by a parent window, so a later
    // GetCadToolBar makes a new bar instead of returning a dangling pointer.
    static QPointer<ZrCADToolBar> bar;
    return bar;
}
} // namespace

ZrCADToolBar* GetCadToolBar()
{
    QPointer<ZrCADToolBar>& bar = CadToolBarInstance();
    if (!bar)
        bar = new ZrCADToolBar();
    return bar;
}

// Never creates the bar, so callers must expect null before the first GetCadToolBar or after the
// bar is destroyed.
ZrCADToolBar* FindCadToolBar() { return CadToolBarInstance(); }

} // namespace zr
