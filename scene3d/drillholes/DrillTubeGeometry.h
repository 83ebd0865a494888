#pragma once
// The GL-free shapes of the drill-hole layers: the frame across a hole's
// direction, rings of offsets around a point, and a triangle mesh that the
// trace, lithology and assay layers fill with tubes, caps and collar prisms.
//
// World coordinates come in as doubles; every vertex goes out as a float
// relative to an anchor (the layer's minimum corner), computed in double
// before rounding, so a hole at a UTM northing keeps millimetre positions.
// One vertex layout for all three layers (position, normal, texture
// coordinates, colour, interleaved), so one buffer and one draw call show a
// whole layer; lithology tubes keep one run of triangles per pattern.
#include "scene3d/core/Scene3DTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zr::scene3d::drillholes {

// One vertex as the buffer holds it (36 bytes, interleaved).
struct TubeVertex {
    float x = 0, y = 0, z = 0;    // relative to the mesh's anchor
    float nx = 0, ny = 0, nz = 0; // unit normal (zero where the shape gives none)
    float s = 0, t = 0;           // texture coordinates; 0 where unused
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
static_assert(sizeof(TubeVertex) == 36, "the buffer layout is 36 bytes a vertex");

// A stretch of the index array drawn alike: with the pattern texture of
// `pattern` (lithology), or untextured (-1).
struct TubeRun {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    int pattern = -1;
};

// Triangles over shared vertices. `runs` covers the index array in order;
// a mesh filled without SetPattern holds one untextured run.
struct TubeMesh {
    std::vector<TubeVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
    std::vector<TubeRun> runs;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    bool IsEmpty() const { return indices.empty(); }
    void Clear() { *this = TubeMesh(); }
};

// The colour of a COLORREF (red in the low byte) with an opacity 0..1 as alpha.
struct TubeColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
TubeColour TubeColourOf(std::uint32_t colorref, float opacity);

// Two directions across a hole's direction d: u = d × (1, 0, 0), or
// d × (0, 1, 0) when that is exactly zero (a hole along the x axis);
// v = d × u (from u before it is normalised). Each is divided by its length
// only when that length exceeds 1e-4.
struct TubeFrame {
    D3Point u, v;
};
TubeFrame MakeTubeFrame(const D3Point& direction);

// The offset at angle `radians` around a frame: radius × (u cos + v sin).
D3Point FrameOffset(const TubeFrame& frame, double radius, double radians);

// A ring of a tube of twelve sides: offsets m = 0..11 at m × 30 degrees and
// offset 12 repeating offset 0.
inline constexpr int kTubeSides = 12;
using TubeRing = std::array<D3Point, kTubeSides + 1>;
TubeRing MakeTubeRing(const TubeFrame& frame, double radius);

// The rings of a drill trace of n >= 2 points, one per point: ring k takes
// the frame of segment k (k = 0..n-2), ring n-1 that of the last segment.
// Then every offset is clamped so that no vertex rises above the first
// point's elevation nor sinks below the last point's, and the offsets of
// the first and the last ring are made horizontal (z = 0). Fewer than two
// points give no rings.
std::vector<TubeRing> MakeTraceRings(std::span<const D3Point> points, double radius);

// Appends shapes to a mesh. Vertices are (point + offset - anchor) rounded
// to floats; normals are normalised when longer than 1e-4.
class TubeMeshWriter {
public:
    TubeMeshWriter(TubeMesh& mesh, const D3Point& anchor);
    // Ends the open run.
    ~TubeMeshWriter();
    TubeMeshWriter(const TubeMeshWriter&) = delete;
    TubeMeshWriter& operator=(const TubeMeshWriter&) = delete;

    const D3Point& Anchor() const { return m_anchor; }
    void SetColour(TubeColour colour) { m_colour = colour; }
    // Starts a run drawn with another pattern (-1: none); the same pattern
    // as the open run continues it.
    void SetPattern(int pattern);

    // One vertex; returns its index.
    std::uint32_t Vertex(const D3Point& point, const D3Point& offset, const D3Point& normal, float s = 0,
                         float t = 0);
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // A convex polygon over the vertices [first, first + count) as a fan
    // from `first` (a polygon, or a triangle fan whose first vertex is its
    // centre).
    void Fan(std::uint32_t first, int count);
    // The band between two rows of `count` vertices each (as consecutive
    // pairs of a quad strip: row a[m], row b[m]): count - 1 quads.
    void Band(std::uint32_t rowA, std::uint32_t rowB, int count);

    // A ring's 13 vertices around `centre`, normals the offsets themselves,
    // texture coordinates (s[m], t) when `s` is given.
    std::uint32_t RingVertices(const D3Point& centre, const TubeRing& ring, const float* s = nullptr, float t = 0);
    // A cap: the ring's 13 vertices around `centre` with one normal, as a
    // polygon; texture coordinates per vertex when given.
    void Cap(const D3Point& centre, const TubeRing& ring, const D3Point& normal, const float* s = nullptr,
             const float* t = nullptr);
    // A tube along points[0..n-1] with rings[k] at points[k]: one band per
    // segment, the rings' offsets as normals. With `t` (one per point) the
    // texture coordinates are (m / 12 × sRepeat, t[k]).
    void TubeBody(std::span<const D3Point> points, std::span<const TubeRing> rings, const float* t = nullptr,
                  float sRepeat = 1.0f);
    // A closed prism of `sides` sides (3 or more) of radius r around a
    // vertical axis through `centre`, from z - halfHeight to z + halfHeight:
    // top and bottom caps and the side whose normals are the ring offsets.
    void Prism(const D3Point& centre, int sides, double radius, double halfHeight);

private:
    void CloseRun();

    TubeMesh& m_mesh;
    D3Point m_anchor;
    TubeColour m_colour;
    int m_pattern = -1;
    std::uint32_t m_runStart = 0;
};

// The trace layer's shapes of one hole. Collar symbols: 1 a cylinder of 24
// sides, 2 a square prism, 3 a triangular prism, 0 none; other values give
// prisms of no extent (nothing is drawn).
struct TraceStyle {
    int symbol = 1;
    double symbolSize = 8.0; // diameter; the prism's height is a tenth of it
    double tubeWidth = 1.0;  // diameter
    TubeColour symbolColour, tubeColour;
};
// The number of sides of a collar symbol (0 when it draws nothing).
int CollarSymbolSides(int symbol);
// The prisms centred on the first and on the last point (one point: the
// one prism twice, as both ends are that point).
void AppendCollarPrisms(TubeMeshWriter& writer, std::span<const D3Point> points, const TraceStyle& style);
// The tube of a hole of two or more points: top cap (normal along the first
// segment), body, bottom cap (normal along the last segment). A trace of
// one point has no segment and gets no tube.
void AppendTraceTube(TubeMeshWriter& writer, std::span<const D3Point> points, const TraceStyle& style);

} // namespace zr::scene3d::drillholes
