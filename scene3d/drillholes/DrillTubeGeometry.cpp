/*
 * Builds the triangles of drill-hole tubes and collar prisms without touching GL. A trace's points
 * become segment directions, then frames, then rings of offsets, and TubeMeshWriter joins the
 * rings into bands and closes the ends with caps. The shapes all go through Vertex, which
 * subtracts the anchor and stamps the current colour, so colour must be set before a shape is
 * written. Triangles collect in an open run that reaches the mesh's run list when the pattern
 * changes or the writer is destroyed.
 */
#include "scene3d/drillholes/DrillTubeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <numbers>

namespace zr::scene3d::drillholes {

namespace {

constexpr double kShortest = 1e-4;

D3Point Cross(const D3Point& a, const D3Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

D3Point Minus(const D3Point& a, const D3Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

D3Point Normalised(D3Point p)
{
    p.Normalize();
    return p;
}

// Clamps before scaling, so out-of-range input ends at 0 or 255. An opacity of 0.5 gives 127.5,
// rounded to 128.
std::uint8_t Byte(double unit)
{
    const double v = std::round(std::clamp(unit, 0.0, 1.0) * 255.0);
    return static_cast<std::uint8_t>(v);
}

} // namespace

// The low byte is red: 0xFF8040 gives r = 0x40, g = 0x80, b = 0xFF.
TubeColour TubeColourOf(std::uint32_t colorref, float opacity)
{
    TubeColour c;
    c.r = static_cast<std::uint8_t>(colorref & 0xFF);
    c.g = static_cast<std::uint8_t>((colorref >> 8) & 0xFF);
    c.b = static_cast<std::uint8_t>((colorref >> 16) & 0xFF);
    c.a = Byte(double(opacity));
    return c;
}

// For a hole straight down, d = (0, 0, -10), u is (0, -10, 0) and v is (-100, 0, 0), which
// normalise to (0, -1, 0) and (-1, 0, 0). Two equal points give d = 0 and a zero frame, so the
// ring built from it shrinks onto its point.
TubeFrame MakeTubeFrame(const D3Point& d)
{
    // d × (1, 0, 0) = (0, dz, -dy); along the x axis that is zero, and
    // d × (0, 1, 0) = (-dz, 0, dx) serves instead.
    D3Point u{0.0, d.z, -d.y};
    if (u.x == 0.0 && u.y == 0.0 && u.z == 0.0)
        u = {-d.z, 0.0, d.x};
    TubeFrame frame;
    frame.v = Normalised(Cross(d, u));
    frame.u = Normalised(u);
    return frame;
}

D3Point FrameOffset(const TubeFrame& f, double radius, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {radius * (f.u.x * c + f.v.x * s), radius * (f.u.y * c + f.v.y * s), radius * (f.u.z * c + f.v.z * s)};
}

TubeRing MakeTubeRing(const TubeFrame& frame, double radius)
{
    TubeRing ring;
    for (int m = 0; m < kTubeSides; ++m)
        ring[std::size_t(m)] = FrameOffset(frame, radius, m * (2.0 * std::numbers::pi / kTubeSides));
    // Copied rather than computed at 360 degrees, where rounding in sin and cos could leave a
    // hairline gap at the seam.
    ring[kTubeSides] = ring[0];
    return ring;
}

std::vector<TubeRing> MakeTraceRings(std::span<const D3Point> points, double radius)
{
    const std::size_t n = points.size();
    std::vector<TubeRing> rings;
    if (n < 2)
        return rings;
    rings.resize(n);
    for (std::size_t k = 0; k + 1 < n; ++k)
        rings[k] = MakeTubeRing(MakeTubeFrame(Minus(points[k + 1], points[k])), radius);
    // The last point starts no segment. The copy is taken before clamping, because the clamp
    // depends on the elevation of the ring's own point.
    rings[n - 1] = rings[n - 2];
    // Nothing of the tube rises above the collar or sinks below the bottom
    // point, also where the hole turns upwards on its way.
    const double zTop = points.front().z, zBottom = points.back().z;
    for (std::size_t k = 0; k < n; ++k) {
        const double zk = points[k].z;
        for (D3Point& o : rings[k]) {
            // With the collar at 100 and a point at 99.8, an offset of +0.5 would reach 100.3, so
            // it is cut to 0.2.
            if (zTop < zk + o.z)
                o.z = zTop - zk;
            else if (zBottom > zk + o.z)
                o.z = zBottom - zk;
        }
    }
    // Both ends horizontal.
    for (D3Point& o : rings.front())
        o.z = 0.0;
    for (D3Point& o : rings.back())
        o.z = 0.0;
    return rings;
}

// The run starts at the current end of the index array, so a writer can append to a mesh that
// already holds triangles.
TubeMeshWriter::TubeMeshWriter(TubeMesh& mesh, const D3Point& anchor)
    : m_mesh(mesh), m_anchor(anchor), m_runStart(std::uint32_t(mesh.indices.size()))
{
}

// Until this runs, the latest triangles are missing from mesh.runs; the writer must be gone before
// the mesh is uploaded.
TubeMeshWriter::~TubeMeshWriter() { CloseRun(); }

void TubeMeshWriter::CloseRun()
{
    const auto end = std::uint32_t(m_mesh.indices.size());
    if (end == m_runStart)
        return;
    TubeRun run{m_runStart, end - m_runStart, m_pattern};
    if (!m_mesh.runs.empty()) {
        TubeRun& last = m_mesh.runs.back();
        // Adjoining runs of one pattern are merged, also across two writers in turn: indices 0 to
        // 35 followed by 36 to 107 become one run of 108, drawn with one call.
        if (last.pattern == run.pattern && last.firstIndex + last.indexCount == run.firstIndex) {
            last.indexCount += run.indexCount;
            m_runStart = end;
            return;
        }
    }
    m_mesh.runs.push_back(run);
    m_runStart = end;
}

void TubeMeshWriter::SetPattern(int pattern)
{
    if (pattern == m_pattern)
        return;
    // The open run must be closed first, since CloseRun labels it with m_pattern.
    CloseRun();
    m_pattern = pattern;
}

std::uint32_t TubeMeshWriter::Vertex(const D3Point& p, const D3Point& offset, const D3Point& normal, float s, float t)
{
    // Indices are 32-bit, so a mesh that outgrows them is refused as out of memory instead of
    // wrapping round to earlier vertices.
    if (m_mesh.vertices.size() >= std::size_t(std::numeric_limits<std::uint32_t>::max()))
        throw std::bad_alloc();
    const D3Point n = Normalised(normal);
    TubeVertex v;
    // The point's distance from the anchor in double first: the float then
    // holds a small number.
    v.x = float((p.x - m_anchor.x) + offset.x);
    v.y = float((p.y - m_anchor.y) + offset.y);
    v.z = float((p.z - m_anchor.z) + offset.z);
    v.nx = float(n.x);
    v.ny = float(n.y);
    v.nz = float(n.z);
    v.s = s;
    v.t = t;
    v.r = m_colour.r;
    v.g = m_colour.g;
    v.b = m_colour.b;
    v.a = m_colour.a;
    m_mesh.vertices.push_back(v);
    return std::uint32_t(m_mesh.vertices.size() - 1);
}

void TubeMeshWriter::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    m_mesh.indices.push_back(a);
    m_mesh.indices.push_back(b);
    m_mesh.indices.push_back(c);
}

// Gives count - 2 triangles: four vertices from f make (f, f+1, f+2) and (f, f+2, f+3). Fewer than
// three give none.
void TubeMeshWriter::Fan(std::uint32_t first, int count)
{
    for (int i = 1; i + 1 < count; ++i)
        Triangle(first, first + std::uint32_t(i), first + std::uint32_t(i + 1));
}

// Splits each quad along the diagonal a0 to b1. Two rows of 13 give 12 quads, or 24 triangles.
// Both rows must already hold count consecutive vertices.
void TubeMeshWriter::Band(std::uint32_t rowA, std::uint32_t rowB, int count)
{
    for (int m = 0; m + 1 < count; ++m) {
        const std::uint32_t a0 = rowA + std::uint32_t(m), a1 = a0 + 1;
        const std::uint32_t b0 = rowB + std::uint32_t(m), b1 = b0 + 1;
        Triangle(a0, b0, b1);
        Triangle(a0, b1, a1);
    }
}

// The first and last vertices share a position but not s, so a texture can run the full way round
// without folding back at the seam.
std::uint32_t TubeMeshWriter::RingVertices(const D3Point& centre, const TubeRing& ring, const float* s, float t)
{
    const std::uint32_t first = std::uint32_t(m_mesh.vertices.size());
    for (int m = 0; m <= kTubeSides; ++m)
        Vertex(centre, ring[std::size_t(m)], ring[std::size_t(m)], s ? s[m] : 0.0f, t);
    return first;
}

// Writes its own vertices instead of sharing the body's, because one normal for the whole face
// gives it flat shading and a sharp rim.
void TubeMeshWriter::Cap(const D3Point& centre, const TubeRing& ring, const D3Point& normal, const float* s,
                         const float* t)
{
    // The ring's last offset repeats its first: the polygon has twelve corners.
    const std::uint32_t first = std::uint32_t(m_mesh.vertices.size());
    for (int m = 0; m < kTubeSides; ++m)
        Vertex(centre, ring[std::size_t(m)], normal, s ? s[m] : 0.0f, t ? t[m] : 0.0f);
    Fan(first, kTubeSides);
}

void TubeMeshWriter::TubeBody(std::span<const D3Point> points, std::span<const TubeRing> rings, const float* t,
                              float sRepeat)
{
    // The shorter of the two spans decides the length; t, when given, needs at least that many
    // entries.
    const std::size_t n = std::min(points.size(), rings.size());
    if (n < 2)
        return;
    float s[kTubeSides + 1];
    for (int m = 0; m <= kTubeSides; ++m)
        s[m] = float(m) / float(kTubeSides) * sRepeat;
    // Each ring's vertices serve the band above it and the band below it.
    std::uint32_t previous = RingVertices(points[0], rings[0], t ? s : nullptr, t ? t[0] : 0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        const std::uint32_t current = RingVertices(points[k], rings[k], t ? s : nullptr, t ? t[k] : 0.0f);
        Band(current, previous, kTubeSides + 1);
        previous = current;
    }
}

// Caps and side have separate vertices, as their normals differ at the same corners. A square
// prism takes 4 + 5 + 5 + 4 = 18 vertices and 2 + 8 + 2 = 12 triangles. Corners lie on the radius,
// so a square's diagonal, not its edge, is twice the radius.
void TubeMeshWriter::Prism(const D3Point& centre, int sides, double radius, double halfHeight)
{
    if (sides < 3)
        return;
    std::vector<D3Point> ring(std::size_t(sides) + 1);
    for (int k = 0; k < sides; ++k) {
        const double a = k * (2.0 * std::numbers::pi / sides);
        ring[std::size_t(k)] = {radius * std::cos(a), radius * std::sin(a), 0.0};
    }
    ring[std::size_t(sides)] = ring[0];
    const D3Point up{0.0, 0.0, 1.0};
    const D3Point top{centre.x, centre.y, centre.z + halfHeight};
    const D3Point bottom{centre.x, centre.y, centre.z - halfHeight};
    std::uint32_t first = std::uint32_t(m_mesh.vertices.size());
    for (int k = 0; k < sides; ++k)
        Vertex(top, ring[std::size_t(k)], up);
    Fan(first, sides);
    // The side: lower and upper rows, normals outwards across the axis.
    const std::uint32_t lower = std::uint32_t(m_mesh.vertices.size());
    for (int k = 0; k <= sides; ++k)
        Vertex(bottom, ring[std::size_t(k)], ring[std::size_t(k)]);
    const std::uint32_t upper = std::uint32_t(m_mesh.vertices.size());
    for (int k = 0; k <= sides; ++k)
        Vertex(top, ring[std::size_t(k)], ring[std::size_t(k)]);
    Band(lower, upper, sides + 1);
    first = std::uint32_t(m_mesh.vertices.size());
    for (int k = 0; k < sides; ++k)
        Vertex(bottom, ring[std::size_t(k)], up);
    Fan(first, sides);
}

int CollarSymbolSides(int symbol)
{
    switch (symbol) {
    case 1: return 24;
    case 2: return 4;
    case 3: return 3;
    default: return 0;
    }
}

void AppendCollarPrisms(TubeMeshWriter& writer, std::span<const D3Point> points, const TraceStyle& style)
{
    const int sides = CollarSymbolSides(style.symbol);
    if (sides == 0 || points.empty())
        return;
    const double r = double(float(style.symbolSize * 0.5));
    // Half the height, as Prism extends both ways from the centre: a symbol size of 8 gives 0.4, a
    // prism 0.8 high.
    const double h = double(float(style.symbolSize / 20.0));
    writer.SetColour(style.symbolColour);
    writer.Prism(points.front(), sides, r, h);
    writer.Prism(points.back(), sides, r, h);
}

// Two points give 12 + 26 + 12 = 50 vertices and 10 + 24 + 10 = 44 triangles. The caps use the
// same end rings as the body, already made horizontal, so their rims meet the body exactly. The
// segment vectors passed as normals need no unit length, since Vertex normalises them.
void AppendTraceTube(TubeMeshWriter& writer, std::span<const D3Point> points, const TraceStyle& style)
{
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const std::vector<TubeRing> rings = MakeTraceRings(points, double(float(style.tubeWidth * 0.5)));
    writer.SetColour(style.tubeColour);
    writer.Cap(points[0], rings.front(), Minus(points[1], points[0]));
    writer.TubeBody(points, rings);
    writer.Cap(points[n - 1], rings.back(), Minus(points[n - 1], points[n - 2]));
}

} // namespace zr::scene3d::drillholes
