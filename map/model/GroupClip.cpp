#include "GroupClip.h"

#include "CBaseGroup.h"
#include "Feature.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zr::model {

namespace group_clip_detail {

struct Crossing {
    double t = 0.0; // parameter along the segment, 0 at its start
    D2DPoint p;
};

// Crossing of segment a-b with edge c-d by their parameters, both taken as
// closed segments. Parallel and degenerate pairs give none. Unlike a box
// slack in map units, this never reports a crossing beyond either segment,
// whatever the coordinates' magnitude (degrees or metres).
std::optional<Crossing> CrossSegments(const D2DPoint& a, const D2DPoint& b, const D2DPoint& c, const D2DPoint& d)
{
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double denom = rx * sy - ry * sx;
    if (denom == 0.0 || !std::isfinite(denom))
        return std::nullopt;
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double t = (qx * sy - qy * sx) / denom;
    const double u = (qx * ry - qy * rx) / denom;
    // A hair of slack so that a crossing at an edge's end (a corner) is not
    // lost to rounding on either edge meeting there.
    constexpr double kEps = 1e-12;
    if (!(t >= -kEps && t <= 1.0 + kEps && u >= -kEps && u <= 1.0 + kEps))
        return std::nullopt;
    Crossing x;
    x.t = std::clamp(t, 0.0, 1.0);
    // Taken on the ring's edge: a point on a rectangle's side keeps that
    // side's coordinate exactly, and a crossing at an edge's end is the
    // ring's vertex itself, the same point from both edges meeting there.
    if (u <= kEps)
        x.p = c;
    else if (u >= 1.0 - kEps)
        x.p = d;
    else {
        x.p = D2DPoint(c.x + u * sx, c.y + u * sy);
        if (sx == 0.0)
            x.p.x = c.x;
        if (sy == 0.0)
            x.p.y = c.y;
    }
    return x;
}

using Edge = std::pair<D2DPoint, D2DPoint>;

// Edges of the ring, the closing one included when the ring does not repeat
// its first vertex at its end.
std::vector<Edge> RingEdges(const D2Polyline& ring)
{
    std::vector<Edge> edges;
    const int count = ring.GetCount();
    for (int j = 1; j < count; ++j)
        edges.emplace_back(*ring.GetPoint(j - 1), *ring.GetPoint(j));
    if (count > 2) {
        const D2DPoint& first = *ring.GetPoint(0);
        const D2DPoint& last = *ring.GetPoint(count - 1);
        if (first.x != last.x || first.y != last.y)
            edges.emplace_back(last, first);
    }
    return edges;
}

// On one of the ring's edges, exactly (the rectangle's sides are exact, so a
// vertex placed on a side by an earlier clip or by the user tests true).
bool OnRingEdge(const D2DPoint& p, const std::vector<Edge>& edges)
{
    for (const auto& [a, b] : edges) {
        if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y)
            || p.y > std::max(a.y, b.y))
            continue;
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) == 0.0)
            return true;
    }
    return false;
}

// A vertex on the border counts as inside, as points on the border are kept:
// the even-odd test alone puts two sides of a rectangle in and two out, and a
// line running onto the right side and back would be cut in two there.
int CodeOfVertex(const D2DPoint& p, const D2Polyline& ring, const std::vector<Edge>& edges, bool& onBorder)
{
    onBorder = OnRingEdge(p, edges);
    return onBorder || IsPointInRing(p, ring) ? kClipInside : kClipOutside;
}

D2DPointZM VertexOf(const D2Polyline& line, int i)
{
    if (const D2DPointZM* zm = line.GetPointZM(i))
        return *zm;
    const D2DPoint* p = line.GetPoint(i);
    return D2DPointZM(p->x, p->y, 0.0, 0.0);
}

// Clipper works on integers: coordinates are scaled by a power of two that
// brings the largest magnitude just under 2^52, so the scaling itself is
// exact and the rounding costs at most one unit in the last place of the
// largest coordinate.
class IntegerFrame {
public:
    explicit IntegerFrame(double maxAbs)
    {
        int exponent = 0;
        std::frexp(maxAbs, &exponent); // maxAbs < 2^exponent
        m_shift = 52 - exponent;
    }
    ClipperLib::IntPoint ToInt(double x, double y) const
    {
        return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(std::ldexp(x, m_shift))),
                                    static_cast<ClipperLib::cInt>(std::llround(std::ldexp(y, m_shift))));
    }
    double ToDouble(ClipperLib::cInt v) const { return std::ldexp(static_cast<double>(v), -m_shift); }

