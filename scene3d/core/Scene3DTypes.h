#pragma once
// The small value types the whole 3-D map code passes around: the float
// vector, the double point, the extent box and the polylines that contour
// and line layers store. World coordinates are doubles: a float steps by
// 0.25 m at a UTM northing of 3.5e6, so curve points are held as doubles in
// memory although some old records carry floats.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace zr::scene3d {

// Reads the versioned tag of a 3-D record ("3DLayer_1.1.0"), its name
// compared ignoring case as every 3-D reader does, and returns the version
// ((a*100)+b)*100+c. Throws CArchiveException (bad schema) for another name
// or a version above newestVersion.
int Read3DRecordTag(CArchive& ar, const QString& name, int newestVersion);

struct CVector3f {
    float x = 0, y = 0, z = 0;
};

struct D3Point {
    double x = 0, y = 0, z = 0;
    // Divides by the length when it is above 1e-4; a shorter vector stays.
    void Normalize();
};

// An extent: each maximum before its minimum, the stored order. The empty
// box (maxima -9999999999.9, minima +9999999999.9) is not "invalid": only a
// minimum above 1e17 or a maximum below -1e17 is.
struct D3DBox {
    double maxX, minX, maxY, minY, maxZ, minZ;

    D3DBox();
    D3DBox(double maxX_, double minX_, double maxY_, double minY_, double maxZ_, double minZ_);

    // Grows this box to hold the other; no test for emptiness.
    void Union(const D3DBox& o);
    bool IsInvalid() const;
    // The twelve edges in the current model-view matrix, colour a COLORREF
    // (red in the low byte), alpha 0.99. Needs a current GL context.
    void DrawWire(std::uint32_t colorref) const;
    // The six doubles in field order.
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    bool operator==(const D3DBox& o) const = default;
};

// A 3-D polyline. Record: int n, then n times x y z as doubles.
class C3DCurve {
public:
    void AddPoint(const D3Point& p);
    // Null for an index outside [0, count).
    const D3Point* GetPoint(int i) const;
    int GetPointCount() const;
    // The straightest vertex of the second half in the horizontal plane,
    // where a label sits; n / 2 when none is straighter than 0; -1 below 3
    // points.
    int FindLabelVertex() const;
    // Loading replaces the points; the count is checked against the bytes
    // left before anything is allocated.
    void Serialize(CArchive& ar);
    const std::vector<D3Point>& Points() const { return m_points; }

private:
    std::vector<D3Point> m_points;
};

// A set of curves with four attributes. Record: Value (double), Level
// (float), Code (int), Flag (bool), m, then m curves.
class C3DCurveFeature {
public:
    double Value = 0.01;
    float Level = 0;
    std::int32_t Code = 0;
    bool Flag = false;

    // Null is ignored.
    void AddCurve(std::unique_ptr<C3DCurve> curve);
    // Null for an index outside [0, count).
    C3DCurve* GetCurve(int i) const;
    int GetCurveCount() const;
    // Loading appends the curves read to those held.
    void Serialize(CArchive& ar);

private:
    std::vector<std::unique_ptr<C3DCurve>> m_curves;
};

} // namespace zr::scene3d
