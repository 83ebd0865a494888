/*
 * Stores lines and rings as vertices with a cached bounding box, and computes the distances,
 * angles, crossings and hit tests made on them. A polyline filled in one go keeps its vertices
 * packed in a single block; the first edit calls Unpack, after which each vertex has a record that
 * points into a block or owns a vertex of its own. Readers use GetCount, GetPoint and VertexAt,
 * which hide the difference, while edits call Unpack before the change and Touch after it. Touch
 * only marks the box stale; GetBoundRect then rescans the vertices when asked.
 */
#include "map/model/Geometry.h"
#include "map/model/SlotPool.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <type_traits>

namespace zr::model {

namespace {
constexpr double kPi = std::numbers::pi;
// Slightly inside the box sentinels of 9999999999.9, so the strict comparisons in IsEmpty catch an
// untouched side.
constexpr double kEmptyLimit = 9999999999.0;

// atan(dy/dx) moved into [0, 2pi): plus pi when dx < 0, plus 2pi when dx > 0
// and dy < 0.
double QuadrantAngle(double dx, double dy)
{
    // Callers deal with dx = 0 first. For (-1, -1) atan gives pi/4 and the result is 5pi/4; for
    // (1, -1) it gives -pi/4 and the result is 7pi/4.
    double angle = std::atan(dy / dx);
    if (dx < 0)
        angle += kPi;
    else if (dy < 0)
        angle += 2 * kPi;
    return angle;
}
} // namespace

bool D2DBox::IsEmpty() const
{
    return xmin > kEmptyLimit || ymin > kEmptyLimit || xmax < -kEmptyLimit || ymax < -kEmptyLimit;
}

void D2DBox::SetEmpty()
{
    *this = D2DBox();
}

void D2DBox::Union(const D2DBox& other)
{
    // One side past the limit makes a box empty, so without this return its remaining sides would
    // still be merged.
    if (other.IsEmpty())
        return;
    xmin = std::min(xmin, other.xmin);
    ymin = std::min(ymin, other.ymin);
    xmax = std::max(xmax, other.xmax);
    ymax = std::max(ymax, other.ymax);
}

void D2DBox::AddPoint(const double& x, const double& y)
{
    // The running bound stands first on purpose: std::min and std::max return their first argument
    // when a comparison with NaN fails, so a NaN coordinate leaves the box as it was.
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
}

void D2DBox::Intersect(const D2DBox& other)
{
    if (xmin > other.xmax || ymin > other.ymax || other.xmin > xmax || other.ymin > ymax) {
        SetEmpty();
        return;
    }
    xmin = std::max(xmin, other.xmin);
    xmax = std::min(xmax, other.xmax);
    ymin = std::max(ymin, other.ymin);
    ymax = std::min(ymax, other.ymax);
}

D2Polyline& D2Polyline::operator=(const D2Polyline& other)
{
    if (this == &other)
        return *this;
    // The copy's vertices share one block: undo records and clones copy
    // whole maps, and one allocation per part keeps that fast.
    const bool zm = other.m_hasZ;
    const int n = other.GetCount();
    // Swapping also gives up the capacity, which clear() would keep. Fresh tests that capacity,
    // and a polyline that is not fresh would get a record for every vertex instead of one packed
    // block.
    std::vector<D2VertexPtr>().swap(m_vertices);
    m_plainBlocks.clear();
    m_zmBlocks.clear();
    m_packed = kRecords;
    m_packedCount = 0;
    m_hasZ = zm;
    // An empty source appends nothing: the box is found anew, not kept.
    m_dirty = 1;
    if (zm) {
        AppendBlock<D2DPointZM>(n, [&other](std::size_t i) {
            const D2DPoint& v = other.VertexAt(i);
            // A plain vertex in a has-Z source has no z or m to copy.
            const D2DPointZM* source = other.GetPointZM(static_cast<int>(i));
            return D2DPointZM(v.x, v.y, source ? source->z : 0.0, source ? source->m : 0.0);
        });
    } else {
        // The flag alone picks the kind here: with it off, the copy takes only x and y even from
        // vertices that hold z and m.
        AppendBlock<D2DPoint>(n, [&other](std::size_t i) { return other.VertexAt(i); });
    }
    return *this;
}

D2Polyline& D2Polyline::operator=(D2Polyline&& other) noexcept
{
    if (this == &other)
        return *this;
    m_vertices = std::move(other.m_vertices);
    m_plainBlocks = std::move(other.m_plainBlocks);
    m_zmBlocks = std::move(other.m_zmBlocks);
    // The source must fall back to kRecords with no count; left packed, its GetPoint would reach
    // for the front of an empty block list.
    m_packedCount = std::exchange(other.m_packedCount, 0);
    m_packed = std::exchange(other.m_packed, kRecords);
    m_hasZ = other.m_hasZ;
    m_dirty = std::exchange(other.m_dirty, 1);
    m_box = other.m_box;
    other.m_vertices.clear();
    other.m_plainBlocks.clear();
    other.m_zmBlocks.clear();
    other.m_box.SetEmpty();
    return *this;
}

// Into a polyline that never held anything the block is the whole storage,
// and its box is known at once.
template <class T, class Get>
void D2Polyline::AppendBlock(int count, const Get& get)
{
    if (count < 1)
        return;
    const std::size_t n = static_cast<std::size_t>(count);
    // Asked before Unpack and before the block is stored, since both change what Fresh sees.
    const bool fresh = Fresh();
    if (!fresh)
        Unpack();
    D2VertexBlock<T> block(static_cast<T*>(::operator new(n * sizeof(T))));
    T* const out = block.get();
    // The box grows as D2DBox::AddPoint grows it (std::min and std::max
    // spelled out, so a NaN never enters), kept in registers.
    double xmin = D2DBox::kEmptyMin, xmax = D2DBox::kEmptyMax;
    double ymin = D2DBox::kEmptyMin, ymax = D2DBox::kEmptyMax;
    for (std::size_t i = 0; i < n; ++i) {
        const T v = get(i);
        ::new (static_cast<void*>(out + i)) T(v);
        xmin = v.x < xmin ? v.x : xmin;
        xmax = xmax < v.x ? v.x : xmax;
        ymin = v.y < ymin ? v.y : ymin;
        ymax = ymax < v.y ? v.y : ymax;
    }
    if (fresh) {
        // The box GetBoundRect would find, without a second pass.
        m_box = D2DBox(xmin, xmax, ymin, ymax);
        m_dirty = 0;
    }
    constexpr bool zm = std::is_same_v<T, D2DPointZM>;
    // With 100 records at capacity 100, adding 10 reserves max(110, 200) = 200, so many small
    // appends do not regrow the vector each time.
    if (!fresh) {
        // Grown geometrically: a line read a chunk at a time appends often.
        if (m_vertices.capacity() < m_vertices.size() + n)
            m_vertices.reserve(std::max(m_vertices.size() + n, 2 * m_vertices.capacity()));
        // The records point into the block while it is still held by the local pointer. Moving
        // that pointer into the list below does not move the vertices, so the addresses stay good.
        for (std::size_t i = 0; i < n; ++i)
            m_vertices.emplace_back(out + i, D2VertexDeleter{zm, true});
    }
    if constexpr (zm)
        m_zmBlocks.push_back(std::move(block));
    else
        m_plainBlocks.push_back(std::move(block));
    if (fresh) {
        m_packed = zm ? kPackedZM : kPackedPlain;
        m_packedCount = n;
    } else {
        Touch();
    }
}

void D2Polyline::Unpack()
{
    if (m_packed == kRecords)
        return;
    // Built aside, so that a failed allocation leaves the polyline packed and whole. The vertices
    // stay where they are in the block, which remains their owner; pooled records free nothing.
    std::vector<D2VertexPtr> records;
    records.reserve(m_packedCount);
    for (std::size_t i = 0; i < m_packedCount; ++i) {
        if (m_packed == kPackedZM)
            records.emplace_back(&m_zmBlocks.front()[i], D2VertexDeleter{true, true});
        else
            records.emplace_back(&m_plainBlocks.front()[i], D2VertexDeleter{false, true});
    }
    // The box is not marked stale, because only the way to the vertices changes and not their
    // coordinates.
    m_vertices = std::move(records);
    m_packed = kRecords;
    m_packedCount = 0;
}

void D2Polyline::AppendVertices(const double* xy, int count)
{
    if (count < 1 || !xy)
        return;
    // Vertex i takes xy[2i] and xy[2i + 1], so count vertices need 2 * count doubles; vertex 2
    // reads entries 4 and 5.
    if (m_hasZ)
        AppendBlock<D2DPointZM>(count, [xy](std::size_t i) { return D2DPointZM(xy[2 * i], xy[2 * i + 1], 0.0, 0.0); });
    else
        AppendBlock<D2DPoint>(count, [xy](std::size_t i) { return D2DPoint(xy[2 * i], xy[2 * i + 1]); });
}

void D2Polyline::AppendVertices(const double* x, const double* y, int count)
{
    if (count < 1 || !x || !y)
        return;
    if (m_hasZ)
        AppendBlock<D2DPointZM>(count, [x, y](std::size_t i) { return D2DPointZM(x[i], y[i], 0.0, 0.0); });
    else
        AppendBlock<D2DPoint>(count, [x, y](std::size_t i) { return D2DPoint(x[i], y[i]); });
}

void D2Polyline::AppendVerticesZM(const double* values, int count, int stride)
{
    if (count < 1 || !values || stride < 3)
        return;
    const std::size_t step = static_cast<std::size_t>(stride);
    // Makes four-value vertices whatever the has-Z flag says, and leaves the flag alone. Stride 3
    // gives m = 0; a stride above 4 skips the extra values of each vertex.
    AppendBlock<D2DPointZM>(count, [values, step](std::size_t i) {
        const double* v = values + i * step;
        return D2DPointZM(v[0], v[1], v[2], step >= 4 ? v[3] : 0.0);
    });
}

void D2Polyline::AdoptVertices(D2VertexBlock<D2DPoint> block, int count)
{
    if (count < 1 || !block)
        return;
    const D2DPoint* v = block.get();
    // Vertices of another kind cannot share the plain block, so they are copied with z and m of 0.
    // The parameter keeps the source block alive until the return, then frees it.
    if (m_hasZ) {
        AppendBlock<D2DPointZM>(count, [v](std::size_t i) { return D2DPointZM(v[i].x, v[i].y, 0.0, 0.0); });
        return;
    }
    if (!Fresh()) {
        AppendBlock<D2DPoint>(count, [v](std::size_t i) { return v[i]; });
        return;
    }
    // The box as AppendBlock grows it.
    const std::size_t n = static_cast<std::size_t>(count);
    double xmin = D2DBox::kEmptyMin, xmax = D2DBox::kEmptyMax;
    double ymin = D2DBox::kEmptyMin, ymax = D2DBox::kEmptyMax;
    for (std::size_t i = 0; i < n; ++i) {
        xmin = v[i].x < xmin ? v[i].x : xmin;
        xmax = xmax < v[i].x ? v[i].x : xmax;
        ymin = v[i].y < ymin ? v[i].y : ymin;
        ymax = ymax < v[i].y ? v[i].y : ymax;
    }
    // The block may be longer than count: m_packedCount bounds every later read, and the rest is
    // ignored.
    m_plainBlocks.push_back(std::move(block));
    m_box = D2DBox(xmin, xmax, ymin, ymax);
    m_dirty = 0;
    m_packed = kPackedPlain;
    m_packedCount = n;
}

D2VertexPtr D2Polyline::MakeVertex(double x, double y) const
{
    // The deleter flag has to match the type made here, since D2DPoint has no virtual destructor
    // to find the right one.
    if (m_hasZ)
        return D2VertexPtr(new D2DPointZM(x, y, 0.0, 0.0), D2VertexDeleter{true});
    return D2VertexPtr(new D2DPoint(x, y), D2VertexDeleter{false});
}

void D2Polyline::AddPoint(std::unique_ptr<D2DPoint> vertex)
{
    if (!vertex)
        return;
    // While packed, readers look only in the block, so a record added without unpacking would not
    // be seen.
    Unpack();
    m_vertices.emplace_back(vertex.release(), D2VertexDeleter{false});
    Touch();
}

void D2Polyline::AddPoint(std::unique_ptr<D2DPointZM> vertex)
{
    if (!vertex)
        return;
    Unpack();
    m_vertices.emplace_back(vertex.release(), D2VertexDeleter{true});
    Touch();
}

void D2Polyline::AddPoint(double x, double y)
{
    Unpack();
    m_vertices.push_back(MakeVertex(x, y));
    Touch();
}

void D2Polyline::InsertPoint(std::unique_ptr<D2DPoint> vertex, int index)
{
    if (!vertex || index < 0 || index > GetCount() - 1)
        return;
    Unpack();
    m_vertices.insert(m_vertices.begin() + index, D2VertexPtr(vertex.release(), D2VertexDeleter{false}));
    Touch();
}

void D2Polyline::InsertPoint(std::unique_ptr<D2DPointZM> vertex, int index)
{
    if (!vertex || index < 0 || index > GetCount() - 1)
        return;
    Unpack();
    m_vertices.insert(m_vertices.begin() + index, D2VertexPtr(vertex.release(), D2VertexDeleter{true}));
    Touch();
}

D2DPoint* D2Polyline::GetPoint(int index) const
{
    if (index < 0 || index > GetCount() - 1)
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (m_packed == kPackedPlain)
        return m_plainBlocks.front().get() + i;
    // The index is added before the conversion to D2DPoint*, so it steps over whole four-value
    // vertices.
    if (m_packed == kPackedZM)
        return m_zmBlocks.front().get() + i;
    return m_vertices[i].get();
}

D2DPointZM* D2Polyline::GetPointZM(int index) const
{
    if (index < 0 || index > GetCount() - 1)
        return nullptr;
    if (m_packed != kRecords)
        return m_packed == kPackedZM ? m_zmBlocks.front().get() + index : nullptr;
    const D2VertexPtr& v = m_vertices[static_cast<size_t>(index)];
    // Goes by the kind the record was made as, not by the has-Z flag, since one polyline can hold
    // both kinds.
    return v.get_deleter().zm ? static_cast<D2DPointZM*>(v.get()) : nullptr;
}

void D2Polyline::RemovePoint(int index)
{
    if (index < 0 || index > GetCount() - 1)
        return;
    Unpack();
    // Removing a pooled record frees no memory; its block stays until the polyline lets go of it.
    // A polyline emptied this way is therefore not fresh again.
    m_vertices.erase(m_vertices.begin() + index);
    Touch();
}

void D2Polyline::RemovePoints(int index, int count)
{
    // In 64 bits so that a huge count cannot wrap the bound.
    if (index < 0 || count < 0 || static_cast<long long>(index) > static_cast<long long>(GetCount()) - count)
        return;
    Unpack();
    // Of 10 vertices, index 8 with count 2 removes the last two, while index 9 with count 2 is
    // refused above.
    m_vertices.erase(m_vertices.begin() + index, m_vertices.begin() + index + count);
    Touch();
}

D2DBox D2Polyline::GetBoundRect() const
{
    // Although const, this writes the cached box and the flag when they are stale. A polyline
    // without vertices keeps the empty box and comes through here on each call.
    if (m_box.IsEmpty() || m_dirty == 1) {
        m_box.SetEmpty();
        const std::size_t n = static_cast<std::size_t>(GetCount());
        for (std::size_t i = 0; i < n; ++i)
            m_box.AddPoint(VertexAt(i).x, VertexAt(i).y);
        m_dirty = 0;
    }
    return m_box;
}

double D2Polyline::GetLength() const
{
    double length = 0.0;
    const std::size_t n = static_cast<std::size_t>(GetCount());
    // Open length, without the closing edge of a ring: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
    // Fewer than two vertices give 0.
    for (std::size_t i = 1; i < n; ++i)
        length += GetDistance(VertexAt(i - 1), VertexAt(i));
    return length;
}

double D2Polyline::GetMinSegmentLength() const
{
    double shortest = kNoSegmentLength;
    const std::size_t n = static_cast<std::size_t>(GetCount());
    for (std::size_t i = 1; i < n; ++i) {
        const double d = GetDistance(VertexAt(i - 1), VertexAt(i));
        if (d > 0 && d < shortest)
            shortest = d;
    }
    return shortest;
}

double GetDistance(const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double CalcDirection(const QPoint& from, const QPoint& to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // Equal points would otherwise divide 0 by 0 and give NaN. Device y grows downwards, so pi/2
    // points down on the screen.
    if (dx == 0) {
        if (dy > 0)
            return kPi / 2;
        if (dy < 0)
            return 3 * kPi / 2;
        return 0.0;
    }
    if (dy == 0)
        return dx > 0 ? 0.0 : kPi;
    return QuadrantAngle(dx, dy);
}

double GetLineAngle(const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Tested before dy, and the y values are then compared exactly: points 1e-9 apart on both axes
    // still give pi/2 or 3pi/2, and 0 needs equal y.
    if (std::fabs(dx) < 1e-8) {
        if (b.y > a.y)
            return kPi / 2;
        if (b.y < a.y)
            return 3 * kPi / 2;
        return 0.0;
    }
    if (std::fabs(dy) < 1e-8) {
        if (b.x < a.x)
            return kPi;
        return 0.0;
    }
    return QuadrantAngle(dx, dy);
}

double GetVertexAngle(const D2DPoint& a, const D2DPoint& b, const D2DPoint& c)
{
    // Both directions run towards b, so each is half a turn off its ray and the difference is
    // unaffected. With a (0,1), b (0,0), c (1,0): 3pi/2 - pi = pi/2. Swapping a and c gives -pi/2,
    // raised to 3pi/2.
    double angle = GetLineAngle(a, b) - GetLineAngle(c, b);
    if (angle < 0)
        angle += 2 * kPi;
    return angle;
}

double GetSegmentAngle(const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) < 1e-11)
        return dy > 0 ? kPi / 2 : 3 * kPi / 2;
    // No snapping of small dy: dx = 1 with dy = -1e-9 gives just under 2pi, where GetLineAngle
    // gives 0.
    return QuadrantAngle(dx, dy);
}