private:
    int m_shift = 0;
};

} // namespace group_clip_detail

D2Polyline MakeClipRing(const D2DBox& box)
{
    D2Polyline ring;
    ring.AddPoint(box.xmin, box.ymin);
    ring.AddPoint(box.xmin, box.ymax);
    ring.AddPoint(box.xmax, box.ymax);
    ring.AddPoint(box.xmax, box.ymin);
    ring.AddPoint(box.xmin, box.ymin);
    return ring;
}

bool ClipPolylineToRing(const D2Polyline& ring, const D2Polyline& line, std::vector<D2DPointZM>& points,
                        std::vector<int>& codes)
{
    using namespace group_clip_detail;
    const int count = line.GetCount();
    if (count < 2)
        return false;
    const bool hasZ = line.HasZ();
    const std::vector<Edge> edges = RingEdges(ring);

    D2DPointZM prev = VertexOf(line, 0);
    bool prevOnBorder = false;
    int last = CodeOfVertex(prev, ring, edges, prevOnBorder);
    codes.push_back(last);
    points.push_back(prev);

    constexpr double kAtVertex = 1e-9;

    std::vector<Crossing> hits;
    for (int i = 1; i < count; ++i) {
        const D2DPointZM cur = VertexOf(line, i);
        bool curOnBorder = false;
        const int curCode = CodeOfVertex(cur, ring, edges, curOnBorder);
        hits.clear();
        for (const auto& [edgeStart, edgeEnd] : edges) {
            auto hit = CrossSegments(prev, cur, edgeStart, edgeEnd);
            if (!hit)
                continue;
            // A crossing at a vertex that lies on the border is that vertex,
            // already coded inside; counting it again would cut the line.
            if ((prevOnBorder && hit->t <= kAtVertex) || (curOnBorder && hit->t >= 1.0 - kAtVertex))
                continue;
            hits.push_back(*hit);
        }
        // Equal distances keep the order of the ring's edges.
        std::stable_sort(hits.begin(), hits.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
        auto append = [&](const Crossing& hit, int code) {
            D2DPointZM p(hit.p.x, hit.p.y, 0.0, 0.0);
            if (hasZ) {
                p.z = prev.z + hit.t * (cur.z - prev.z);
                p.m = prev.m + hit.t * (cur.m - prev.m);
            }
            codes.push_back(code);
            points.push_back(p);
            last = code;
        };
        for (size_t h = 0; h < hits.size();) {
            // Crossings at one point: the segment passes a vertex of the ring.
            size_t end = h + 1;
            while (end < hits.size() && hits[end].p.x == hits[h].p.x && hits[end].p.y == hits[h].p.y)
                ++end;
            const bool wasInside = last == kClipInside || last == kClipEnter;
            if (end - h == 1) {
                append(hits[h], wasInside ? kClipExit : kClipEnter);
            } else {
                // Whether the segment goes on inside after that vertex decides:
                // a line passing into the ring at a corner enters once, one
                // leaving through a corner exits once, one that only touches
                // the corner from outside enters and leaves there.
                const double nextT = end < hits.size() ? hits[end].t : 1.0;
                const double midT = 0.5 * (hits[h].t + nextT);
                const D2DPoint mid(prev.x + midT * (cur.x - prev.x), prev.y + midT * (cur.y - prev.y));
                bool midOnBorder = false;
                const bool after = CodeOfVertex(mid, ring, edges, midOnBorder) == kClipInside;
                if (!wasInside && after)
                    append(hits[h], kClipEnter);
                else if (wasInside && !after)
                    append(hits[h], kClipExit);
                else if (!wasInside && !after) {
                    append(hits[h], kClipEnter);
                    append(hits[h], kClipExit);
                }
                // Inside before and after (a reflex vertex of a ring that is
                // not a rectangle): the line goes on unbroken.
            }
            h = end;
        }
        last = curCode;
        codes.push_back(last);
        points.push_back(cur);
        prev = cur;
        prevOnBorder = curOnBorder;
    }
    return true;
}

std::vector<D2Polyline> ClipPolylineToBox(const D2Polyline& line, const D2DBox& box)
{
    std::vector<D2Polyline> pieces;
    std::vector<D2DPointZM> points;
    std::vector<int> codes;
    const D2Polyline ring = MakeClipRing(box);
    if (!ClipPolylineToRing(ring, line, points, codes))
        return pieces;
    const bool hasZ = line.HasZ();
    bool open = false;
    auto add = [&](const D2DPointZM& p) {
        if (hasZ)
            pieces.back().AddPoint(std::make_unique<D2DPointZM>(p));
        else
            pieces.back().AddPoint(std::make_unique<D2DPoint>(p.x, p.y));
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        switch (codes[i]) {
        case kClipOutside:
            open = false;
            break;
        case kClipInside:
        case kClipEnter:
            if (!open) {
                pieces.emplace_back();
                pieces.back().SetHasZ(hasZ);
                open = true;
            }
            add(points[i]);
            break;
        case kClipExit:
            if (open) {
                add(points[i]);
                open = false;
            }
            break;
        default:
            break;
        }
    }
    // A run that only touches the border (a line grazing a corner) leaves a
    // piece without length: no curve.
    auto degenerate = [](const D2Polyline& piece) {
        const D2DPoint* first = piece.GetPoint(0);
        for (int i = 1; i < piece.GetCount(); ++i) {
            const D2DPoint* p = piece.GetPoint(i);
            if (p->x != first->x || p->y != first->y)
                return false;
        }
        return true;
    };
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), degenerate), pieces.end());
    return pieces;
}

