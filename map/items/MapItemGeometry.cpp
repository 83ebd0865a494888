/*
 * Works out where map items go relative to the map frame: it builds the frame's rectangle and
 * edges, finds where point lists cross straight lines, clips lists to a rectangle and places ticks
 * and corner labels. The edges from BuildFrameOutline run clockwise with y upward, so the left of
 * an edge is the outside of the frame, which PlaceCornerLabel relies on. The functions keep no
 * state of their own between calls, and ClipPolylineToRect rewrites the point list it is given.
 */
#include "map/items/MapItemGeometry.h"

#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"

#include <algorithm>
#include <cmath>

namespace zr::items {

using zr::model::D2Polyline;

namespace {

// In map units. A point on the rectangle itself, or less than this inside it, counts as outside.
// The side tests use the same inset line, but the crossing is then computed on the true side.
constexpr double kClipInset = 0.001;

// The exchange sort the crossings have always been ordered by: for each k,
// every later entry with a smaller key is swapped with entry k. Only the
// order of equal keys depends on it; the lists are a line's crossings with a
// frame, a handful of entries.
template <class Key>
void ExchangeSort(std::vector<LineCrossing>& list, Key key)
{
    // Equal keys can change places: from 2a, 2b, 1 the first pass swaps 2a with 1 and leaves 1,
    // 2b, 2a, where a stable sort would keep 2a first.
    for (size_t k = 0; k < list.size(); ++k)
        for (size_t j = k + 1; j < list.size(); ++j)
            if (key(list[j]) < key(list[k]))
                std::swap(list[j], list[k]);
}

int IdOf(const std::vector<int>& ids, size_t i)
{
    return i < ids.size() ? ids[i] : static_cast<int>(i);
}

} // namespace

std::unique_ptr<D2Polyline> RectangleRing(const D2DBox& box)
{
    auto ring = std::make_unique<D2Polyline>();
    ring->AddPoint(box.xmin, box.ymin);
    ring->AddPoint(box.xmin, box.ymax);
    ring->AddPoint(box.xmax, box.ymax);
    ring->AddPoint(box.xmax, box.ymin);
    ring->AddPoint(box.xmin, box.ymin);
    return ring;
}

bool BuildFrameOutline(zr::model::ZrBase& page, const D2DBox& pageRect, FrameOutline& out)
{
    // Cleared first, so a false return leaves an empty outline and not the previous frame.
    out = FrameOutline();
    const zr::model::MapDrawContext* ctx = page.GetDrawContext();
    if (!ctx)
        return false;
    // Only two opposite corners are converted; the min and max below order them whichever way the
    // page axes run.
    const D2DPoint a = ctx->PageToMap(D2DPoint(pageRect.xmin, pageRect.ymax));
    const D2DPoint b = ctx->PageToMap(D2DPoint(pageRect.xmax, pageRect.ymin));
    out.rect = D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));

    CProj4ParamAnalysis system;
    system.SetProj4String(page.GetProj4String());
    if (page.GetRangeNeedsTransform() && system.GetProjMethod() == 2) {
        const D2DBox range = *page.GetDataRange();
        out.rect = range;
        // Left from bottom to top, top from left to right, right from top to
        // bottom, bottom from right to left.
        const D2DPoint from[4] = {{range.xmin, range.ymin}, {range.xmin, range.ymax},
                                  {range.xmax, range.ymax}, {range.xmax, range.ymin}};
        const int n = kFrameEdgePoints;
        // Edge e fills entries e * 101 to e * 101 + 100, so one call can convert all 404 points.
        std::vector<double> xs(4 * n), ys(4 * n);
        for (int e = 0; e < 4; ++e) {
            const D2DPoint& p = from[e];
            const D2DPoint& q = from[(e + 1) % 4];
            for (int i = 0; i < n; ++i) {
                // Dividing by n - 1 includes both corners: i = 0 gives 0 and i = 100 gives 1. Each
                // corner therefore appears twice in the ring, ending one edge and starting the
                // next.
                const double f = i / double(n - 1);
                xs[e * n + i] = p.x + (q.x - p.x) * f;
                ys[e * n + i] = p.y + (q.y - p.y) * f;
            }
        }
        ZrTransform toMap;
        // If the projection cannot be set, every point becomes null and is dropped below, so the
        // function returns true with empty edges.
        if (toMap.SetProjSingle(page.GetProj4String(), 1))
            toMap.ExecTransform(xs.data(), ys.data(), nullptr, 4 * n);
        else
            std::fill(xs.begin(), xs.end(), ZR_GEO_NULL_VALUE);
        std::vector<D2DPoint>* edges[4] = {&out.left, &out.top, &out.right, &out.bottom};
        for (int e = 0; e < 4; ++e) {
            for (int i = 0; i < n; ++i) {
                const double x = xs[e * n + i];
                const double y = ys[e * n + i];
                if (x == ZR_GEO_NULL_VALUE || y == ZR_GEO_NULL_VALUE)
                    continue;
                edges[e]->emplace_back(x, y);
                out.ring.emplace_back(x, y);
            }
        }
        out.curved = true;
        return true;
    }

    const D2DBox& r = out.rect;
    out.left = {{r.xmin, r.ymin}, {r.xmin, r.ymax}};
    out.top = {{r.xmin, r.ymax}, {r.xmax, r.ymax}};
    out.right = {{r.xmax, r.ymax}, {r.xmax, r.ymin}};
    out.bottom = {{r.xmax, r.ymin}, {r.xmin, r.ymin}};
    out.ring = {{r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}, {r.xmax, r.ymin}, {r.xmin, r.ymin}};
    return true;
}