double GetAzimuth(const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) < 1e-11)
        return dy >= 0 ? 0.0 : 180.0;
    // The acute angle to the x axis, 0 to 90 degrees, which is then placed by quadrant: (1,1)
    // gives 90 - 45 = 45, (-1,1) gives 315, (-1,-1) gives 225 and (1,-1) gives 135.
    const double t = std::atan(std::fabs(dy / dx)) * 180.0 / kPi;
    double azimuth;
    if (dy >= 0)
        azimuth = dx > 0 ? 90.0 - t : 270.0 + t;
    else
        azimuth = dx < 0 ? 270.0 - t : 90.0 + t;
    // 270 + t reaches 360 when a negative dx is so small beside dy that t rounds to 90; that
    // bearing becomes 0.
    if (azimuth < 0)
        azimuth += 360.0;
    else if (azimuth >= 360.0)
        azimuth -= 360.0;
    return azimuth;
}

D2DPoint ProjectPointOnLine(const D2DPoint& p, const D2DPoint& a, const D2DPoint& b, D2DPoint& out)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) < 1e-8 && std::fabs(dy) < 1e-8) {
        out = a;
        return out;
    }
    // Not clamped, so the foot may lie beyond either end: p (3,4) on (0,0)-(2,0) gives t = 6/4 =
    // 1.5 and the foot (3,0).
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    out = D2DPoint(a.x + t * dx, a.y + t * dy);
    return out;
}