std::vector<D2Polyline> IntersectRingWithBox(const D2Polyline& ring, const D2DBox& box)
{
    using namespace group_clip_detail;
    std::vector<D2Polyline> result;
    const int count = ring.GetCount();
    if (count < 3 || box.IsEmpty())
        return result;
    const D2DBox ringBox = ring.GetBoundRect();
    if (!std::isfinite(ringBox.xmin) || !std::isfinite(ringBox.xmax) || !std::isfinite(ringBox.ymin)
        || !std::isfinite(ringBox.ymax))
        return result;
    if (!(ringBox.xmax > box.xmin && ringBox.xmin < box.xmax && ringBox.ymax > box.ymin && ringBox.ymin < box.ymax))
        return result; // no common area: nothing to hand to the clipper
    for (int i = 0; i < count; ++i) {
        const D2DPoint* p = ring.GetPoint(i);
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return result;
    }
    double maxAbs = std::max({std::abs(box.xmin), std::abs(box.xmax), std::abs(box.ymin), std::abs(box.ymax),
                              std::abs(ringBox.xmin), std::abs(ringBox.xmax), std::abs(ringBox.ymin),
                              std::abs(ringBox.ymax)});
    if (!(maxAbs > 0.0) || !std::isfinite(maxAbs))
        return result;
    const IntegerFrame frame(maxAbs);

    ClipperLib::Path subject;
    subject.reserve(4);
    subject.push_back(frame.ToInt(box.xmin, box.ymin));
    subject.push_back(frame.ToInt(box.xmin, box.ymax));
    subject.push_back(frame.ToInt(box.xmax, box.ymax));
    subject.push_back(frame.ToInt(box.xmax, box.ymin));
    ClipperLib::Path clip;
    clip.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const D2DPoint* p = ring.GetPoint(i);
        clip.push_back(frame.ToInt(p->x, p->y));
    }

    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        // Keep the vertices of a ring that lies inside: it comes back as it was.
        clipper.PreserveCollinear(true);
        if (!clipper.AddPath(subject, ClipperLib::ptSubject, true) || !clipper.AddPath(clip, ClipperLib::ptClip, true))
            return result; // a ring without area
        if (!clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
            return result;
    } catch (const ClipperLib::clipperException&) {
        return result;
    }
    result.reserve(solution.size());
    for (const ClipperLib::Path& path : solution) {
        if (path.size() < 3)
            continue;
        D2Polyline out;
        for (const ClipperLib::IntPoint& ip : path)
            out.AddPoint(std::make_unique<D2DPoint>(frame.ToDouble(ip.X), frame.ToDouble(ip.Y)));
        result.push_back(std::move(out));
    }
    return result;
}

