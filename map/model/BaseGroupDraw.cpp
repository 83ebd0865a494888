// Drawing a group's features and finding the feature under the cursor.
#include "CBaseGroup.h"

#include "BaseGroupOwner.h"
#include "BaseGroupWalk.h"
#include "Feature.h"
#include "MapDrawContext.h"
#include "MapProgress.h"
#include "MaskPolygons.h"
#include "ParallelChunks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace zr::model {

namespace {

constexpr int kGroupDrawEveryPoint = 500;
constexpr int kGroupDrawEveryCurve = 200;

// Half side of the pixel window a pick looks at (7 x 7).
constexpr int kGroupPickHalfWindow = 3;
// How far a feature's drawing may reach beyond its box (line widths,
// decorations, symbols): features whose box lies further than this from the
// probe are not rendered for a pick.
constexpr double kGroupPickReachPixels = 64.0;

// Closed-interval overlap of a box with the visible rectangle.
bool GroupBoxMeets(const D2DBox& box, const D2DBox& v)
{
    return !(v.xmin > box.xmax || box.xmin > v.xmax || v.ymin > box.ymax || box.ymin > v.ymax);
}

bool GroupAnchorIn(double x, double y, const D2DBox& v)
{
    return v.xmin <= x && x <= v.xmax && v.ymin <= y && y <= v.ymax;
}

// The candidate test: the cached box when there is one; points and
// annotations whose box is still empty (half size 0, text not yet measured)
// by their anchor. A background drawing reads the boxes PrepareDrawCaches
// left (prepared) instead of recomputing them into the features.
bool GroupIsCandidate(D2PointFeature& p, const D2DBox& v, bool prepared = false)
{
    if (p.halfSize <= 0.0f)
        return GroupAnchorIn(p.x, p.y, v);
    return GroupBoxMeets(prepared ? p.CachedBoundRect() : *p.GetBoundRect(), v);
}

bool GroupIsCandidate(D2AnnoteFeature& a, const D2DBox& v, bool prepared = false)
{
    (void)prepared;
    const D2DBox& box = a.CachedBoundRect();
    if (box.IsEmpty())
        return GroupAnchorIn(a.x, a.y, v);
    return GroupBoxMeets(box, v);
}

template <class T>
bool GroupIsCandidate(T& f, const D2DBox& v, bool prepared = false)
{
    const D2DBox* box = prepared ? &f.CachedBoundRect() : f.GetBoundRect();
    return box && !box->IsEmpty() && GroupBoxMeets(*box, v);
}

// The flag is written only when it changes, so that a background drawing
// of a prepared group writes nothing.
template <class T>
void GroupSetPageUnits(T& f, bool pageUnits)
{
    if (f.pageUnits != pageUnits)
        f.pageUnits = pageUnits;
}

// The painter state the renderers may change (pen, brush, hints, font) is
// theirs to restore; this only guards against a renderer that forgets.
class GroupPainterGuard {
public:
    explicit GroupPainterGuard(QPainter* p) : m_p(p) { if (m_p) m_p->save(); }
    ~GroupPainterGuard() { if (m_p) m_p->restore(); }
    GroupPainterGuard(const GroupPainterGuard&) = delete;
    GroupPainterGuard& operator=(const GroupPainterGuard&) = delete;

private:
    QPainter* m_p;
};

// Stands in for an unbounded region: far beyond any device a page is drawn on.
QPainterPath GroupUnboundedRegion()
{
    constexpr double kFar = 1 << 22;
    QPainterPath path;
    path.addRect(QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar));
    return path;
}

double GroupBoxArea(const D2DBox* box)
{
    if (!box || box->IsEmpty())
        return 0.0;
    return (box->xmax - box->xmin) * (box->ymax - box->ymin);
}

} // namespace

bool CBaseGroup::CanDrawInBands() const { return typeid(*this) == typeid(CBaseGroup); }

