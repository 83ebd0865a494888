#pragma once
// Plain 2-D value types and free geometric functions under every map,
// section and layout page: points, boxes with "empty" sentinels, polylines
// with a cached box, and the distance, angle, intersection and hit-test
// helpers. Coordinates are in whatever unit the owner uses; nothing here
// looks at the unit.
#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::model {

struct D2DPoint {
    double x = 0.0;
    double y = 0.0;
    D2DPoint() = default;
    D2DPoint(double px, double py) : x(px), y(py) {}
};

// The vertex of a has-Z polyline: x and y exactly where a D2DPoint has them,
// so a pointer to one reads as a D2DPoint; z is the elevation, m a measure.
struct D2DPointZM : D2DPoint {
    double z = 0.0;
    double m = 0.0;
    D2DPointZM() = default;
    D2DPointZM(double px, double py, double pz, double pm) : D2DPoint(px, py), z(pz), m(pm) {}
};

// xmin, xmax, ymin, ymax. The sentinels are inverted so that growing an empty
// box by min/max needs no special case: the first real value always wins.
struct D2DBox {
    static constexpr double kEmptyMin = 9999999999.9;
    static constexpr double kEmptyMax = -9999999999.9;
    double xmin = kEmptyMin;
    double xmax = kEmptyMax;
    double ymin = kEmptyMin;
    double ymax = kEmptyMax;

    D2DBox() = default;
    D2DBox(double x0, double x1, double y0, double y1) : xmin(x0), xmax(x1), ymin(y0), ymax(y1) {}

    // Empty while any side still stands at (or beyond) its sentinel.
    bool IsEmpty() const;
    void SetEmpty();
    // Grows to cover other; an empty argument changes nothing.
    void Union(const D2DBox& other);
    void AddPoint(const double& x, const double& y);
    // Becomes the overlap; disjoint boxes give the empty box, boxes that only
    // touch give a box of zero width or height.
    void Intersect(const D2DBox& other);
};

// Stores box into a cache only when it differs, so that recomputing an
// unchanged cache writes nothing (a drawing thread may be reading it).
inline bool SameBox(const D2DBox& a, const D2DBox& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}
inline void StoreBoxIfChanged(D2DBox& cache, const D2DBox& box)
{
    if (!SameBox(cache, box))
        cache = box;
}

// Frees a vertex as the kind it was made as, whatever the polyline's has-Z
// flag says: a plain vertex added to a has-Z polyline is never read or freed
// as a four-value one. A pooled vertex lives in one of its polyline's vertex
// blocks and is freed with the block, not on its own.
struct D2VertexDeleter {
    bool zm = false;
    bool pooled = false;
    void operator()(D2DPoint* p) const noexcept
    {
        if (pooled)
            return;
        if (zm)
            delete static_cast<D2DPointZM*>(p);
        else
            delete p;
    }
};
using D2VertexPtr = std::unique_ptr<D2DPoint, D2VertexDeleter>;

// A block of vertices made in place from raw storage, so that filling it
// writes every vertex once (vertices are trivially destructible).
struct D2VertexBlockFree {
    void operator()(void* block) const noexcept { ::operator delete(block); }
};
template <class T>
using D2VertexBlock = std::unique_ptr<T[], D2VertexBlockFree>;

// One part of a curve or one ring of a polygon. A part filled in one go
// (AppendVertices on a new polyline, or a copy) keeps its vertices in one
// block and nothing else: builders of millions of vertices then write 16
// bytes a vertex once. The first edit gives every vertex its own record, so
// long parts can be edited without moving vertices; pointers handed out
// before stay valid. The box is cached so drawing and culling do not rescan
// vertices on every repaint. A ring is closed implicitly by the functions
// that treat it as one.
class D2Polyline {
public:
    D2Polyline() = default;
    ~D2Polyline() = default;
    // Layers of small cells make lines by the million: they come from a
    // pool of fixed-size slots (see SlotPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    D2Polyline(const D2Polyline& other) { *this = other; }
    D2Polyline(D2Polyline&& other) noexcept { *this = std::move(other); }
    // The source is left empty.
    D2Polyline& operator=(D2Polyline&& other) noexcept;
    // Copies the has-Z flag and makes new vertices of the source's kind.
    D2Polyline& operator=(const D2Polyline& other);