std::optional<D2DPoint> IntersectSegments(const D2DPoint& p1, const D2DPoint& p2, const D2DPoint& p3,
                                          const D2DPoint& p4)
{
    // Cross product of the two directions. It is 0 for parallel lines, so overlapping segments on
    // one line and segments of no length report no crossing.
    const double d = (p1.x - p2.x) * (p3.y - p4.y) - (p3.x - p4.x) * (p1.y - p2.y);
    if (d == 0.0)
        return std::nullopt;
    const double c12 = p1.x * p2.y - p1.y * p2.x;
    const double c34 = p3.x * p4.y - p3.y * p4.x;
    // For (0,0)-(2,2) and (0,2)-(2,0): d = -8, c12 = 0, c34 = -4, and x = y = -8 / -8 = 1.
    const double x = (c12 * (p3.x - p4.x) - (p1.x - p2.x) * c34) / d;
    const double y = (c12 * (p3.y - p4.y) - (p1.y - p2.y) * c34) / d;
    // A horizontal or vertical segment has a box of no height or width, where the least rounding
    // would reject a true crossing. The slack is absolute, in coordinate units.
    constexpr double kSlack = 0.001;
    auto within = [](double v, double e0, double e1) {
        return v >= std::min(e0, e1) - kSlack && v <= std::max(e0, e1) + kSlack;
    };
    if (!within(x, p1.x, p2.x) || !within(y, p1.y, p2.y) || !within(x, p3.x, p4.x) || !within(y, p3.y, p4.y))
        return std::nullopt;
    return D2DPoint(x, y);
}