namespace {

// Whether a line or area feature can reach the band's rows: its box on the
// device grown by how far its stroke reaches (a decorated line's symbols
// have no bound here: it is drawn in every band).
bool GroupReachesBand(const D2DBox& box, const MapDrawContext& ctx, bool pageUnits, double reach)
{
    if (!ctx.HasBandRows())
        return true;
    if (!std::isfinite(reach))
        return true;
    const QPoint a = ctx.ToDevice(D2DPoint(box.xmin, box.ymin), pageUnits);
    const QPoint b = ctx.ToDevice(D2DPoint(box.xmax, box.ymax), pageUnits);
    const double grow = reach + 2.0;
    const double top = std::min(a.y(), b.y()) - grow;
    const double bottom = std::max(a.y(), b.y()) + grow;
    return bottom >= ctx.GetBandTop() && top < ctx.GetBandBottom();
}

double GroupCurveReach(const D2CurveFeature& c, const MapDrawContext& ctx)
{
    if (c.lineType >= 0 || c.tension != 0.0f)
        return std::numeric_limits<double>::infinity();
    const double w = std::abs(ctx.PageLengthXToDevice(c.lineWidth * 0.1));
    return std::isfinite(w) ? 2.0 * std::max(w, 1.0) : w;
}

double GroupPolygonReach(const D2PolygonFeature& p, const MapDrawContext& ctx)
{
    // Patterns and decorated borders are laid out beyond the ring.
    if (p.fillStyle >= 0)
        return std::numeric_limits<double>::infinity();
    const double w = std::abs(ctx.PageLengthXToDevice(p.lineWidth * 0.1));
    return std::isfinite(w) ? 2.0 * std::max(w, 1.0) : w;
}

// The band test of the areas of a page-unit group, set up once per drawing:
// a banded drawing asks it of every area once per band, and the context's
// conversion of two corners per area cost more than drawing a small cell.
// Device y is an affine function of page y; the test widens what
// GroupReachesBand widens by two more pixels for the truncation it leaves
// out, so it passes every area that test passes (and the band's own image
// clips whatever else it lets through).
class GroupPageBandTest {
public:
    GroupPageBandTest(const MapDrawContext& ctx, bool pageUnits)
        : m_ctx(ctx), m_active(pageUnits && ctx.HasBandRows())
    {
        if (!m_active)
            return;
        m_b = ctx.PageYToDevice(0.0);
        m_a = ctx.PageYToDevice(1.0) - m_b;
        m_top = ctx.GetBandTop();
        m_bottom = ctx.GetBandBottom();
    }
    bool Reaches(const D2PolygonFeature& p)
    {
        if (!m_active)
            return true;  // no band: every row is the drawing's
        if (p.fillStyle != m_lastStyle || p.lineWidth != m_lastWidth) {
            m_lastStyle = p.fillStyle;
            m_lastWidth = p.lineWidth;
            m_reach = GroupPolygonReach(p, m_ctx);
        }
        if (!std::isfinite(m_reach))
            return true;
        const D2DBox& box = p.CachedBoundRect();
        const double y0 = m_a * box.ymin + m_b;
        const double y1 = m_a * box.ymax + m_b;
        const double grow = m_reach + 4.0;
        return std::max(y0, y1) + grow >= m_top && std::min(y0, y1) - grow < m_bottom;
    }

private:
    const MapDrawContext& m_ctx;
    bool m_active = false;
    double m_a = 1.0, m_b = 0.0, m_top = 0.0, m_bottom = 0.0;
    int m_lastStyle = 0;
    double m_lastWidth = std::numeric_limits<double>::quiet_NaN();
    double m_reach = 0.0;
};

} // namespace