    bool HasZ() const { return m_hasZ; }
    void SetHasZ(bool hasZ) { m_hasZ = hasZ; }
    bool IsDirty() const { return m_dirty != 0; }
    // For owners that move vertices in place through GetPoint: the cached
    // box is recomputed on the next GetBoundRect.
    void MarkDirty() { m_dirty = 1; }
    // Hints for walks over many short polylines: ask for the memory the
    // vertices are reached through (the block list, then the vertices)
    // before it is read. Nothing changes.
    void PrefetchBlockList() const
    {
        if (m_packed == kPackedPlain)
            __builtin_prefetch(m_plainBlocks.data());
        else if (m_packed == kPackedZM)
            __builtin_prefetch(m_zmBlocks.data());
    }
    void PrefetchVertices() const
    {
        if (m_packed == kPackedPlain)
            __builtin_prefetch(m_plainBlocks.front().get());
        else if (m_packed == kPackedZM)
            __builtin_prefetch(m_zmBlocks.front().get());
    }
    // Calls fn(D2DPoint&) on every vertex in order, reading a packed block
    // straight through (moving a whole layer touches millions of vertices).
    // The box is made again on the way, from each vertex as fn left it,
    // while the vertex is at hand: the next GetBoundRect need not read the
    // vertices once more. fn changes only the vertex it is given.
    template <class Fn>
    void ForEachVertex(Fn&& fn)
    {
        D2DBox box;
        const auto visit = [&](D2DPoint& v) {
            fn(v);
            box.AddPoint(v.x, v.y);
        };
        bool whole = true;
        if (m_packed == kPackedPlain) {
            D2DPoint* v = m_plainBlocks.front().get();
            for (std::size_t i = 0; i < m_packedCount; ++i)
                visit(v[i]);
        } else if (m_packed == kPackedZM) {
            D2DPointZM* v = m_zmBlocks.front().get();
            for (std::size_t i = 0; i < m_packedCount; ++i)
                visit(static_cast<D2DPoint&>(v[i]));
        } else {
            for (auto& v : m_vertices) {
                if (v)
                    visit(*v);
                else
                    whole = false; // GetBoundRect decides what a hole means
            }
        }
        m_box = box;
        m_dirty = whole ? 0 : 1;
    }
    // Room for count vertices, so a reader that knows the count appends
    // without regrowing; a count below 1 does nothing.
    void Reserve(int count)
    {
        if (count > 0) {
            Unpack();
            m_vertices.reserve(static_cast<size_t>(count));
        }
    }
    int GetCount() const
    {
        return static_cast<int>(m_packed != kRecords ? m_packedCount : m_vertices.size());
    }

    // Appends count vertices read as x, y pairs (AppendVertices), as two
    // columns of x and of y, or as stride doubles x, y, z[, m]
    // (AppendVerticesZM, m taken only when stride is 4), all in one
    // allocation: readers of long parts make one block instead of one
    // allocation per vertex. A count below 1 does nothing.
    void AppendVertices(const double* xy, int count);
    void AppendVertices(const double* x, const double* y, int count);
    void AppendVerticesZM(const double* values, int count, int stride);
    // Takes the first count vertices of `block` (made with ::operator new,
    // every one of them written) as the polyline's vertices, as
    // AppendVertices would append them: a polyline that holds nothing yet
    // keeps the block itself, so a builder can allocate its blocks on one
    // thread and fill them on several. A count below 1 does nothing.
    void AdoptVertices(D2VertexBlock<D2DPoint> block, int count);

    // Takes ownership; a null vertex is ignored.
    void AddPoint(std::unique_ptr<D2DPoint> vertex);
    void AddPoint(std::unique_ptr<D2DPointZM> vertex);
    // Appends a vertex of the kind the has-Z flag asks for.
    void AddPoint(double x, double y);
    // Ignored (and the vertex freed) when null or index is outside
    // 0 .. count - 1: it can neither fill an empty polyline nor append.
    void InsertPoint(std::unique_ptr<D2DPoint> vertex, int index);
    void InsertPoint(std::unique_ptr<D2DPointZM> vertex, int index);
    // Null when index is outside 0 .. count - 1.
    D2DPoint* GetPoint(int index) const;
    // Null also when that vertex holds only x and y.
    D2DPointZM* GetPointZM(int index) const;
    void RemovePoint(int index);
    // Ignored when index < 0, count < 0 or index > GetCount() - count.
    void RemovePoints(int index, int count);

    D2DBox GetBoundRect() const;
    double GetLength() const;
    // Shortest segment of non-zero length; 3.4e38 when there is none.
    double GetMinSegmentLength() const;

    // Douglas-Peucker thinning with the given tolerance; always true.
    bool Simplify(double tolerance);
    // One step of Simplify: clears keep for the vertices between first and
    // last that the tolerance lets go. keep has one flag per vertex; a span
    // outside the polyline or a keep of another size is ignored.
    void SimplifySpan(int first, int last, double tolerance, std::vector<char>& keep) const;
    // Replaces the vertices first <= i < end (end -1: up to the last vertex)
    // by samples every step along a cubic spline through them, then a copy
    // of the run's last vertex. False, and nothing changed, when the run has
    // fewer than 3 vertices or step is not a usable positive distance.
    bool Smooth(double step, int first = 0, int end = -1);
    // Replaces the whole line by a cubic spline with pointsPerSegment points
    // on every segment, then a copy of the last vertex. False, and nothing
    // changed, when fewer than 3 distinct vertices remain or the count is < 1.
    bool SplineInterpolate(int pointsPerSegment);

private:
    enum : std::uint8_t { kRecords = 0, kPackedPlain = 1, kPackedZM = 2 };

