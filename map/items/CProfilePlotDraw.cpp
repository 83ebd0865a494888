// Drawing of the stacked profile plot and its legend: each lobe filled in
// bands of its side's gradient, full colour along the trace and lightest
// next to the survey line.
#include "map/items/CProfilePlot.h"

#include "map/model/Feature.h"
#include "map/model/FeatureRenderSupport.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zr::items {

using zr::model::D2DBox;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;
using zr::model::MapDrawContext;

namespace {

// Map or page positions to device pixels, on exactly the pixels the other
// features' points fall on (the model's own mapper), as floating points for
// the painter: a layer drawn in bands of rows then fills exactly the pixels
// one pass fills.
class FloatMapper {
public:
    // The flag picks the units: false for map positions, as the plot uses, true for page
    // positions, as the legend uses. The model's mapper is handed the context's address, so keep
    // the context alive as long as this object.
    FloatMapper(const MapDrawContext& ctx, bool pageUnits) : m_map(&ctx, pageUnits) {}
    QPointF operator()(double x, double y) const { return QPointF(m_map(x, y)); }

private:
    zr::model::render_detail::DeviceMapper m_map;
};

// The pixel a device position falls on.
struct Pixel {
    int x = 0, y = 0;
    bool operator==(const Pixel&) const = default;
};
// Floor, not a cast, so that positions left of or above zero keep pixels of their own: -0.5 falls
// on pixel -1, where a cast would give 0 and merge it with 0.5.
Pixel PixelOf(const QPointF& p)
{
    return Pixel{static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

// One ring on the device, a vertex on the pixel of the one kept before it
// skipped (the last vertex always stays).
void ReduceRing(const D2Polyline& ring, const FloatMapper& map, std::vector<QPointF>& out)
{
    // The buffer is reused from lobe to lobe; clearing empties it but keeps its memory.
    out.clear();
    const int n = ring.GetCount();
    Pixel last;
    for (int i = 0; i < n; ++i) {
        const zr::model::D2DPoint* v = ring.GetPoint(i);
        const QPointF p = map(v->x, v->y);
        const Pixel px = PixelOf(p);
        if (!out.empty() && px == last) {
            // The last vertex takes the place of the one kept on its pixel, so the ring ends
            // exactly where the source does. Four vertices on pixels 5, 5, 6, 6 leave the first
            // and the fourth.
            if (i == n - 1)
                out.back() = p;
            continue;
        }
        out.push_back(p);
        last = px;
    }
}

// Trace and base points in pairs (the shorter ring's count of them), a pair
// whose two points both stay on the pixels of the pair before it skipped.
void ReducePairs(const D2Polyline& trace, const D2Polyline& base, const FloatMapper& map,
                 std::vector<QPointF>& tr, std::vector<QPointF>& bs)
{
    tr.clear();
    bs.clear();
    const int n = std::min(trace.GetCount(), base.GetCount());
    Pixel lastT, lastB;
    for (int i = 0; i < n; ++i) {
        const zr::model::D2DPoint* a = trace.GetPoint(i);
        const zr::model::D2DPoint* b = base.GetPoint(i);
        const QPointF p = map(a->x, a->y);
        const QPointF q = map(b->x, b->y);
        const Pixel pp = PixelOf(p);
        const Pixel pq = PixelOf(q);
        // A pair stays as soon as either of its points moves to a new pixel, and both vectors grow
        // together. tr[i] and bs[i] therefore remain partners, which DrawLobe needs when it moves
        // the trace towards the base index by index.
        if (!tr.empty() && pp == lastT && pq == lastB) {
            if (i == n - 1) {
                tr.back() = p;
                bs.back() = q;
            }
            continue;
        }
        tr.push_back(p);
        bs.push_back(q);
        lastT = pp;
        lastB = pq;
    }
}

// The gradient a lobe takes: the negative one for the negative fill colour,
// the positive one for any other.
const std::vector<QColor>& LobeGradient(const D2PolygonFeature& p, const ProfilePlotParam& param,
                                        const std::vector<QColor>& negative, const std::vector<QColor>& positive)
{
    // The result refers to one of the two arguments, so both vectors must outlive it.
    return p.fillColor == param.NegativeFillColor ? negative : positive;
}

// The stroke for plot lobes and for legend outlines. The page width becomes whole pixels between 1
// and 256: 2.7 gives 2, 0.4 gives 1, 400 gives 256.
QPen OutlinePen(const ProfilePlotParam& param, const MapDrawContext& ctx, double pageWidth, int alpha)
{
    double w = std::trunc(ctx.PageLengthXToDevice(pageWidth));
    // The negated test also catches NaN, and an infinite width ends at 1 instead of the upper
    // limit.
    if (!(w >= 1.0) || !std::isfinite(w))
        w = 1.0;
    w = std::min(w, 256.0);
    QPen pen(zr::model::ColorRefToQColor(param.LineColor, alpha), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dash patterns in pen widths, so the pattern has to be worked out from the final,
    // clamped width. An empty answer leaves the pen solid.
    const QVector<qreal> dashes =
        ProfileDashPattern(param.LineStyle, std::fabs(ctx.PageLengthXToDevice(param.LinePitch)), w);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

// Restores what the lobe drawing changes on the painter.
class PainterState {
public:
    // Saving here and restoring in the destructor keeps the painter's stack balanced on early
    // returns too, such as a cancelled drawing.
    explicit PainterState(QPainter* p) : m_p(p) { m_p->save(); }
    ~PainterState() { m_p->restore(); }
    // A copy would restore the same painter a second time and unbalance its stack.
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter* m_p;
};

// The reused buffers of one drawing thread.
struct LobeBuffers {
    // base is empty for a lobe without a second ring. smooth is written only when a third ring
    // exists, so it can still hold the points of an earlier lobe.
    std::vector<QPointF> trace, base, smooth, band;
};
LobeBuffers& ThreadBuffers()
{
    // One set per thread lets several threads draw lobes without sharing buffers. The next lobe on
    // the same thread overwrites the contents, so keep no reference to them past a DrawLobe call.
    thread_local LobeBuffers buffers;
    return buffers;
}

// One lobe in base-point bands: band 0 the (smoothed) trace back along the
// base points, band k the trace moved k/N of the way towards its base points.
bool DrawLobe(QPainter* g, const MapDrawContext& ctx, const FloatMapper& map, const D2PolygonFeature& lobe,
              const ProfilePlotParam& param, const std::vector<QColor>& gradient, int alpha)
{
    // Part 0 is the trace, part 1 the base points paired with it, part 2 an optional smoothed
    // trace. Without part 0 nothing is drawn; without part 1 there is a single fill, the closed
    // trace or its smoothed form.
    const D2Polyline* ring0 = lobe.GetPart(0);
    if (!ring0)
        return false;
    const D2Polyline* ring1 = lobe.GetPart(1);
    const D2Polyline* ring2 = lobe.GetPart(2);
    LobeBuffers& b = ThreadBuffers();
    if (ring1) {
        ReducePairs(*ring0, *ring1, map, b.trace, b.base);
    } else {
        ReduceRing(*ring0, map, b.trace);
        b.base.clear();
    }
    if (ring2)
        ReduceRing(*ring2, map, b.smooth);
    // The choice goes by the ring pointer, not by whether the smooth buffer is empty, since that
    // buffer may hold an earlier lobe's points.
    const std::vector<QPointF>& top = ring2 ? b.smooth : b.trace;
    const int n = static_cast<int>(gradient.size());

    // A lobe without a fill colour, or an empty gradient, skips the fill but can still get its
    // lines below.
    if (!zr::model::IsNoColor(lobe.fillColor) && n > 0) {
        g->setPen(Qt::NoPen);
        std::vector<QPointF>& band = b.band;
        // Forward along the top and back along the base makes one closed outline; with the base in
        // forward order the polygon would cross itself.
        band.assign(top.begin(), top.end());
        band.insert(band.end(), b.base.rbegin(), b.base.rend());
        g->setBrush(gradient[0]);
        if (band.size() >= 3)
            g->drawPolygon(band.data(), static_cast<int>(band.size()));
        const size_t count = b.base.size();
        // Each further polygon reaches from the moved trace to the base and lies on top of the
        // ones before, so k has to rise. With n = 4 the fractions are 0.25, 0.5 and 0.75; f stays
        // below 1, which leaves the last band some width.
        for (int k = 1; k < n; ++k) {
            // Cutting to count drops the base points appended for the previous band, and the slots
            // that remain are overwritten below. Without base points count is 0 and the size test
            // skips the polygon.
            band.resize(count);
            const double f = double(k) / n;
            for (size_t i = 0; i < count; ++i) {
                // The moved line starts from the raw trace even when a smoothed one exists,
                // because the raw trace is the one that has a base partner at each index.
                const QPointF& p = b.trace[i];
                const QPointF q = p + (b.base[i] - p) * f;
                // Cut towards zero to whole pixels: from 10 towards 21 at f = 0.25 gives 12.75,
                // drawn at 12.
                band[i] = QPointF(std::trunc(q.x()), std::trunc(q.y()));
            }
            band.insert(band.end(), b.base.rbegin(), b.base.rend());
            g->setBrush(gradient[size_t(k)]);
            if (band.size() >= 3)
                g->drawPolygon(band.data(), static_cast<int>(band.size()));
        }
    }
    // DrawLine strokes the top line and FullVisible the base line, independently of each other and
    // as open polylines. They come after the fills, which would otherwise cover them.
    if (param.DrawLine == 1 || param.FullVisible == 1) {
        g->setPen(OutlinePen(param, ctx, lobe.lineWidth, alpha));
        g->setBrush(Qt::NoBrush);
        if (param.DrawLine == 1 && top.size() >= 2)
            g->drawPolyline(top.data(), static_cast<int>(top.size()));
        if (param.FullVisible == 1 && b.base.size() >= 2)
            g->drawPolyline(b.base.data(), static_cast<int>(b.base.size()));
    }
    return true;
}

// The visible rectangle with its bounds at single precision.
D2DBox RoundedVisible(const D2DBox& v)
{
    // The box takes both x bounds first, then both y bounds.
    return D2DBox(float(v.xmin), float(v.xmax), float(v.ymin), float(v.ymax));
}

// Touching edges count as meeting: a box from 0 to 10 meets a view from 10 to 20. An empty box
// meets nothing.
bool Meets(const D2DBox& box, const D2DBox& v)
{
    return !box.IsEmpty() && box.xmax >= v.xmin && box.xmin <= v.xmax && box.ymax >= v.ymin && box.ymin <= v.ymax;
}

// A feature's box: the one the preparation left for a background drawing.
template <class T>
const D2DBox& BoxOf(T& f, bool prepared)
{
    // GetBoundRect is called for the box it leaves in the cache; its own result is dropped. With
    // prepared set the cached box is read as it stands, so it must have been worked out before the
    // drawing starts.
    if (!prepared)
        f.GetBoundRect();
    return f.CachedBoundRect();
}

// Whether a box can reach the rows of the band being drawn, with `reach`
// pixels of stroke around it.
bool ReachesBand(const D2DBox& box, const MapDrawContext& ctx, bool pageUnits, double reach)
{
    if (!ctx.HasBandRows())
        return true;
    const FloatMapper map(ctx, pageUnits);
    // Device y can run against map y, so either corner may be the upper one; hence the min and max
    // below.
    const double y0 = map(box.xmin, box.ymin).y();
    const double y1 = map(box.xmax, box.ymax).y();
    const double grow = reach + 2.0;
    // The band includes its top row but not its bottom one. For rows 100 to 200 and a box starting
    // at row 204, a reach of 1 gives 201 and skips it, while a reach of 3 gives 199 and draws it.
    return std::max(y0, y1) + grow >= ctx.GetBandTop() && std::min(y0, y1) - grow < ctx.GetBandBottom();
}

// Curves and texts of a group drawn by their own renderers.
template <class Group>
void DrawCurvesAndTexts(Group& group, QPainter* g, MapDrawContext* ctx, const D2DBox& v, bool pageUnits,
                        bool prepared, int alpha)
{
    // PointsAndTexts leaves out the curves, LinesAndAreas leaves out the texts, and any other
    // value draws both, curves first so that the texts lie above them.
    const MapDrawContext::FeaturePass pass = ctx->GetFeaturePass();
    if (pass != MapDrawContext::FeaturePass::PointsAndTexts) {
        for (int i = 0; i < group.GetCurveCount(); ++i) {
            zr::model::D2CurveFeature* c = group.GetCurve(i);
            if (c && Meets(BoxOf(*c, prepared), v)) {
                // Written only when it differs, so a feature already in the right units is not
                // modified while drawing.
                if (c->pageUnits != pageUnits)
                    c->pageUnits = pageUnits;
                c->DrawGdiPlus(g, ctx, alpha);
            }
        }
    }
    if (pass == MapDrawContext::FeaturePass::LinesAndAreas)
        return;
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        zr::model::D2AnnoteFeature* a = group.GetAnnote(i);
        if (!a)
            continue;
        const D2DBox& box = a->CachedBoundRect();
        // An annotation whose cached box is empty is judged by its own position instead, bounds
        // included. Unlike a curve's box, this one is not refreshed here.
        const bool visible = box.IsEmpty() ? (v.xmin <= a->x && a->x <= v.xmax && v.ymin <= a->y && a->y <= v.ymax)
                                           : Meets(box, v);
        if (visible) {
            if (a->pageUnits != pageUnits)
                a->pageUnits = pageUnits;
            a->DrawGdiPlus(g, ctx, alpha);
        }
    }
}

std::vector<QPointF> RingOnDevice(const D2Polyline& ring, const FloatMapper& map, bool whole)
{
    std::vector<QPointF> out;
    if (whole) {
        out.reserve(size_t(ring.GetCount()));
        for (int i = 0; i < ring.GetCount(); ++i) {
            const zr::model::D2DPoint* v = ring.GetPoint(i);
            out.push_back(map(v->x, v->y));
        }
    } else {
        ReduceRing(ring, map, out);
    }
    return out;
}

// The cast cuts towards zero, so -0.5 becomes 0, unlike in PixelOf. The coordinates must fit an
// int.
QPolygon Truncated(const std::vector<QPointF>& points)
{
    QPolygon out(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        out[int(i)] = QPoint(static_cast<int>(points[i].x()), static_cast<int>(points[i].y()));
    return out;
}

} // namespace

// Gives dash and gap lengths by turns, in pen widths, for styles -2 to -6 and an empty list for
// the rest. With a pitch of 80 pixels and a pen of 2, f is 1 and style -2 gives {3, 1}: a dash of
// 6 pixels and a gap of 2.
QVector<qreal> ProfileDashPattern(int lineStyle, double pitchPixels, double penWidth)
{
    if (!(penWidth > 0.0) || !std::isfinite(pitchPixels) || !std::isfinite(penWidth))
        return {};
    const double f = pitchPixels / 40.0 / penWidth;
    // The divisor goes with the parts in a pattern: the 2 + 1 + 4 + 1 = 8 parts of pitch / 80 in
    // style -5 and the 3 + 1 = 4 parts of pitch / 40 in style -2 both repeat after a tenth of the
    // pitch.
    const double g = pitchPixels / 80.0 / penWidth;
    const double h = pitchPixels / 70.0 / penWidth;
    QVector<qreal> out;
    switch (lineStyle) {
    case -2:
        out = {3 * f, f};
        break;
    case -3:
        // The 1 is a dot as long as the pen is wide, whatever the pitch.
        out = {1, f};
        break;
    case -4:
        out = {f, f};
        break;
    case -5:
        out = {2 * g, g, 4 * g, g};
        break;
    case -6:
        out = {5 * h, h, 1, h};
        break;
    default:
        return {};
    }
    // A pitch too small to show a gap draws solid.
    for (qreal v : out)
        if (!(v > 0.0))
            return {};
    return out;
}

// Cuts the area between a ring and the chord joining its ends into strips side by side, unlike
// DrawLobe's layers. For 3 classes and a vertex 9 away from the chord, the inner lines pass at 6
// and 3. The result is either the ring alone or n polygons, outermost first, and callers colour
// band k with gradient[k].
std::vector<std::vector<QPointF>> ProfileChordBands(const std::vector<QPointF>& ring, int classes)
{
    const int n = ProfileColorClasses(classes);
    const size_t count = ring.size();
    if (n < 2 || count < 2)
        return {ring};
    const QPointF p0 = ring.front();
    const QPointF chord = ring.back() - p0;
    const double length2 = QPointF::dotProduct(chord, chord);
    // Ends that coincide leave no chord to fade towards: one band.
    if (!(length2 > 0.0))
        return {ring};
    // Every vertex's step towards its foot on the chord.
    std::vector<QPointF> step(count);
    for (size_t j = 0; j < count; ++j) {
        const QPointF d = ring[j] - p0;
        // The foot is not limited to the stretch between the chord's ends. With a chord from (0,
        // 0) to (10, 0), the vertex (4, 9) has its foot at (4, 0) and, for n = 3, a step of (0,
        // -3).
        const QPointF foot = p0 + chord * (QPointF::dotProduct(d, chord) / length2);
        step[j] = (foot - ring[j]) / n;
    }
    const auto inner = [&](int k) {
        std::vector<QPointF> q(count);
        for (size_t j = 0; j < count; ++j)
            q[j] = ring[j] + step[j] * k;
        return q;
    };
    std::vector<std::vector<QPointF>> bands;
    bands.reserve(size_t(n));
    std::vector<QPointF> previous = ring;
    for (int k = 1; k < n; ++k) {
        std::vector<QPointF> q = inner(k);
        // The strip runs along the outer line and back along the inner one, which then becomes the
        // next strip's outer line, so neighbours share the very same edge points.
        std::vector<QPointF> band = previous;
        band.insert(band.end(), q.rbegin(), q.rend());
        bands.push_back(std::move(band));
        previous = std::move(q);
    }
    // The innermost line forms the last band by itself, as closing that polygon draws the chord.
    bands.push_back(std::move(previous));
    return bands;
}

// False exactly when a line is drawn in one of the styles -2 to -6, those ProfileDashPattern has
// dashes for. Keep this range in step with the switch there.
bool CProfilePlot::CanDrawInBands() const
{
    const bool outlined = Param.DrawLine == 1 || Param.FullVisible == 1;
    return !outlined || Param.LineStyle > -2 || Param.LineStyle < -6;
}

// Lobes come first, then curves and texts on top; a cancel among the lobes skips the rest. Each
// way out returns true, so the result does not tell whether anything was drawn.
bool CProfilePlot::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha)
{
    if (!g || !ctx)
        return true;
    const bool prepared = zr::model::DrawsInBackground(ctx);
    const D2DBox v = RoundedVisible(ctx->GetVisibleMapRect());
    const ProfilePlotParam& p = Param;
    const int classes = ProfileColorClasses(p.ColorClassNum);
    const MapDrawContext::FeaturePass pass = ctx->GetFeaturePass();
    PainterState state(g);
    g->setRenderHint(QPainter::Antialiasing, true);
    // Without colour classes the lobes lose their lines as well as their fills, since DrawLobe
    // draws both.
    if (classes != 0 && pass != MapDrawContext::FeaturePass::PointsAndTexts) {
        const std::vector<QColor> negative = ProfileGradient(p.NegativeFillColor, classes, alpha);
        const std::vector<QColor> positive = ProfileGradient(p.PositiveFillColor, classes, alpha);
        if (!prepared)
            zr::model::DrawProgressTitle(ctx, QStringLiteral("Draw") + GetName() + QStringLiteral("Layer..."));
        const FloatMapper map(*ctx, false);
        const int count = GetPolygonCount();
        for (int i = 0; i < count; ++i) {
            // A cancel stops this plot only: the page goes on.
            if (!zr::model::DrawProgressStep(ctx, i, count))
                return true;
            D2PolygonFeature* lobe = GetPolygon(i);
            if (!lobe)
                continue;
            const D2DBox& box = BoxOf(*lobe, prepared);
            // A stroke can stick out of the lobe's box, so its width in pixels goes in as the
            // reach. A lobe whose line touches two bands is then drawn in both.
            if (!Meets(box, v) || !ReachesBand(box, *ctx, false, std::abs(ctx->PageLengthXToDevice(lobe->lineWidth))))
                continue;
            if (lobe->pageUnits)
                lobe->pageUnits = false;
            DrawLobe(g, *ctx, map, *lobe, p, LobeGradient(*lobe, p, negative, positive), alpha);
        }
    }
    DrawCurvesAndTexts(*this, g, ctx, v, false, prepared, alpha);
    return true;
}

// Draws on whole pixels without antialiasing, and splits each ring by its chord instead of pairing
// trace and base as DrawLobe does.
bool CProfilePlot::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc || !ctx)
        return true;
    const D2DBox v = RoundedVisible(ctx->GetVisibleMapRect());
    const ProfilePlotParam& p = Param;
    const int classes = ProfileColorClasses(p.ColorClassNum);
    const std::vector<QColor> negative = ProfileGradient(p.NegativeFillColor, classes, 255);
    const std::vector<QColor> positive = ProfileGradient(p.PositiveFillColor, classes, 255);
    const FloatMapper map(*ctx, false);
    PainterState state(dc);
    dc->setRenderHint(QPainter::Antialiasing, false);
    const int count = GetPolygonCount();
    if (!zr::model::DrawProgressStep(ctx, 0, 100))
        return true;
    // Treats missing lobes and those out of view alike, and serves both passes so that they cover
    // the same lobes.
    const auto visibleLobe = [&](int i) -> D2PolygonFeature* {
        D2PolygonFeature* lobe = GetPolygon(i);
        return lobe && Meets(BoxOf(*lobe, false), v) ? lobe : nullptr;
    };
    for (int i = 0; i < count; ++i) {
        if (!zr::model::DrawProgressStep(ctx, i, count))
            return true;
        D2PolygonFeature* lobe = visibleLobe(i);
        if (!lobe)
            continue;
        const std::vector<QColor>& gradient = LobeGradient(*lobe, p, negative, positive);
        for (const auto& ring : lobe->rings) {
            if (!ring)
                continue;
            std::vector<QPointF> points;
            // Rounding down to pixels before the bands are cut makes fills and outline start from
            // the same points.
            for (QPoint q : Truncated(RingOnDevice(*ring, map, true)))
                points.emplace_back(q);
            if (!gradient.empty()) {
                const std::vector<std::vector<QPointF>> bands = ProfileChordBands(points, classes);
                for (size_t k = 0; k < bands.size(); ++k) {
                    // Width 0 is Qt's one-pixel line at any scale; in the band's own colour it
                    // paints the border pixels too.
                    dc->setPen(QPen(gradient[k], 0));
                    dc->setBrush(gradient[k]);
                    dc->drawPolygon(Truncated(bands[k]));
                }
            }
            // With FullVisible 0 the outline follows its ring's fill at once, in the lobe's own
            // colour and width, so a later lobe may cover it. With FullVisible 1 the pass below
            // strokes the rings after all the fills, in the plot's line colour.
            if (p.DrawLine == 1 && p.FullVisible == 0 && points.size() >= 2) {
                // Whole pixels again: 2.7 gives 2, while 0.7 and non-finite widths give 0, the
                // one-pixel line.
                double w = std::trunc(ctx->PageLengthXToDevice(lobe->lineWidth));
                dc->setPen(QPen(zr::model::ColorRefToQColor(lobe->lineColor), std::isfinite(w) ? std::max(0.0, w) : 0.0));
                dc->setBrush(Qt::NoBrush);
                dc->drawPolygon(Truncated(points));
            }
        }
    }
    if (p.DrawLine == 1 && p.FullVisible == 1) {
        double w = std::trunc(ctx->PageLengthXToDevice(p.LineThickness / 10.0));
        dc->setPen(QPen(zr::model::ColorRefToQColor(p.LineColor), std::isfinite(w) ? std::max(0.0, w) : 0.0));
        dc->setBrush(Qt::NoBrush);
        for (int i = 0; i < count; ++i) {
            const D2PolygonFeature* lobe = visibleLobe(i);
            if (!lobe)
                continue;
            for (const auto& ring : lobe->rings)
                if (ring && ring->GetCount() >= 2)
                    dc->drawPolygon(Truncated(RingOnDevice(*ring, map, true)));
        }
    }
    zr::model::DrawProgressStep(ctx, 100, 100);
    return true;
}

// Works in page units throughout: the visible rectangle, the mapper and the features' flags have
// to agree on that. As in the plot, each way out returns true.
bool CProfileLegend::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha)
{
    if (!g || !ctx)
        return true;
    const bool prepared = zr::model::DrawsInBackground(ctx);
    const D2DBox v = RoundedVisible(ctx->GetVisiblePageRect());
    const ProfilePlotParam& p = Param;
    const int classes = ProfileColorClasses(p.ColorClassNum);
    const FloatMapper map(*ctx, true);
    PainterState state(g);
    g->setRenderHint(QPainter::Antialiasing, true);
    const int count = GetPolygonCount();
    const QPen pen = OutlinePen(p, *ctx, p.LineThickness / 10.0, alpha);
    // Besides filtering, this marks the lobe as placed in page units, so both passes below fetch
    // their lobes through it.
    const auto visibleLobe = [&](int i) -> D2PolygonFeature* {
        D2PolygonFeature* lobe = GetPolygon(i);
        if (!lobe || !Meets(BoxOf(*lobe, prepared), v))
            return nullptr;
        if (!lobe->pageUnits)
            lobe->pageUnits = true;
        return lobe;
    };
    if (classes > 0) {
        const std::vector<QColor> negative = ProfileGradient(p.NegativeFillColor, classes, alpha);
        const std::vector<QColor> positive = ProfileGradient(p.PositiveFillColor, classes, alpha);
        if (!prepared)
            zr::model::DrawProgressTitle(ctx, QStringLiteral("Draw") + GetName() + QStringLiteral("Layer..."));
        for (int i = 0; i < count; ++i) {
            if (!zr::model::DrawProgressStep(ctx, i, count))
                return true;
            const D2PolygonFeature* lobe = visibleLobe(i);
            if (!lobe)
                continue;
            const std::vector<QColor>& gradient = LobeGradient(*lobe, p, negative, positive);
            for (const auto& ring : lobe->rings) {
                if (!ring)
                    continue;
                const std::vector<QPointF> points = RingOnDevice(*ring, map, true);
                const std::vector<std::vector<QPointF>> bands = ProfileChordBands(points, classes);
                // Cleared anew for each ring, because the outline step below may have set the pen
                // for the ring before.
                g->setPen(Qt::NoPen);
                // gradient[k] relies on ProfileGradient giving at least as many colours as there
                // are bands.
                for (size_t k = 0; k < bands.size(); ++k) {
                    g->setBrush(gradient[k]);
                    g->drawPolygon(bands[k].data(), static_cast<int>(bands[k].size()));
                }
                if (p.DrawLine == 1 && p.FullVisible == 0) {
                    g->setPen(pen);
                    g->setBrush(Qt::NoBrush);
                    g->drawPolygon(points.data(), static_cast<int>(points.size()));
                }
            }
        }
    }
    // Outlines in a pass of their own, so no fill covers them; without
    // colour classes they are all the legend shows.
    if ((p.DrawLine == 1 && p.FullVisible == 1) || classes == 0) {
        g->setPen(pen);
        g->setBrush(Qt::NoBrush);
        for (int i = 0; i < count; ++i) {
            if (!zr::model::DrawProgressStep(ctx, i, count))
                return true;
            const D2PolygonFeature* lobe = visibleLobe(i);
            if (!lobe)
                continue;
            for (const auto& ring : lobe->rings) {
                if (!ring || ring->GetCount() < 2)
                    continue;
                const std::vector<QPointF> points = RingOnDevice(*ring, map, true);
                g->drawPolygon(points.data(), static_cast<int>(points.size()));
            }
        }
    }
    DrawCurvesAndTexts(*this, g, ctx, v, true, prepared, alpha);
    return true;
}

} // namespace zr::items
