// Moving, resizing and snapping a whole group.
#include "CBaseGroup.h"

#include "BaseGroupOwner.h"
#include "BaseGroupWalk.h"
#include "ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zr::model {

namespace {

// The resize handles, numbered clockwise from the top edge as the box is seen
// on screen. Corner and side handles keep the opposite side fixed.
double GroupHandleX(double x, double f, int handle, const D2DBox& e)
{
    // Side handles 0 and 4 leave x alone. With xmin 10, xmax 30 and factor 1.5, handle 2 takes x =
    // 30 to 10 + 20 * 1.5 = 40, while handle 6 takes x = 10 to 30 - 20 * 1.5 = 0.
    switch (handle) {
    case 1: case 2: case 3: return e.xmin + (x - e.xmin) * f;
    case 5: case 6: case 7: return e.xmax + (x - e.xmax) * f;
    default: return x;
    }
}

// Page y grows downward, map y upward: the visual bottom edge is ymax on the
// page and ymin on the map.
double GroupHandleY(double y, double f, int handle, const D2DBox& e, bool pageUnits)
{
    double anchor = 0.0;
    switch (handle) {
    // Dragging the top edge holds the visual bottom. On a page box from y = 2 to y = 6 with factor
    // 2, y = 2 goes to 6 + (2 - 6) * 2 = -2 and y = 6 stays put.
    case 0: case 1: case 7: anchor = pageUnits ? e.ymax : e.ymin; break;
    case 3: case 4: case 5: anchor = pageUnits ? e.ymin : e.ymax; break;
    default: return y;
    }
    return anchor + (y - anchor) * f;
}

template <class Fn>
void GroupForEachVertex(D2Polyline& polyline, Fn&& fn)
{
    polyline.ForEachVertex(fn); // and its cached box is stale now
}

// Tests a square, not a circle: with t = 1, a vertex 0.9 away on both axes is a hit although it
// lies about 1.27 off. The bounds are strict, so a tolerance of 0 finds nothing.
bool GroupInOpenSquare(double px, double py, double x, double y, double t)
{
    return x - t < px && px < x + t && y - t < py && py < y + t;
}

// Coarse test done before vertices or segments are looked at. Its bounds are inclusive, unlike the
// strict ones of GroupInOpenSquare, and a missing box counts as not near.
bool GroupNearBox(const D2DBox* box, double x, double y, double t)
{
    return box && x >= box->xmin - t && y >= box->ymin - t && x <= box->xmax + t && y <= box->ymax + t;
}

bool GroupNearBox(const D2DBox& box, double x, double y, double t) { return GroupNearBox(&box, x, y, t); }

} // namespace

// A group that is not movable stays where it is unless force is set.
void CBaseGroup::Offset(double dx, double dy, bool force)
{
    if (!force && !movable)
        return;
    if (type == kGroupTypeGrid || type == kGroupTypeSectionGrid) {
        // The extent has to be read before the features move, since GetDataExtent works it out
        // from their boxes; read afterwards, it would be shifted twice.
        D2DBox e;
        GetDataExtent(&e);
        if (!e.IsEmpty())
            m_dataExtent = D2DBox(e.xmin + dx, e.xmax + dx, e.ymin + dy, e.ymax + dy);
    }
    // The body touches only the polygons of its own index range, so ranges can run side by side.
    // Points and annotations further down are moved in plain loops.
    ForEachChunk(m_polygons.size(), kGroupWalkGrain, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            GroupPrefetchAhead(m_polygons, i);
            if (D2PolygonFeature* p = m_polygons[i].get())
                p->Offset(dx, dy);
        }
    });
    ForEachChunk(m_curves.size(), kGroupWalkGrain, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (D2CurveFeature* c = m_curves[i].get())
                c->Offset(dx, dy);
    });
    for (auto& a : m_annotes)
        if (a)
            a->Offset(dx, dy);
    for (auto& p : m_points)
        if (p)
            p->Offset(dx, dy);
    // Must follow the GetDataExtent call above, which can mark the cached union valid for the old
    // positions.
    FeaturesChanged();
    OffsetOwnGeometry(dx, dy);
}