std::vector<LineCrossing> CrossHorizontalLine(const std::vector<D2DPoint>& points, const std::vector<int>& ids,
                                              double value)
{
    std::vector<LineCrossing> out;
    for (size_t i = 1; i < points.size(); ++i) {
        const D2DPoint& p = points[i - 1];
        const D2DPoint& q = points[i];
        // Inclusive bounds report a vertex lying on the line once for each segment meeting there:
        // y values 0, 5, 10 with value 5 give two crossings, with ids 1 and 2 when ids is empty.
        if (!(std::min(p.y, q.y) <= value && value <= std::max(p.y, q.y)))
            continue;
        const double h = std::fabs(p.y - q.y);
        // A segment lying on the line has no single crossing.
        if (!(h > 0.0))
            continue;
        // Each end is weighted by the other end's distance from the line: (0, 0) to (10, 4) at
        // value 1 gives 3 * 0 / 4 + 1 * 10 / 4 = 2.5.
        const double x = std::fabs(q.y - value) * p.x / h + std::fabs(p.y - value) * q.x / h;
        out.push_back({D2DPoint(x, value), zr::model::GetLineAngle(p, q) * kDegPerRad, IdOf(ids, i)});
    }
    ExchangeSort(out, [](const LineCrossing& c) { return c.point.x; });
    return out;
}

std::vector<LineCrossing> CrossVerticalLine(const std::vector<D2DPoint>& points, const std::vector<int>& ids,
                                            double value)
{
    std::vector<LineCrossing> out;
    for (size_t i = 1; i < points.size(); ++i) {
        const D2DPoint& p = points[i - 1];
        const D2DPoint& q = points[i];
        // Strict bounds: a segment along the line (or ending on it) is not crossed here.
        if (!(std::min(p.x, q.x) < value && value < std::max(p.x, q.x)))
            continue;
        // The strict test above rules out equal x values, so w is above zero and needs no check.
        const double w = std::fabs(p.x - q.x);
        const double y = std::fabs(q.x - value) * p.y / w + std::fabs(p.x - value) * q.y / w;
        out.push_back({D2DPoint(value, y), zr::model::GetLineAngle(p, q) * kDegPerRad, IdOf(ids, i)});
    }
    ExchangeSort(out, [](const LineCrossing& c) { return c.point.y; });
    return out;
}

namespace {

bool Between(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// The crossing of segment p-q with the first side it reaches in the order
// left, right, top, bottom; a side the segment runs parallel to is passed.
bool SideCrossing(const D2DPoint& p, const D2DPoint& q, const D2DBox& r, RectCrossing& out)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    if (Between(r.xmin + kClipInset, p.x, q.x) && dx != 0.0) {
        out = {D2DPoint(r.xmin, p.y + dy * (r.xmin - p.x) / dx), kSideLeft};
        return true;
    }
    if (Between(r.xmax - kClipInset, p.x, q.x) && dx != 0.0) {
        out = {D2DPoint(r.xmax, p.y + dy * (r.xmax - p.x) / dx), kSideRight};
        return true;
    }
    if (Between(r.ymax - kClipInset, p.y, q.y) && dy != 0.0) {
        out = {D2DPoint(p.x + dx * (r.ymax - p.y) / dy, r.ymax), kSideTop};
        return true;
    }
    if (Between(r.ymin + kClipInset, p.y, q.y) && dy != 0.0) {
        out = {D2DPoint(p.x + dx * (r.ymin - p.y) / dy, r.ymin), kSideBottom};
        return true;
    }
    return false;
}

} // namespace

