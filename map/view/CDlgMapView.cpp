#include "map/view/CDlgMapView.h"

#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <map>

namespace zr {

namespace {

double g_inlineLimitMs = 15.0;

std::vector<CDlgMapView*>& MapViewRegistry()
{
    static std::vector<CDlgMapView*> views;
    return views;
}

std::map<const CMapDoc*, int>& MapViewHolds()
{
    static std::map<const CMapDoc*, int> holds;
    return holds;
}

} // namespace

class CDlgMapViewViewport : public QWidget {
public:
    explicit CDlgMapViewViewport(CDlgMapView* view) : QWidget(view), m_view(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::WheelFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        m_view->PaintViewport(p, e->rect());
    }

private:
    CDlgMapView* m_view;
};

CDlgMapView::CDlgMapView(QWidget* parent) : ZrView(parent)
{
    m_viewport = new CDlgMapViewViewport(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewport, 0, 0);
    layout->addWidget(m_vbar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_renderKick = new QTimer(this);
    m_renderKick->setSingleShot(true);
    MapViewRegistry().push_back(this);
}

CDlgMapView::~CDlgMapView()
{
    auto& views = MapViewRegistry();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

CMapDoc* CDlgMapView::GetMapDoc() const { return qobject_cast<CMapDoc*>(GetDocument()); }

model::ZrBasemap* CDlgMapView::GetPage() const
{
    CMapDoc* doc = GetMapDoc();
    return doc ? doc->GetBasemap() : nullptr;
}

void CDlgMapView::OnInitialUpdate()
{
    BindDrawContext();
    SetRenderDirty(true);
}

void CDlgMapView::OnUpdate() { RefreshView(true); }

void CDlgMapView::BindDrawContext()
{
    model::ZrBasemap* page = GetPage();
    if (!page || !page->GetDrawContext())
        return;
    model::MapDrawContext* dc = page->GetDrawContext();
    dc->SetPixelsPerCm(m_viewport->logicalDpiX() / 2.54, m_viewport->logicalDpiY() / 2.54);
    dc->SetDeviceRect(ClientRect());
    m_bound = true;
}

void CDlgMapView::RefreshView(bool render)
{
    if (render)
        m_renderDirty = true;
    m_viewport->update();
}

void CDlgMapView::SetRenderDirty(bool dirty)
{
    m_renderDirty = dirty;
    if (dirty)
        m_viewport->update();
}

bool CDlgMapView::WaitForIdle(int timeoutMs)
{
    (void)timeoutMs;
    return true;
}

void CDlgMapView::SetInlineRenderLimitMs(double ms) { g_inlineLimitMs = ms; }
double CDlgMapView::InlineRenderLimitMs() { return g_inlineLimitMs; }

model::ZrRect CDlgMapView::ClientRect() const
{
    return model::ZrRect{0, 0, m_viewport->width(), m_viewport->height()};
}

void CDlgMapView::SetOperation(MapViewOperation op) { m_operation = op; }
void CDlgMapView::ToggleOperation(MapViewOperation op)
{
    SetOperation(m_operation == op ? MapViewOperation::None : op);
}
void CDlgMapView::SetSelectMode(MapSelectMode mode) { m_selectMode = mode; }
void CDlgMapView::SetPickMode(MapPickMode mode)
{
    m_operation = MapViewOperation::None;
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::Cursor;
    m_gridTool = MapGridTool::None;
    m_pickMode = mode;
}
void CDlgMapView::SetGridToolMode(MapGridTool tool)
{
    m_operation = MapViewOperation::None;
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::GridTool;
    m_pickMode = MapPickMode::None;
    m_gridTool = tool;
}
void CDlgMapView::SetScope(MapOperateScope scope) { m_scope = scope; }
int CDlgMapView::CursorKey() const { return int(m_operation); }
void CDlgMapView::SetPaperBorderShown(bool shown) { m_paperBorder = shown; RefreshView(true); }
void CDlgMapView::TogglePaperBorder() { SetPaperBorderShown(!m_paperBorder); }
void CDlgMapView::SetMarkerPoint(const model::D2DPoint& p) { m_marker = p; RefreshView(false); }

model::CBaseGroup* CDlgMapView::GetCurrentGroup() const
{
    model::ZrBasemap* page = GetPage();
    return page ? page->FindGroup(page->GetCurrentGroupName()) : nullptr;
}

void CDlgMapView::ApplyNavigation(int, int, double, model::MapNavigationKind) {}
bool CDlgMapView::ZoomToRect(const model::ZrRect&) { return true; }
bool CDlgMapView::ZoomToRectF(const model::D2DBox&) { return true; }
void CDlgMapView::FullPage() {}
void CDlgMapView::LayerCentred() {}
void CDlgMapView::AllMapsFullPage() {}
void CDlgMapView::ZoomIn() {}
void CDlgMapView::ZoomOut() {}
void CDlgMapView::UpdateScrollBars() {}
QString CDlgMapView::CursorText(QPoint) const { return {}; }
double CDlgMapView::GetGridValueAt(double x, double y, const CmImage* image)
{
    return image ? image->GetGrdZFromXY_Distance(x, y) : kMapGridNullValue;
}
void CDlgMapView::SetXYZoomScale() {}
bool CDlgMapView::OnCommand(int) { return false; }
bool CDlgMapView::OnUpdateCommand(int, ZrCommandState&) { return false; }

std::vector<CDlgMapView*> CDlgMapView::AllViews() { return MapViewRegistry(); }
std::vector<CDlgMapView*> CDlgMapView::ViewsOf(const CMapDoc* doc)
{
    std::vector<CDlgMapView*> out;
    for (CDlgMapView* v : MapViewRegistry())
        if (v->GetMapDoc() == doc)
            out.push_back(v);
    return out;
}

void CDlgMapView::HandleMousePress(QPoint, Qt::MouseButton) {}
void CDlgMapView::HandleMouseMove(QPoint, Qt::MouseButtons) {}
void CDlgMapView::HandleMouseRelease(QPoint, Qt::MouseButton) {}
void CDlgMapView::HandleWheel(int) {}
void CDlgMapView::FlushWheel() {}

void CDlgMapView::resizeEvent(QResizeEvent* event) { ZrView::resizeEvent(event); }
void CDlgMapView::showEvent(QShowEvent* event) { ZrView::showEvent(event); }
void CDlgMapView::hideEvent(QHideEvent* event) { ZrView::hideEvent(event); }

void CDlgMapView::PaintViewport(QPainter& painter, const QRect& exposed)
{
    model::ZrBasemap* page = GetPage();
    if (!page || !page->GetDrawContext()) {
        painter.fillRect(exposed, Qt::white);
        return;
    }
    const qreal dpr = m_viewport->devicePixelRatioF();
    const QSize size = m_viewport->size() * dpr;
    if (m_renderDirty || m_image.size() != size) {
        QImage image(size, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        model::MapDrawContext ctx = *page->GetDrawContext();
        ctx.SetDeviceRect(ClientRect());
        QPainter p(&image);
        ctx.AttachDC(&p);
        page->Draw(&p, &ctx);
        p.end();
        m_image = image;
        m_renderDirty = false;
        ++m_renderCount;
    }
    painter.drawImage(0, 0, m_image);
}

void CDlgMapView::PaintOverlays(QPainter&) {}

int& CDlgMapView::HoldCount(const CMapDoc* doc) { return MapViewHolds()[doc]; }
void CDlgMapView::EndEditHold(const CMapDoc* doc)
{
    auto& holds = MapViewHolds();
    auto it = holds.find(doc);
    if (it != holds.end() && --it->second <= 0)
        holds.erase(it);
    for (CDlgMapView* v : ViewsOf(doc))
        v->RefreshView(true);
}

MapEditScope::MapEditScope(CMapDoc* doc) : m_doc(doc)
{
    if (m_doc)
        ++CDlgMapView::HoldCount(m_doc);
}

MapEditScope::~MapEditScope()
{
    if (m_doc)
        CDlgMapView::EndEditHold(m_doc);
}

bool MapEditScope::IsEditing(const CMapDoc* doc) { return MapViewHolds().count(doc) != 0; }

} // namespace zr