bool CBaseGroup::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha)
{
    if (!g || !ctx)
        return true;
    D2DBox v;
    bool pageUnits = false;
    if (m_coordKind == kCoordPageUnits) {
        v = ctx->GetVisiblePageRect();
        pageUnits = true;
    } else if (m_coordKind == kCoordData) {
        v = ctx->GetVisibleMapRect();
    } else {
        return true; // no known coordinates: nothing can be placed
    }

    if (!DrawsInBackground(ctx))
        DrawProgressTitle(ctx, QStringLiteral("Draw %1 Layer...").arg(GetName()));
    const bool prepared = DrawsInBackground(ctx);
    const qint64 total = static_cast<qint64>(m_points.size()) + static_cast<qint64>(m_curves.size())
                         + static_cast<qint64>(m_polygons.size()) + static_cast<qint64>(m_annotes.size());
    if (!DrawProgressStep(ctx, 0, total))
        return false;
    qint64 n = 0;
    const auto step = [&](int every) {
        ++n;
        return n % every != 0 || DrawProgressStep(ctx, n, total);
    };

    const MapDrawContext::FeaturePass pass = ctx->GetFeaturePass();
    const bool linesAndAreas = pass != MapDrawContext::FeaturePass::PointsAndTexts;
    const bool pointsAndTexts = pass != MapDrawContext::FeaturePass::LinesAndAreas;
    GroupPainterGuard guard(g);
    GroupPageBandTest pageBand(*ctx, pageUnits);
    for (size_t i = 0; linesAndAreas && i < m_polygons.size(); ++i) {
        D2PolygonFeature* p = m_polygons[i].get();
        if (!step(kGroupDrawEveryCurve))
            return false;
        if (p && GroupIsCandidate(*p, v, prepared) &&
            (pageUnits ? pageBand.Reaches(*p)
                       : GroupReachesBand(p->CachedBoundRect(), *ctx, pageUnits, GroupPolygonReach(*p, *ctx)))) {
            GroupSetPageUnits(*p, pageUnits);
            p->DrawGdiPlus(g, ctx, alpha);
        }
    }

    // Dense sections zoomed out: draw only every v-th curve so that the drawn
    // curves lie about 3 device pixels apart.
    size_t thin = 1;
    if (type == kGroupTypeSectionCDI && !m_curves.empty() && ctx->GetZoom() < 1.0) {
        const QPoint a = ctx->PageToDevice(D2DPoint(pageExtent.xmin, pageExtent.ymin));
        const QPoint b = ctx->PageToDevice(D2DPoint(pageExtent.xmax, pageExtent.ymax));
        const double e = std::fabs(static_cast<double>(b.y()) - static_cast<double>(a.y()));
        const double d = static_cast<double>(m_curves.size());
        if (e / d < 3.0) {
            thin = 2;
            while (thin < m_curves.size() && e / (d / static_cast<double>(thin)) < 3.0)
                ++thin;
        }
    }
    for (size_t i = 0; linesAndAreas && i < m_curves.size(); ++i) {
        if (!step(kGroupDrawEveryCurve))
            return false;
        D2CurveFeature* c = m_curves[i].get();
        if (c && i % thin == 0 && GroupIsCandidate(*c, v, prepared) &&
            GroupReachesBand(c->CachedBoundRect(), *ctx, pageUnits, GroupCurveReach(*c, *ctx))) {
            GroupSetPageUnits(*c, pageUnits);
            c->DrawGdiPlus(g, ctx, alpha);
        }
    }
    if (!pointsAndTexts)
        return true;
    for (auto& a : m_annotes) {
        if (!step(kGroupDrawEveryPoint))
            return false;
        if (a && GroupIsCandidate(*a, v, prepared)) {
            GroupSetPageUnits(*a, pageUnits);
            a->DrawGdiPlus(g, ctx, alpha);
        }
    }
    for (auto& p : m_points) {
        if (!step(kGroupDrawEveryPoint))
            return false;
        if (p && GroupIsCandidate(*p, v, prepared)) {
            GroupSetPageUnits(*p, pageUnits);
            p->DrawGdiPlus(g, ctx, alpha);
        }
    }
    return true;
}

bool CBaseGroup::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc || !ctx)
        return true;
    const D2DBox v = ctx->GetVisibleMapRect();
    GroupPainterGuard guard(dc);
    for (auto& p : m_polygons)
        if (p && GroupIsCandidate(*p, v))
            p->DrawGdi(dc, ctx);
    // Curves have only the antialiased renderer.
    for (auto& c : m_curves)
        if (c && GroupIsCandidate(*c, v))
            c->DrawGdiPlus(dc, ctx, 255);
    for (auto& a : m_annotes)
        if (a && GroupIsCandidate(*a, v))
            a->DrawGdi(dc, ctx);
    for (auto& p : m_points)
        if (p && GroupIsCandidate(*p, v))
            p->DrawGdi(dc, ctx);
    return true;
}