std::vector<RectCrossing> ClipPolylineToRect(std::vector<D2DPoint>& points, const D2DBox& rect)
{
    std::vector<RectCrossing> crossings;
    std::vector<D2DPoint> result;
    const auto inside = [&rect](const D2DPoint& p) {
        return rect.xmin + kClipInset <= p.x && p.x <= rect.xmax - kClipInset && rect.ymin + kClipInset <= p.y &&
               p.y <= rect.ymax - kClipInset;
    };
    const size_t n = points.size();
    size_t i = 0;
    // Each pass handles one run of inside points, so a segment with both ends outside adds
    // nothing. In a rectangle from 0 to 10, the points (-5, 5), (5, 5), (15, 5) become (0, 5), (5,
    // 5), (10, 5), with a left and a right crossing.
    while (i < n) {
        if (!inside(points[i])) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < n && inside(points[last + 1]))
            ++last;
        RectCrossing c;
        if (i > 0 && SideCrossing(points[i - 1], points[i], rect, c)) {
            result.push_back(c.point);
            crossings.push_back(c);
        }
        result.insert(result.end(), points.begin() + static_cast<std::ptrdiff_t>(i),
                      points.begin() + static_cast<std::ptrdiff_t>(last + 1));
        if (last + 1 < n && SideCrossing(points[last], points[last + 1], rect, c)) {
            result.push_back(c.point);
            crossings.push_back(c);
        }
        i = last + 1;
    }
    // Replaced only now, because the loop still needs the outside neighbours of each run; with no
    // point inside, the list becomes empty.
    points = std::move(result);
    return crossings;
}

bool IsPointInPointArray(const std::vector<D2DPoint>& points, const D2DPoint& p)
{
    return zr::model::IsPointInRing(p, points);
}

// P has to be the lower or left end and length positive; with the ends swapped both ticks would
// point outward.
std::array<std::pair<D2DPoint, D2DPoint>, 2> BorderTicks(const D2DPoint& p, const D2DPoint& q, bool vertical,
                                                         double length)
{
    if (vertical)
        return {{{p, D2DPoint(p.x, p.y + length)}, {q, D2DPoint(q.x, q.y - length)}}};
    return {{{p, D2DPoint(p.x + length, p.y)}, {q, D2DPoint(q.x - length, q.y)}}};
}

CornerLabelPlace PlaceCornerLabel(const std::vector<D2DPoint>& edge, FrameEdge side, bool atEnd, int length,
                                  double offset, double halfChar, double away)
{
    CornerLabelPlace place;
    const size_t n = edge.size();
    if (n < 2)
        return place;
    const D2DPoint& from = atEnd ? edge[n - 2] : edge[0];
    const D2DPoint& to = atEnd ? edge[n - 1] : edge[1];
    const double d = zr::model::GetLineAngle(from, to) * kDegPerRad;
    // The bottom edge runs right to left, so d = 180 becomes 0 and the text stays upright. The
    // cast drops the fraction: 45.67 degrees gives 456.
    place.angleTenths = static_cast<int>((side == FrameEdge::Bottom ? d - 180.0 : d) * 10.0);
    D2DPoint p = atEnd ? edge[n - 1] : edge[0];
    p.x -= std::sin(d * kRadPerDeg) * offset;
    p.y += std::cos(d * kRadPerDeg) * offset;
    // Turning d by 90 degrees makes the shift below run along the edge, forward from its start and
    // backward from its end, so the label moves in from the corner. With d = 0 at the start,
    // length 8 and halfChar 0.2, x grows by 0.8.
    const double phi = (atEnd ? d + 90.0 : d - 90.0) * kRadPerDeg;
    p.x -= length * std::sin(phi) * halfChar * 0.5;
    p.y += length * std::cos(phi) * halfChar * 0.5;
    // This last shift follows the map axes, even where a curved edge is tilted.
    switch (side) {
    case FrameEdge::Left: p.x -= away; break;
    case FrameEdge::Right: p.x += away; break;
    case FrameEdge::Bottom: p.y -= away; break;
    case FrameEdge::Top: p.y += away; break;
    }
    place.point = p;
    return place;
}

} // namespace zr::items