// Positions take the signed factor, so a negative one mirrors them about the fixed side. Symbol
// and text sizes take its absolute value, whichever handle is dragged: handle 2 leaves y alone but
// still enlarges symbols.
void CBaseGroup::ScaleByHandle(double factor, int handle)
{
    // One box, taken before anything moves, anchors all the features. Asking again midway would
    // give a shifted anchor and pull the group apart.
    D2DBox e;
    GetDataExtent(&e);
    const double f = factor;
    const double af = std::fabs(factor);
    const auto fa = static_cast<float>(af);
    FeaturesChanged();

    for (auto& p : m_points) {
        if (!p)
            continue;
        p->size *= fa;
        p->halfSize *= fa;
        p->symbolScale *= fa;
        p->x = GroupHandleX(p->x, f, handle, e);
        // The vertical anchor depends on the feature's own pageUnits, because the fixed edge is
        // ymax in one system and ymin in the other.
        p->y = GroupHandleY(p->y, f, handle, e, p->pageUnits);
    }
    const double scaleX = OwnerScaleX(m_owner);
    for (auto& a : m_annotes) {
        if (!a)
            continue;
        a->size *= af;
        a->x = GroupHandleX(a->x, f, handle, e);
        a->y = GroupHandleY(a->y, f, handle, e, a->pageUnits);
        // The box is measured here at once, after size and position are set; Scale only resets it
        // and leaves the measuring to the next drawing.
        a->SetBoundRect(a->GetTextExtent(scaleX));
    }
    for (auto& c : m_curves) {
        if (!c)
            continue;
        c->lineWidth *= f;
        const bool pageUnits = c->pageUnits;
        for (auto& part : c->parts)
            if (part)
                GroupForEachVertex(*part, [&](D2DPoint& v) {
                    v.x = GroupHandleX(v.x, f, handle, e);
                    v.y = GroupHandleY(v.y, f, handle, e, pageUnits);
                });
    }
    for (auto& p : m_polygons) {
        if (!p)
            continue;
        p->lineWidth *= f;
        const bool pageUnits = p->pageUnits;
        for (auto& ring : p->rings)
            if (ring)
                GroupForEachVertex(*ring, [&](D2DPoint& v) {
                    v.x = GroupHandleX(v.x, f, handle, e);
                    v.y = GroupHandleY(v.y, f, handle, e, pageUnits);
                });
    }
}

// Sends the point (x0, y0) to (x1, y1) and stretches distances from it by sx and sy. With x0 = 10,
// x1 = 50 and sx = 2, x = 15 becomes 5 * 2 + 50 = 60.
void CBaseGroup::Scale(double sx, double sy, double x0, double y0, double x1, double y1)
{
    // Only a grid carries its extent along; finding it walks every feature.
    const bool grid = type == kGroupTypeGrid || type == kGroupTypeSectionGrid;
    D2DBox e;
    if (grid)
        GetDataExtent(&e);
    const auto tx = [&](double x) { return (x - x0) * sx + x1; };
    const auto ty = [&](double y) { return (y - y0) * sy + y1; };
    // Symbol and text sizes follow the vertical factor alone: sx = 3 with sy = 0.5 halves them.
    // The absolute value keeps them positive when the group is flipped.
    const double asy = std::fabs(sy);
    const auto fsy = static_cast<float>(asy);
    FeaturesChanged();

    for (auto& p : m_points) {
        if (!p)
            continue;
        p->size *= fsy;
        p->halfSize *= fsy;
        p->symbolScale *= fsy;
        p->x = tx(p->x);
        p->y = ty(p->y);
    }
    for (auto& a : m_annotes) {
        if (!a)
            continue;
        a->size *= asy;
        a->x = tx(a->x);
        a->y = ty(a->y);
        a->ResetBoundRect(); // measured again when next drawn
    }
    // Each curve and polygon moves on its own: large layers are split over
    // a few threads.
    ForEachChunk(m_curves.size(), kGroupWalkGrain, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            D2CurveFeature* c = m_curves[i].get();
            if (!c)
                continue;
            c->lineWidth *= sy;
            for (auto& part : c->parts)
                if (part)
                    GroupForEachVertex(*part, [&](D2DPoint& v) { v.x = tx(v.x); v.y = ty(v.y); });
        }
    });
    ForEachChunk(m_polygons.size(), kGroupWalkGrain, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            GroupPrefetchAhead(m_polygons, i);
            D2PolygonFeature* p = m_polygons[i].get();
            if (!p)
                continue;
            p->lineWidth *= sy;
            for (auto& ring : p->rings)
                if (ring)
                    GroupForEachVertex(*ring, [&](D2DPoint& v) { v.x = tx(v.x); v.y = ty(v.y); });
        }
    });
    if (grid && !e.IsEmpty()) {
        // A negative factor flips the corners; the stored box stays ordered.
        const double ax = tx(e.xmin), bx = tx(e.xmax), ay = ty(e.ymin), by = ty(e.ymax);
        // Built from the box read before scaling. With sx = -1 and x0 = x1 = 0, edges 2 and 5
        // become -2 and -5, stored as -5 to -2.
        m_dataExtent = D2DBox(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by));
    }
    ScaleOwnGeometry(sx, sy, x0, y0, x1, y1);
}