bool CBaseGroup::DrawClipped(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc || !ctx)
        return true;
    // The group's page extent: through the owner's context when there is
    // one, else through the context drawn on (a group not yet on a page).
    D2DBox extent = DrawnPageExtent(ctx);
    if (extent.IsEmpty() && m_coordKind == kCoordData && !(m_owner && OwnerDrawContext(m_owner))) {
        D2DBox data;
        if (DrawsInBackground(ctx))
            data = m_dataExtent;
        else
            GetDataExtent(&data);
        if (!data.IsEmpty()) {
            const D2DPoint p1 = ctx->MapToPage(D2DPoint(data.xmin, data.ymin));
            const D2DPoint p2 = ctx->MapToPage(D2DPoint(data.xmax, data.ymax));
            extent = D2DBox(p1.x, p2.x, p2.y, p1.y);
        }
    }
    D2DBox visible = ctx->GetVisiblePageRect();
    visible.Intersect(extent);
    if (visible.IsEmpty())
        return true;

    if (!m_mask) {
        GroupPainterGuard guard(dc);
        return DrawGdiPlus(dc, ctx, m_opacity);
    }
    if (type == kGroupTypeGrid) {
        // The grid layer applies its mask to its image itself.
        GroupPainterGuard guard(dc);
        DrawGdiPlus(dc, ctx, m_opacity);
        return true;
    }
    QPainterPath region = GroupUnboundedRegion();
    m_mask->ApplyToRegion(ctx, region);
    GroupPainterGuard guard(dc);
    // Keep a clip the page has set (its map frame, say) and narrow it.
    dc->setClipPath(region, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    DrawGdiPlus(dc, ctx, m_opacity);
    // A cancel inside a masked group does not stop the page.
    return true;
}

D2DBox CBaseGroup::DrawnPageExtent(const MapDrawContext* ctx)
{
    // A background drawing reads what PrepareDrawCaches left.
    if (DrawsInBackground(ctx))
        return (m_coordKind == kCoordData && !(m_owner && OwnerDrawContext(m_owner))) ? D2DBox() : pageExtent;
    const D2DBox* e = GetMapExtent();
    return e ? *e : D2DBox();
}

void CBaseGroup::PrepareDrawCaches()
{
    // Features may have been changed in place since: walk them again, once.
    // Each gets its unit and its box, and the union of the boxes is made on
    // the way (in the order FeatureUnion takes them), so that the extents
    // below read it instead of walking every feature a second time.
    const bool known = m_coordKind == kCoordPageUnits || m_coordKind == kCoordData;
    const bool pageUnits = m_coordKind == kCoordPageUnits;
    D2DBox features;
    // Large layers are walked by a few threads, each uniting the boxes of
    // its own range; the ranges' unions are then joined in order (a union
    // of boxes does not depend on how the walk is split).
    const auto prepare = [&](auto& list, bool unite) {
        std::vector<D2DBox> unions(ChunkCount(list.size(), kGroupWalkGrain));
        ForEachChunk(list.size(), kGroupWalkGrain, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
            D2DBox u;
            for (std::size_t i = begin; i < end; ++i) {
                if constexpr (requires { list[i]->rings; })
                    GroupPrefetchAhead(list, i);
                auto* f = list[i].get();
                if (!f)
                    continue;
                if (known)
                    GroupSetPageUnits(*f, pageUnits);
                const D2DBox* box = f->GetBoundRect();
                if (unite && box)
                    u.Union(*box);
            }
            unions[chunk] = u;
        });
        // Side by side, as the boxes themselves were united: a range that
        // met only empty boxes leaves its sentinels, which change nothing.
        for (const D2DBox& u : unions) {
            features.xmin = std::min(features.xmin, u.xmin);
            features.xmax = std::max(features.xmax, u.xmax);
            features.ymin = std::min(features.ymin, u.ymin);
            features.ymax = std::max(features.ymax, u.ymax);
        }
    };
    prepare(m_points, true);
    prepare(m_curves, true);
    prepare(m_polygons, true);
    {
        const D2DBox own = OwnGeometryBox();
        features.xmin = std::min(features.xmin, own.xmin);
        features.xmax = std::max(features.xmax, own.xmax);
        features.ymin = std::min(features.ymin, own.ymin);
        features.ymax = std::max(features.ymax, own.ymax);
    }
    // An annotation's box is the text as last drawn: every extent reads it anew.
    prepare(m_annotes, false);
    StoreBoxIfChanged(m_featureUnion, features);
    const bool valid = !OwnerIsChanging(m_owner);
    if (m_featureUnionValid != valid)
        m_featureUnionValid = valid;
    GetMapExtent();
    D2DBox data;
    GetDataExtent(&data);
    PrepareForDraw();
}

