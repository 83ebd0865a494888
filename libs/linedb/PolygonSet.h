#pragma once
// The polygons of a polygon file (".ply"), read once, with an index that
// answers "which polygon holds this point" after testing a handful of edges
// instead of every vertex of every polygon.
//
// Every answer equals CZoralMath::IsPtInPoly's for the same polygon: the
// boundary (edges and vertices) counts as inside, self-intersecting rings
// follow the even-odd rule, rings of fewer than 3 vertices hold nothing.
// Polygons keep their file order; a point inside several belongs to the first.
//
// How: per polygon, its bounding box and horizontal bands of equal height,
// each listing the edges whose y-range meets it. Only edges whose y-range
// holds the point's y can touch or cross the ray the even-odd test casts, and
// those all sit in the point's band. The edges are evaluated with the very
// arithmetic IsPtInPoly uses, so the results agree bit for bit.
//
// Read-only after building: Contains and FirstContaining may run on several
// threads at once.
#include <QString>

#include <cstdint>
#include <vector>

#include "libs/linedb/CZoralMath.h"

class PolygonSet {
public:
    PolygonSet() = default;

    // Reads every polygon of a ".ply" file (CZoralMath::ReadPlyFile) and
    // indexes them. False when the file cannot be read; the set is then empty.
    bool Read(const QString& path);
    // Indexes the given polygons: `counts` vertices each, one after the other
    // in `points`. False (and an empty set) when the counts are negative or
    // need more vertices than `points` holds.
    bool Assign(std::vector<Point2d> points, const std::vector<int>& counts);
    void Clear();

    int PolygonCount() const { return static_cast<int>(m_polys.size()); }
    int VertexCount(int polygon) const;
    // The vertices of polygon `polygon` (null for a bad index).
    const Point2d* Vertices(int polygon) const;

    // Non-zero exactly when CZoralMath::IsPtInPoly(x, y, Vertices(polygon),
    // VertexCount(polygon)) is. 0 for a bad index.
    bool Contains(int polygon, double x, double y) const;
    // The first polygon, in file order, that holds the point; -1 when none.
    int FirstContaining(double x, double y) const;
    bool ContainsAny(double x, double y) const { return FirstContaining(x, y) >= 0; }

private:
    struct Poly {
        int first = 0;     // first vertex in m_points
        int count = 0;     // vertices
        double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
        // Points whose x lies beyond [minX - xMargin, maxX + xMargin] are
        // outside: the margin covers the rounding of the crossing abscissa.
        // Without a usable margin (coordinates near the double range) the
        // x test is skipped.
        bool useXBox = false;
        double xLow = 0.0, xHigh = 0.0;
        int bands = 0;
        double bandScale = 0.0; // bands per unit of y
        size_t bandFirst = 0;   // offset of the band starts in m_bandStart
    };
    void index(Poly& p);
    int bandOf(const Poly& p, double y) const;
    bool testPoly(const Poly& p, double x, double y) const;

    std::vector<Point2d> m_points;
    std::vector<Poly> m_polys;
    // Per polygon `bands + 1` offsets into m_edges; m_edges holds the vertex
    // index i (relative to the polygon) of each edge (i - 1, i), the closing
    // edge being (count - 1, 0).
    std::vector<size_t> m_bandStart;
    std::vector<int32_t> m_edges;
};