// Does nothing when either box is empty or when GetMapExtent returns null, as it does for a data
// group without a draw context.
void CBaseGroup::FitToRect(const D2DBox& target)
{
    const D2DBox* extent = GetMapExtent();
    if (!extent || extent->IsEmpty() || target.IsEmpty())
        return;
    // Copied because the pointer leads to the group's own pageExtent, which a later GetMapExtent
    // call may overwrite.
    const D2DBox e = *extent;
    const double w = e.xmax - e.xmin;
    const double h = e.ymax - e.ymin;
    // A flat extent cannot be stretched to a size: that axis keeps its scale
    // and is only moved to the target's corner.
    const double sx = w != 0.0 ? (target.xmax - target.xmin) / w : 1.0;
    const double sy = h != 0.0 ? (target.ymax - target.ymin) / h : 1.0;
    // The lower corner is the fixed pair. An extent from 0 to 4 fitted to 10 to 18 gives sx = 2,
    // so 0 goes to 10 and 4 to 18.
    Scale(sx, sy, e.xmin, e.ymin, target.xmin, target.ymin);
}

// The first hit wins, not the nearest: points come before annotations, then curves, then polygons.
// When nothing is hit, out keeps its old value.
bool CBaseGroup::SnapToVertex(double x, double y, double tolerance, D2DPoint& out) const
{
    const double t = tolerance;
    for (const auto& p : m_points)
        if (p && GroupInOpenSquare(p->x, p->y, x, y, t)) {
            out = D2DPoint(p->x, p->y);
            return true;
        }
    for (const auto& a : m_annotes)
        if (a && GroupInOpenSquare(a->x, a->y, x, y, t)) {
            out = D2DPoint(a->x, a->y);
            return true;
        }
    const auto searchParts = [&](const std::vector<std::unique_ptr<D2Polyline>>& parts) {
        for (const auto& part : parts) {
            if (!part)
                continue;
            const int count = part->GetCount();
            // A part whose box, grown by the tolerance, misses the point
            // holds no candidate: its vertices need not be walked.
            if (count == 0 || !GroupNearBox(part->GetBoundRect(), x, y, t))
                continue;
            for (int i = 0; i < count; ++i) {
                const D2DPoint* v = part->GetPoint(i);
                if (v && GroupInOpenSquare(v->x, v->y, x, y, t)) {
                    out = D2DPoint(v->x, v->y);
                    return true;
                }
            }
        }
        return false;
    };
    for (const auto& c : m_curves)
        if (c && searchParts(c->parts))
            return true;
    for (const auto& p : m_polygons)
        if (p && searchParts(p->rings))
            return true;
    return false;
}

// Unlike SnapToVertex, this compares candidates from all curves and polygons near the probe and
// keeps the closest segment.
bool CBaseGroup::SnapToLine(double x, double y, double tolerance, D2DPoint& out) const
{
    const double t = tolerance;
    const D2DPoint probe(x, y);
    double best = 999999999.9;
    const D2Polyline* bestLine = nullptr;
    int bestSegment = -1;
    bool bestIsRing = false;

    for (const auto& c : m_curves) {
        if (!c || !GroupNearBox(c->GetBoundRect(), x, y, t))
            continue;
        for (const auto& part : c->parts) {
            if (!part)
                continue;
            double d = 0.0;
            const int s = NearestSegmentOfPolyline(probe, *part, d);
            // A negative index means no segment was found. The strict comparison keeps the earlier
            // of two equally near segments, so a curve wins over a polygon at the same distance.
            if (s >= 0 && d < best) {
                best = d;
                bestLine = part.get();
                bestSegment = s;
                bestIsRing = false;
            }
        }
    }
    for (const auto& p : m_polygons) {
        if (!p || !GroupNearBox(p->GetBoundRect(), x, y, t))
            continue;
        for (const auto& ring : p->rings) {
            if (!ring)
                continue;
            double d = 0.0;
            const int s = NearestSegmentOfRing(probe, *ring, d);
            if (s >= 0 && d < best) {
                best = d;
                bestLine = ring.get();
                bestSegment = s;
                bestIsRing = true;
            }
        }
    }
    // The box tests only narrow the search, so the real distance is checked here. A distance of
    // exactly the tolerance still snaps.
    if (!bestLine || best > t)
        return false;
    const int count = bestLine->GetCount();
    const D2DPoint* a = bestLine->GetPoint(bestSegment);
    // A ring's last segment runs back to its first point: with 4 points and segment 3, the end is
    // point 0. An open polyline just takes the next point.
    const D2DPoint* b = bestLine->GetPoint(bestIsRing && bestSegment + 1 >= count ? 0 : bestSegment + 1);
    if (!a || !b)
        return false;
    ProjectPointOnLine(probe, *a, *b, out);
    return true;
}

} // namespace zr::model