FEATURE* CBaseGroup::PickFeature(QPoint point, const ZrRect& client, QPainter* dc, MapDrawContext* ctx)
{
    const int width = client.Width();
    const int height = client.Height();
    if (!ctx || width <= 0 || height <= 0)
        return nullptr;
    // Keep the probe inside the client area and off its very edge.
    const auto clampProbe = [](int v, int size) {
        if (v <= 0)
            v = 1;
        if (v >= size)
            v = size - 1;
        return std::clamp(v, 0, size - 1);
    };
    const int px = clampProbe(point.x(), width);
    const int py = clampProbe(point.y(), height);
    const int x0 = std::max(0, px - kGroupPickHalfWindow);
    const int y0 = std::max(0, py - kGroupPickHalfWindow);
    const int x1 = std::min(width - 1, px + kGroupPickHalfWindow);
    const int y1 = std::min(height - 1, py + kGroupPickHalfWindow);

    D2DBox v;
    bool pageUnits = false;
    if (m_coordKind == kCoordPageUnits) {
        v = ctx->GetVisiblePageRect();
        pageUnits = true;
    } else if (m_coordKind == kCoordData) {
        v = ctx->GetVisibleMapRect();
    } else {
        return nullptr;
    }

    const QColor background = dc ? dc->background().color() : QColor(Qt::white);
    const QRgb bg = background.rgb();
    QImage window(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_RGB32);
    if (window.isNull())
        return nullptr;

    // A feature whose box is far from the probe cannot reach it.
    const double reach = kGroupPickReachPixels;
    const auto nearProbe = [&](const D2DBox& box) {
        if (box.IsEmpty())
            return true;
        const QPoint a = ctx->ToDevice(D2DPoint(box.xmin, box.ymin), pageUnits);
        const QPoint b = ctx->ToDevice(D2DPoint(box.xmax, box.ymax), pageUnits);
        const double left = std::min(a.x(), b.x()) - reach, right = std::max(a.x(), b.x()) + reach;
        const double top = std::min(a.y(), b.y()) - reach, bottom = std::max(a.y(), b.y()) + reach;
        return left <= px && px <= right && top <= py && py <= bottom;
    };
    const auto hits = [&](auto& feature) {
        window.fill(bg);
        QPainter painter(&window);
        if (!painter.isActive())
            return false;
        painter.translate(-x0, -y0);
        feature.pageUnits = pageUnits;
        feature.DrawGdiPlus(&painter, ctx, 255);
        painter.end();
        for (int y = 0; y < window.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(window.constScanLine(y));
            for (int x = 0; x < window.width(); ++x)
                if ((line[x] & 0xFFFFFFu) != (bg & 0xFFFFFFu))
                    return true;
        }
        return false;
    };

    // Among the features that cover the window, the one with the smallest
    // box is what the user most likely aims at (a symbol on a large polygon).
    FEATURE* best = nullptr;
    double bestArea = std::numeric_limits<double>::infinity();
    const auto consider = [&](auto& feature, const D2DBox& box) {
        const double area = GroupBoxArea(&box);
        if (area >= bestArea || !nearProbe(box))
            return;
        if (hits(feature)) {
            best = &feature;
            bestArea = area;
        }
    };
    for (auto& p : m_points)
        if (p && GroupIsCandidate(*p, v))
            consider(*p, *p->GetBoundRect());
    for (auto& a : m_annotes)
        if (a && GroupIsCandidate(*a, v))
            consider(*a, a->CachedBoundRect());
    for (auto& c : m_curves)
        if (c && GroupIsCandidate(*c, v))
            consider(*c, *c->GetBoundRect());
    for (auto& p : m_polygons)
        if (p && GroupIsCandidate(*p, v))
            consider(*p, *p->GetBoundRect());
    return best;
}

D2DPoint MeasureTextExtent(const QString& text, double heightMm, double dpiX, double dpiY)
{
    if (text.isEmpty() || !(dpiX > 0.0) || !(dpiY > 0.0) || !std::isfinite(heightMm))
        return D2DPoint(0.0, 0.0);
    const double pixels = heightMm * dpiX / 254.0 * 10.0;
    if (!(pixels >= 1.0) || pixels > 1e5)
        return D2DPoint(0.0, 0.0);
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(static_cast<int>(pixels));
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    return D2DPoint(w / (dpiX / 254.0 * 100.0), h / (dpiY / 254.0 * 100.0));
}

} // namespace zr::model
