#pragma once
// Geometry the map items share: the outline of a map frame with its four
// edge lists, the crossings of a point list with vertical and horizontal
// lines, clipping a point list to a rectangle, the even-odd test over a
// point list, the two ticks at the ends of a mesh line and the place of a
// label at a corner of the frame. One implementation each, used by the
// reference grid and the frame items.
#include "map/model/Geometry.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr::model {
class ZrBase;
}

namespace zr::items {

using zr::model::D2DBox;
using zr::model::D2DPoint;

// Degrees to radians as the items' label placement has always turned them,
// and radians to degrees.
inline constexpr double kRadPerDeg = 0.01745329;
inline constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

// Side codes of a rectangle, as the clipping reports them (map coordinates,
// y upward).
enum RectSide : int { kSideLeft = 0, kSideTop = 1, kSideRight = 2, kSideBottom = 3 };
// Side codes the mesh builder gives the points of the joined frame polygon.
enum FrameSide : int { kFrameLeft = 1, kFrameTop = 2, kFrameRight = 3, kFrameBottom = 4 };

// A closed ring of five points around box: (xmin, ymin) -> (xmin, ymax) ->
// (xmax, ymax) -> (xmax, ymin) -> (xmin, ymin).
std::unique_ptr<zr::model::D2Polyline> RectangleRing(const D2DBox& box);

// The frame of a map in map coordinates with its edges: left from bottom to
// top, top from left to right, right from top to bottom, bottom from right
// to left.
struct FrameOutline {
    // The map rectangle; the longitude/latitude range when `curved`.
    D2DBox rect;
    std::vector<D2DPoint> left, top, right, bottom;
    // The points of the frame line in drawing order (left, top, right, bottom).
    std::vector<D2DPoint> ring;
    // True when the edges are parallels and meridians of a geographic range
    // drawn through the page's projection.
    bool curved = false;
};

// Number of points along each edge of a curved frame.
inline constexpr int kFrameEdgePoints = 101;

// The frame of `page` for the page rectangle `pageRect` (page cm): its two
// corners (xmin, ymax) and (xmax, ymin) turned into map coordinates give the
// rectangle and two corners per edge. When the page's range needs a
// transform and its system is projected, the rectangle is the page's
// longitude/latitude data range and every edge is 101 points of it turned
// into map coordinates in one conversion; points that do not convert are
// left out. False when the page has no draw context.
bool BuildFrameOutline(zr::model::ZrBase& page, const D2DBox& pageRect, FrameOutline& out);

// One crossing of a line with a point list.
struct LineCrossing {
    D2DPoint point;
    double direction = 0.0; // degrees, of the segment crossed (GetLineAngle)
    int id = 0;             // the id of the segment's end vertex
};

// Crossings of the point list (segments i - 1 -> i) with the line y = value,
// the segment's y values enclosing value inclusively, sorted by x; and with
// x = value, enclosing it strictly, sorted by y. `ids` has one id per point
// (empty: the ids are the point indices). A segment lying on the horizontal
// line has no single crossing and is passed over. Equal keys keep the order
// of an exchange sort (for each k, every later entry with a smaller key is
// swapped with entry k), so equal crossings come out as they always have.
std::vector<LineCrossing> CrossHorizontalLine(const std::vector<D2DPoint>& points, const std::vector<int>& ids,
                                              double value);
std::vector<LineCrossing> CrossVerticalLine(const std::vector<D2DPoint>& points, const std::vector<int>& ids,
                                            double value);

// Where a clipped line crosses the rectangle's side.
struct RectCrossing {
    D2DPoint point;
    int side = kSideLeft; // RectSide
};

// Keeps the points inside `rect` shrunk by 0.001 on every side, with the
// crossing of the rectangle's side added before each run of inside points
// that does not start the list and after each that does not end it. The
// runs follow one another in `points`; the crossings are also returned with
// their side codes. A segment is tested against the sides in the order
// left, right, top, bottom; a side the segment runs parallel to gives no
// crossing and the next side is tried.
std::vector<RectCrossing> ClipPolylineToRect(std::vector<D2DPoint>& points, const D2DBox& rect);

// Even-odd test over the closed ring of the points (the segment from the
// last point to the first included); horizontal edges never count, the
// lower end of an edge counts and the upper end does not.
bool IsPointInPointArray(const std::vector<D2DPoint>& points, const D2DPoint& p);

// The two ticks at the ends P (first) and Q (second) of a mesh line, each
// `length` long and pointing into the frame: vertical lines P -> (P.x, P.y +
// length) and Q -> (Q.x, Q.y - length); horizontal P -> (P.x + length, P.y)
// and Q -> (Q.x - length, Q.y).
std::array<std::pair<D2DPoint, D2DPoint>, 2> BorderTicks(const D2DPoint& p, const D2DPoint& q, bool vertical,
                                                         double length);

// The corners a frame label is put at.
enum class FrameEdge { Left, Bottom, Right, Top };
struct CornerLabelPlace {
    D2DPoint point;
    int angleTenths = 0; // text angle, tenths of a degree
};
// The place of a corner label of `length` characters on `edge` (at least two
// points, in the outline's order) at its start or end: the corner moved
// `offset` to the left of the edge's direction d there, then along the
// edge's normal by half the text (`halfChar` per character), then `away`
// out of the frame. The text runs along d (d - 180 on the bottom edge).
CornerLabelPlace PlaceCornerLabel(const std::vector<D2DPoint>& edge, FrameEdge side, bool atEnd, int length,
                                  double offset, double halfChar, double away);

} // namespace zr::items
