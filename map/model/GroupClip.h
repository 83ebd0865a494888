#pragma once
// Cutting a group's features to a rectangle given in the group's own
// coordinates (the page's map data rectangle for a data group, the page
// rectangle for a page-unit group): points and annotations outside go,
// curves are cut into the pieces that lie inside, and every ring of every
// polygon is intersected with the rectangle, each resulting contour becoming
// a filled polygon of its own.
#include "Geometry.h"

#include <vector>

namespace zr::model {

class CBaseGroup;

// What ClipPolylineToRing says of each output point.
enum ClipPointCode : int {
    kClipOutside = 0, // a vertex outside the ring
    kClipInside = 1,  // a vertex inside the ring
    kClipEnter = 2,   // a crossing where the line enters the ring
    kClipExit = 3,    // a crossing where the line leaves the ring
};

// The rectangle as a closed ring of five points: (xmin, ymin), (xmin, ymax),
// (xmax, ymax), (xmax, ymin), (xmin, ymin).
D2Polyline MakeClipRing(const D2DBox& box);

// Walks the line and appends every vertex with its inside/outside code and,
// between two vertices, every crossing of the segment with the ring's edges
// in order along the segment, coded as entry or exit by the code before it.
// A vertex on the ring's border counts as inside, and a crossing at such a
// vertex is not listed again. A segment meeting two edges at a corner gives
// one entry when it goes on inside, one exit when it comes from inside, and
// an entry and an exit at that point when it only touches the corner. Crossings of a has-Z line get z and m
// interpolated along the segment; without Z they are 0. False, and nothing
// appended, for a line of fewer than 2 vertices.
bool ClipPolylineToRing(const D2Polyline& ring, const D2Polyline& line, std::vector<D2DPointZM>& points,
                        std::vector<int>& codes);

// The runs of a line that lie inside the ring, from ClipPolylineToRing's
// output: a run starts at an inside vertex or an entry and ends at an exit or
// before an outside vertex. Each piece has the line's has-Z flag; runs
// without length (a line touching a corner) are left out.
std::vector<D2Polyline> ClipPolylineToBox(const D2Polyline& line, const D2DBox& box);

// The intersection of one ring (closed implicitly, even-odd filled) with the
// rectangle: every contour of the result as a ring without closing vertex,
// x and y only. Empty when they do not overlap in an area or when the ring
// holds a coordinate that is not finite.
std::vector<D2Polyline> IntersectRingWithBox(const D2Polyline& ring, const D2DBox& box);

// Clips the group in place. A group whose data extent does not meet the
// rectangle is left as it is. Otherwise points and annotations outside go
// (those on the border stay); every part of every curve becomes one new
// curve per run inside, with the curve's attributes; every polygon that has
// a ring overlapping the rectangle is replaced by one new filled polygon per
// contour of each ring's intersection (x and y only, with the polygon's
// attributes, after the polygons that stay); the others stay as they were.
// The group's features are rebuilt in one pass (those that stay as copies of
// themselves), so clipping costs time in proportion to the features however
// many go; pointers to the group's features are invalid afterwards.
void ClipGroupToBox(const D2DBox& box, CBaseGroup& group);

} // namespace zr::model
