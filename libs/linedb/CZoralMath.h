#pragma once
// Polygon files (".ply") and the point-in-polygon test used by every mask.
//
// A ".ply" file is a run of blocks: a header "poly <number> [name]", an
// optional line "exclusive" (the caller's inside/outside choice; not passed
// on), then one vertex per line, x then y separated by tabs and/or blanks.
// Lines end with CR LF or LF; empty lines may stand anywhere; the ring is not
// closed in the file.
#include <QString>
#include <vector>

struct Point2d {
    double x = 0.0;
    double y = 0.0;
};

class CZoralMath {
public:
    // All polygons of the file in file order: the vertices one polygon after
    // the other in `points`, one vertex count per polygon in `counts`. Both
    // are cleared first. Non-zero on success, 0 when the file cannot be read
    // or holds no "poly" header; a file whose blocks hold no vertices gives
    // empty lists and succeeds. Blocks without vertices are left out; a line
    // inside a block that does not start with two numbers (a truncated last
    // line, a comment) is skipped.
    static int ReadPlyFile(const QString& path, std::vector<Point2d>* points, std::vector<int>* counts);
    // The same, one vector per polygon.
    static int ReadPlyFile(const QString& path, std::vector<std::vector<Point2d>>& polygons);

    // Non-zero when (x, y) lies inside the ring or on its boundary (edges and
    // vertices count as inside). The ring is implicitly closed; a repeated
    // closing vertex does no harm. Rings of fewer than 3 vertices contain
    // nothing. Even-odd rule for self-intersecting rings. No allocation.
    static int IsPtInPoly(double x, double y, const std::vector<Point2d>& polygon);
    static int IsPtInPoly(double x, double y, const Point2d* first, int count);
};