    D2VertexPtr MakeVertex(double x, double y) const;
    void Touch() { m_dirty = 1; }
    // True while nothing was ever added: the next block may be the only one.
    bool Fresh() const
    {
        return m_packed == kRecords && m_vertices.capacity() == 0 && m_plainBlocks.empty() && m_zmBlocks.empty();
    }
    // Gives every vertex of a packed block its record (pooled in the block).
    void Unpack();
    const D2DPoint& VertexAt(std::size_t i) const
    {
        if (m_packed == kPackedPlain)
            return m_plainBlocks.front()[i];
        if (m_packed == kPackedZM)
            return m_zmBlocks.front()[i];
        return *m_vertices[i];
    }
    // Appends count vertices of kind T, vertex i being get(i).
    template <class T, class Get>
    void AppendBlock(int count, const Get& get);

    // Blocks first: they must outlive nothing but the pooled vertices, whose
    // deleters never touch them.
    std::vector<D2VertexBlock<D2DPoint>> m_plainBlocks;
    std::vector<D2VertexBlock<D2DPointZM>> m_zmBlocks;
    std::vector<D2VertexPtr> m_vertices;
    // kRecords: m_vertices holds the vertices. Otherwise they are the first
    // m_packedCount entries of the only block, and m_vertices is empty.
    std::size_t m_packedCount = 0;
    std::uint8_t m_packed = kRecords;
    bool m_hasZ = false;
    mutable int m_dirty = 1;
    mutable D2DBox m_box;
};

double GetDistance(const D2DPoint& a, const D2DPoint& b);
// Direction between two integer device points, radians in [0, 2pi),
// counter-clockwise in the numeric axes; equal points give 0.
double CalcDirection(const QPoint& from, const QPoint& to);
// Direction from a to b in [0, 2pi) with a tolerance of 1e-8 on each axis.
double GetLineAngle(const D2DPoint& a, const D2DPoint& b);
// Counter-clockwise angle at b from the ray b->c to the ray b->a.
double GetVertexAngle(const D2DPoint& a, const D2DPoint& b, const D2DPoint& c);
// Direction in [0, 2pi) with a tolerance of 1e-11 on dx only; equal points
// give 3pi/2.
double GetSegmentAngle(const D2DPoint& a, const D2DPoint& b);
// Bearing in degrees [0, 360), clockwise from +y.
double GetAzimuth(const D2DPoint& a, const D2DPoint& b);
// Foot of the perpendicular from p on the infinite line a-b, written into
// out and returned; a when a and b coincide within 1e-8.
D2DPoint ProjectPointOnLine(const D2DPoint& p, const D2DPoint& a, const D2DPoint& b, D2DPoint& out);
// Crossing of segment p1-p2 with segment p3-p4, with a slack of 0.001 on the
// segments' boxes; none for parallel segments or a crossing outside them.
std::optional<D2DPoint> IntersectSegments(const D2DPoint& p1, const D2DPoint& p2, const D2DPoint& p3,
                                          const D2DPoint& p4);
double DistancePointToSegment(const D2DPoint& p, const D2DPoint& a, const D2DPoint& b);
// Index of the nearest segment (vertex i to i + 1), the first of equally near
// ones; -1 with distance 99999999999999.9 for fewer than 2 vertices.
int NearestSegmentOfPolyline(const D2DPoint& p, const D2Polyline& polyline, double& distance);
// As above, then the closing segment (last to first) wins as count - 1 when
// strictly nearer.
int NearestSegmentOfRing(const D2DPoint& p, const D2Polyline& ring, double& distance);
// Even-odd test over every edge, the closing one included.
bool IsPointInRing(const D2DPoint& p, const D2Polyline& ring);
bool IsPointInRing(const D2DPoint& p, const std::vector<D2DPoint>& ring);
// Clears both vectors, then lists every crossing of segment a-b with the
// polyline's segments in segment order, with the index of each segment's
// end vertex. Always true.
bool IntersectLineWithPolyline(const D2DPoint& a, const D2DPoint& b, const D2Polyline& polyline,
                               std::vector<D2DPoint>& points, std::vector<int>& indices);

inline constexpr double kNoSegmentDistance = 99999999999999.9;
inline constexpr double kNoSegmentLength = 3.4e38;

} // namespace zr::model