void ClipGroupToBox(const D2DBox& box, CBaseGroup& group)
{
    D2DBox extent;
    group.GetDataExtent(&extent);
    // An empty extent keeps its sentinels and fails this test too.
    if (box.xmin > extent.xmax || extent.xmin > box.xmax || box.ymin > extent.ymax || extent.ymin > box.ymax)
        return;
    auto outside = [&box](double x, double y) { return x > box.xmax || x < box.xmin || y > box.ymax || y < box.ymin; };

    // Everything that stays is gathered first and the group refilled once:
    // taking features out one by one would rescan the vectors for each.
    struct KeptPoint {
        std::unique_ptr<D2PointFeature> point;
        float halfSize;
    };
    std::vector<KeptPoint> points;
    points.reserve(static_cast<size_t>(group.GetPointCount()));
    for (int i = 0; i < group.GetPointCount(); ++i) {
        const D2PointFeature* p = group.GetPoint(i);
        if (!outside(p->x, p->y))
            points.push_back({std::make_unique<D2PointFeature>(*p), p->halfSize});
    }
    std::vector<std::unique_ptr<D2AnnoteFeature>> annotes;
    annotes.reserve(static_cast<size_t>(group.GetAnnoteCount()));
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = group.GetAnnote(i);
        if (!outside(a->x, a->y))
            annotes.push_back(std::make_unique<D2AnnoteFeature>(*a));
    }

    std::vector<std::unique_ptr<D2CurveFeature>> pieces;
    for (int i = 0; i < group.GetCurveCount(); ++i) {
        const D2CurveFeature* curve = group.GetCurve(i);
        for (int k = 0; k < curve->GetPartCount(); ++k) {
            const D2Polyline* part = curve->GetPart(k);
            if (!part)
                continue;
            for (D2Polyline& run : ClipPolylineToBox(*part, box)) {
                auto piece = std::make_unique<D2CurveFeature>();
                piece->CopyAttributes(*curve);
                // A piece claims Z only when its points carry it.
                piece->hasZ = run.HasZ();
                piece->ResetBoundRect();
                piece->AddPart(std::make_unique<D2Polyline>(std::move(run)));
                pieces.push_back(std::move(piece));
            }
        }
    }

    std::vector<std::unique_ptr<D2PolygonFeature>> polygons;
    std::vector<std::unique_ptr<D2PolygonFeature>> made;
    for (int i = 0; i < group.GetPolygonCount(); ++i) {
        const D2PolygonFeature* polygon = group.GetPolygon(i);
        bool replaced = false;
        for (int k = 0; k < polygon->GetPartCount(); ++k) {
            const D2Polyline* ring = polygon->GetPart(k);
            if (!ring)
                continue;
            // Each contour is a filled polygon of its own, a hole's too.
            for (D2Polyline& contour : IntersectRingWithBox(*ring, box)) {
                auto piece = std::make_unique<D2PolygonFeature>();
                piece->CopyAttributes(*polygon);
                piece->hasZ = false;
                piece->ResetBoundRect();
                piece->AddPart(std::make_unique<D2Polyline>(std::move(contour)));
                made.push_back(std::move(piece));
                replaced = true;
            }
        }
        if (!replaced)
            polygons.push_back(std::make_unique<D2PolygonFeature>(*polygon));
    }

    group.ClearFeatures();
    for (KeptPoint& kept : points) {
        D2PointFeature* p = kept.point.get();
        group.AddPoint(std::move(kept.point));
        p->halfSize = kept.halfSize; // as it was: clipping does not resize symbols
    }
    group.AppendCurves(std::move(pieces));
    for (auto& polygon : polygons)
        group.AddPolygon(std::move(polygon));
    for (auto& polygon : made)
        group.AddPolygon(std::move(polygon));
    for (auto& annote : annotes)
        group.AddAnnote(std::move(annote));
}

} // namespace zr::model
