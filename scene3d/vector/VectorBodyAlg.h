#pragma once
// The geometry of the vector body and vector surface layers: joining two
// consecutive sections into two vertex sequences that correspond by index
// (rings for polygons, chains for polylines), the ear-clipping triangulation
// that caps section polygons, the projection of a planar 3-D polygon on a
// coordinate plane and the small 2-D helpers they share.
//
// Stored maps depend on the exact pairing: every tie rule, exact comparison
// and tolerance below is part of the result. The long-list paths (sorting,
// the acceptance of non-crossing pairs, resampling, the ear test) are faster
// forms that give the same output as the plain step-by-step forms.
#include "scene3d/core/Scene3DTypes.h"

#include <cstdint>
#include <vector>

namespace zr::scene3d {

struct VectorPoint2D {
    double x = 0, y = 0;
};

// The working entry of the joining: a 3-D point, its normalised 2-D
// coordinates and, for polygons, its azimuth from the section's centroid.
struct JoinVertex {
    double x = 0, y = 0, z = 0;
    double u = 0, v = 0;
    double azimuth = 0; // degrees; 0 where not used
};

// Stateless: each build makes one on the stack and calls its operations.
class CVectorBodyAlg {
public:
    virtual ~CVectorBodyAlg();

    // ---- joining sections ----------------------------------------------
    // Appends two closed rings of equal length whose entry i correspond.
    // Always true; nothing is appended when a projection is empty.
    bool JoinPolygons(const std::vector<D3Point>& a, const std::vector<D3Point>& b, std::vector<D3Point>& pa,
                      std::vector<D3Point>& pb) const;
    // Appends two open chains of equal length; false with nothing appended
    // when either section has fewer than 2 vertices. Polylines digitised in
    // opposite directions are paired after one of them is reversed.
    bool JoinPolylines(const std::vector<D3Point>& a, const std::vector<D3Point>& b, std::vector<D3Point>& pa,
                       std::vector<D3Point>& pb) const;
    // Appends two chains of equal length that start with the first and end
    // with the last entries of sa and sb; false with nothing appended when
    // either has fewer than 2 entries.
    bool PairByAzimuth(const std::vector<JoinVertex>& sa, const std::vector<JoinVertex>& sb,
                       std::vector<JoinVertex>& pa, std::vector<JoinVertex>& pb) const;
    // Fills outA and outB (replacing their contents) with the same number of
    // interior points: each chain sampled by relative arc length at its own
    // interior vertices and at those of the other chain. False when either
    // chain has fewer than 2 entries. A chain whose points all coincide has
    // no parameters of its own: its outputs sit on its point at the other
    // chain's parameters (none when both coincide).
    bool ResampleBetweenAnchors(const std::vector<JoinVertex>& ca, const std::vector<JoinVertex>& cb,
                                std::vector<JoinVertex>& outA, std::vector<JoinVertex>& outB) const;
    // Inserts at most one point into `list`: where the ray from `centroid`
    // at azimuth `azimuthDeg` crosses the first edge whose azimuth window
    // holds it strictly.
    void InsertRayPoint(const VectorPoint2D& centroid, double azimuthDeg, std::vector<JoinVertex>& list) const;

    // ---- triangulation and 2-D helpers ----------------------------------
    // Signed area, positive counter-clockwise (x right, y up); 0 when empty.
    double PolygonArea(const std::vector<VectorPoint2D>& polygon) const;
    // Inside or on an edge of a counter-clockwise triangle (corners count).
    bool IsPointInTriangle(const VectorPoint2D& a, const VectorPoint2D& b, const VectorPoint2D& c,
                           const VectorPoint2D& p) const;
    // Whether the corner at working positions u, v, w of index list `v` (nv
    // active entries) is an ear: convex by at least 1e-10 and holding no
    // other active point.
    bool IsEar(const std::vector<VectorPoint2D>& polygon, int u, int v, int w, int nv,
               const std::vector<std::int32_t>& indices) const;
    // Ear clipping: appends index triples (counter-clockwise) to `triples`.
    // False below 3 points or when 2 * nv attempts in a row find no ear; the
    // triangles found before stay.
    bool Triangulate(const std::vector<VectorPoint2D>& polygon, std::vector<std::int32_t>& triples) const;
    // Appends one 2-D point per input point on the coordinate plane most
    // nearly parallel to the polygon; returns the number appended (0 when
    // the three sample points are collinear or coincide).
    std::int32_t ProjectToDominantPlane(const std::vector<D3Point>& points, std::vector<VectorPoint2D>& out) const;
    // Degrees clockwise from +y: north 0, east 90, south 180, west 270.
    double GetAzimuth(const VectorPoint2D& from, const VectorPoint2D& to) const;
    // Intersection of the lines (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4), not
    // limited to the segments; false for parallel or two vertical lines.
    bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                           double& x, double& y) const;
    // Maps each axis onto [0, 1] over the list's extent; a flat axis to 0.
    void NormalizeToUnitBox(std::vector<VectorPoint2D>& points) const;
    // Mean of the points; (0, 0) for an empty list.
    VectorPoint2D Centroid(const std::vector<VectorPoint2D>& points) const;
    // (p - q) x (r - q), divided by its length when that exceeds 1e-4.
    D3Point CornerNormal(const D3Point& p, const D3Point& q, const D3Point& r) const;
};

} // namespace zr::scene3d