double DistancePointToSegment(const D2DPoint& p, const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN length also leaves here, before the division.
    if (!(len2 > 0))
        return GetDistance(p, a);
    // Position along the segment, 0 at a and 1 at b. For p (7,4) and (0,0)-(4,0), t = 28/16 =
    // 1.75, so the distance is taken to b: 5.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (t < 0)
        return GetDistance(p, a);
    if (t > 1)
        return GetDistance(p, b);
    return GetDistance(p, D2DPoint(a.x + t * dx, a.y + t * dy));
}

int NearestSegmentOfPolyline(const D2DPoint& p, const D2Polyline& polyline, double& distance)
{
    distance = kNoSegmentDistance;
    int nearest = -1;
    const int count = polyline.GetCount();
    for (int i = 0; i + 1 < count; ++i) {
        const double d = DistancePointToSegment(p, *polyline.GetPoint(i), *polyline.GetPoint(i + 1));
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    return nearest;
}

int NearestSegmentOfRing(const D2DPoint& p, const D2Polyline& ring, double& distance)
{
    int nearest = NearestSegmentOfPolyline(p, ring, distance);
    const int count = ring.GetCount();
    if (count == 0)
        return -1;
    // With a single vertex this segment runs from the vertex to itself, so the result is index 0
    // and the distance to that point.
    const double d = DistancePointToSegment(p, *ring.GetPoint(count - 1), *ring.GetPoint(0));
    if (d < distance) {
        distance = d;
        nearest = count - 1;
    }
    return nearest;
}

namespace {

// Even-odd test over the ring's edges, the last vertex joined to the first;
// horizontal edges are skipped and the y range is half open.
template <class Vertex>
bool RingContains(const D2DPoint& p, int count, const Vertex& vertex)
{
    bool inside = false;
    for (int j = 0; j < count; ++j) {
        const D2DPoint& a = vertex(j);
        const D2DPoint& b = vertex((j + 1) % count);
        // A ring that repeats its first vertex at the end only adds such a flat edge, so it gives
        // the same answer as one that does not.
        if (a.y == b.y)
            continue;
        // Counts edges crossed to the right of p. The half-open range counts a vertex shared by a
        // rising pair of edges once. In the square (0,0)-(4,4), p (2,2) crosses only the edge at x
        // = 4 and is inside; a point on the left side counts as inside, one on the right side as
        // outside.
        if (std::min(a.y, b.y) <= p.y && p.y < std::max(a.y, b.y)
            && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

} // namespace

bool IsPointInRing(const D2DPoint& p, const D2Polyline& ring)
{
    return RingContains(p, ring.GetCount(), [&ring](int j) -> const D2DPoint& { return *ring.GetPoint(j); });
}

bool IsPointInRing(const D2DPoint& p, const std::vector<D2DPoint>& ring)
{
    return RingContains(p, static_cast<int>(ring.size()),
                        [&ring](int j) -> const D2DPoint& { return ring[static_cast<size_t>(j)]; });
}

bool IntersectLineWithPolyline(const D2DPoint& a, const D2DPoint& b, const D2Polyline& polyline,
                               std::vector<D2DPoint>& points, std::vector<int>& indices)
{
    points.clear();
    indices.clear();
    const int count = polyline.GetCount();
    for (int j = 1; j < count; ++j) {
        // A crossing at a shared vertex can be listed twice, once for each segment: x = 1 through
        // (0,0), (1,1), (2,0) gives (1,1) with indices 1 and 2.
        if (const auto hit = IntersectSegments(a, b, *polyline.GetPoint(j - 1), *polyline.GetPoint(j))) {
            points.push_back(*hit);
            indices.push_back(j);
        }
    }
    return true;
}

namespace {
using PolylineSlots = SlotPool<sizeof(D2Polyline), alignof(D2Polyline), D2Polyline>;
} // namespace

void* D2Polyline::operator new(std::size_t size)
{
    // A class derived from this one is larger than a slot: a plain block.
    if (size > PolylineSlots::kSlotSize)
        return ::operator new(size);
    return PolylineSlots::Allocate();
}

// Must make the same size test as operator new, so that memory returns to where it came from. The
// destructor is not virtual, so an object of a derived class has to be deleted through its own
// type for size to be right.
void D2Polyline::operator delete(void* p, std::size_t size) noexcept
{
    if (size > PolylineSlots::kSlotSize)
        ::operator delete(p, size);
    else
        PolylineSlots::Release(p);
}

} // namespace zr::model
