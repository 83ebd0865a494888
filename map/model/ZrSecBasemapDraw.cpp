// Drawing a section page: the paper outline, the view frames, then the
// groups, the current one on top.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "MapDrawContext.h"
#include "MapProgress.h"
#include "PageGroupSupport.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include <optional>
#include <unordered_map>
#include <vector>

namespace zr::model {

namespace {

QColor SecColorRefToQColor(std::int32_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFFu), static_cast<int>((u >> 8) & 0xFFu), static_cast<int>((u >> 16) & 0xFFu));
}

// The rectangle (x0, y0) - (x1, y1) in page units as the closed path
// (x0, y0), (x0, y1), (x1, y1), (x1, y0), (x0, y0) with a solid pen of
// width 1; device coordinates are truncated toward zero.
void SecDrawPageRect(QPainter& painter, const MapDrawContext& ctx, double x0, double y0, double x1, double y1)
{
    const int dx0 = static_cast<int>(ctx.PageXToDevice(x0));
    const int dx1 = static_cast<int>(ctx.PageXToDevice(x1));
    const int dy0 = static_cast<int>(ctx.PageYToDevice(y0));
    const int dy1 = static_cast<int>(ctx.PageYToDevice(y1));
    const QPoint path[5] = {{dx0, dy0}, {dx0, dy1}, {dx1, dy1}, {dx1, dy0}, {dx0, dy0}};
    painter.drawPolyline(path, 5);
}

QPen SecFramePen(std::int32_t color)
{
    QPen pen(SecColorRefToQColor(color));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

} // namespace

bool ZrSecBasemap::DrawMapPage(QPainter* painter, MapDrawContext* context)
{
    // A background drawing reports to its own feedback, never to the global
    // display (which belongs to the user-interface thread).
    const bool background = DrawsInBackground(context);
    std::optional<ScopedGlobalProgress> progress;
    if (!background)
        progress.emplace(1000);

    if (painter && context) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        if (!m_paperOutlineHidden) {
            painter->setPen(SecFramePen(kSecPaperOutlineColor));
            SecDrawPageRect(*painter, *context, 0.0, 0.0, m_pageSetup.dWidth, m_pageSetup.dHeight);
        }
        for (const ParentName& v : m_views) {
            if (v.nKind == kViewKindItem || v.nKind == kViewKindSectionSet || !v.bShowFrame || !IsViewShown(v) ||
                v.rcView.IsEmpty())
                continue;
            painter->setPen(SecFramePen(v.clrFrame));
            const D2DBox& r = v.rcView;
            SecDrawPageRect(*painter, *context, r.xmin, r.ymin, r.xmax, r.ymax);
            if (v.nKind == kViewKindMain) {
                const double h = v.dLeftMargin;
                const double w = v.dUpMargin;
                SecDrawPageRect(*painter, *context, r.xmin + h, r.ymin + w, r.xmax - h, r.ymax - w);
            }
        }
        painter->restore();
    }

    // Whether each view is shown, found once: the walk up the parents is the
    // same for every group of a view.
    std::unordered_map<int, bool> viewShown;
    for (const ParentName& v : m_views)
        viewShown.emplace(v.nId, IsViewShown(v));

    CBaseGroup* current = nullptr;
    const std::vector<CBaseGroup*> list = GroupsInDrawOrder();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CBaseGroup* g = *it;
        if (!current && g->GetViewId() == m_currentGroupViewId &&
            g->GetName().compare(m_currentGroupName, Qt::CaseInsensitive) == 0) {
            current = g;
            continue;
        }
        if (!g->visible)
            continue;
        const auto shown = viewShown.find(g->GetViewId());
        if (shown != viewShown.end() && !shown->second)
            continue;
        if (DrawCancelled(context) || !DrawPageGroup(*g, painter, context))
            return false;
    }
    // The current group stays on top, even while it or its view is hidden.
    if (current) {
        if (DrawCancelled(context))
            return false;
        DrawPageGroup(*current, painter, context);
    }
    if (DrawCancelled(context))
        return false;
    if (!background)
        StepGlobalProgress(100, 100);
    return true;
}

bool ZrSecBasemap::Draw(QPainter* painter, MapDrawContext* context) { return DrawMapPage(painter, context); }

void ZrSecBasemap::PrepareForDraw()
{
    for (const auto& [key, g] : m_groups) {
        if (g)
            g->PrepareDrawCaches();
    }
}

ZrPageSheet ZrSecBasemap::GetPageSheet() const
{
    ZrPageSheet sheet;
    sheet.width = m_pageSetup.dWidth;
    sheet.height = m_pageSetup.dHeight;
    sheet.name = m_pageSetup.strPaperName;
    return sheet;
}

D2DBox* ZrSecBasemap::GetFullExtent(bool withPaper)
{
    // Navigation fits and scrolls over the views, never the paper table's
    // sheet of the page base.
    (void)withPaper;
    return GetViewsExtent();
}

} // namespace zr::model
