#pragma once
// How "Split by Polygon" reads a line: the runs of points kept inside (or
// outside) the polygons of a polygon file. Pure functions over coordinate
// arrays; the dialog and the database work build on them.
#include <functional>
#include <optional>
#include <vector>

class PolygonSet;

namespace zrpolysplit {

// Consecutive points [first, last] that are written together.
struct PolygonRun {
    int first = 0;
    int last = 0;
    bool operator==(const PolygonRun&) const = default;
};

// The runs of one line of `count` points. A located point (X and Y both not
// missing) is accepted when it lies in a polygon of `polygons` (`external`
// false), or in none (`external` true). A run starts at point 0 or at an
// accepted point that follows a refused one and ends before the next located
// point that is refused; points without coordinates belong to the run they
// lie in. A run still open after the last point is kept only when the line
// has a located point. `step` (optional) is called with the point reached
// every 65,536 points; when it answers false nothing is returned.
std::optional<std::vector<PolygonRun>> FindPolygonRuns(const double* x, const double* y, int count,
                                                        const PolygonSet& polygons, bool external,
                                                        const std::function<bool(int)>& step = {});

} // namespace zrpolysplit
