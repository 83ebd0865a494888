#include "map/model/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::model {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kEmptyLimit = 9999999999.0;

// atan(dy/dx) moved into [0, 2pi): plus pi when dx < 0, plus 2pi when dx > 0
// and dy < 0.
double QuadrantAngle(double dx, double dy)
{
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
    if (other.IsEmpty())
        return;
    xmin = std::min(xmin, other.xmin);
    ymin = std::min(ymin, other.ymin);
    xmax = std::max(xmax, other.xmax);
    ymax = std::max(ymax, other.ymax);
}

void D2DBox::AddPoint(const double& x, const double& y)
{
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
    m_hasZ = other.m_hasZ;
    // The copy's vertices share one block: undo records and clones copy
    // whole maps, and one allocation per part keeps that fast.
    const size_t n = other.m_vertices.size();
    std::vector<D2VertexPtr> copy;
    copy.reserve(n);
    std::unique_ptr<D2DPoint[]> plain;
    std::unique_ptr<D2DPointZM[]> zmBlock;
    if (n > 0) {
        if (m_hasZ)
            zmBlock = std::make_unique<D2DPointZM[]>(n);
        else
            plain = std::make_unique<D2DPoint[]>(n);
    }
    for (size_t i = 0; i < n; ++i) {
        const D2VertexPtr& v = other.m_vertices[i];
        if (m_hasZ) {
            // A plain vertex in a has-Z source has no z or m to copy.
            const D2DPointZM* zm = v.get_deleter().zm ? static_cast<const D2DPointZM*>(v.get()) : nullptr;
            zmBlock[i] = D2DPointZM(v->x, v->y, zm ? zm->z : 0.0, zm ? zm->m : 0.0);
            copy.emplace_back(&zmBlock[i], D2VertexDeleter{true, true});
        } else {
            plain[i] = D2DPoint(v->x, v->y);
            copy.emplace_back(&plain[i], D2VertexDeleter{false, true});
        }
    }
    m_vertices = std::move(copy);
    m_plainBlocks.clear();
    m_zmBlocks.clear();
    if (plain)
        m_plainBlocks.push_back(std::move(plain));
    if (zmBlock)
        m_zmBlocks.push_back(std::move(zmBlock));
    Touch();
    return *this;
}

void D2Polyline::AppendVertices(const double* xy, int count)
{
    if (count < 1 || !xy)
        return;
    const size_t n = static_cast<size_t>(count);
    m_vertices.reserve(m_vertices.size() + n);
    if (m_hasZ) {
        auto block = std::make_unique<D2DPointZM[]>(n);
        for (size_t i = 0; i < n; ++i) {
            block[i] = D2DPointZM(xy[2 * i], xy[2 * i + 1], 0.0, 0.0);
            m_vertices.emplace_back(&block[i], D2VertexDeleter{true, true});
        }
        m_zmBlocks.push_back(std::move(block));
    } else {
        auto block = std::make_unique<D2DPoint[]>(n);
        for (size_t i = 0; i < n; ++i) {
            block[i] = D2DPoint(xy[2 * i], xy[2 * i + 1]);
            m_vertices.emplace_back(&block[i], D2VertexDeleter{false, true});
        }
        m_plainBlocks.push_back(std::move(block));
    }
    Touch();
}

void D2Polyline::AppendVerticesZM(const double* values, int count, int stride)
{
    if (count < 1 || !values || stride < 3)
        return;
    const size_t n = static_cast<size_t>(count);
    const size_t step = static_cast<size_t>(stride);
    m_vertices.reserve(m_vertices.size() + n);
    auto block = std::make_unique<D2DPointZM[]>(n);
    for (size_t i = 0; i < n; ++i) {
        const double* v = values + i * step;
        block[i] = D2DPointZM(v[0], v[1], v[2], stride >= 4 ? v[3] : 0.0);
        m_vertices.emplace_back(&block[i], D2VertexDeleter{true, true});
    }
    m_zmBlocks.push_back(std::move(block));
    Touch();
}

D2VertexPtr D2Polyline::MakeVertex(double x, double y) const
{
    if (m_hasZ)
        return D2VertexPtr(new D2DPointZM(x, y, 0.0, 0.0), D2VertexDeleter{true});
    return D2VertexPtr(new D2DPoint(x, y), D2VertexDeleter{false});
}

void D2Polyline::AddPoint(std::unique_ptr<D2DPoint> vertex)
{
    if (!vertex)
        return;
    m_vertices.emplace_back(vertex.release(), D2VertexDeleter{false});
    Touch();
}

void D2Polyline::AddPoint(std::unique_ptr<D2DPointZM> vertex)
{
    if (!vertex)
        return;
    m_vertices.emplace_back(vertex.release(), D2VertexDeleter{true});
    Touch();
}

void D2Polyline::AddPoint(double x, double y)
{
    m_vertices.push_back(MakeVertex(x, y));
    Touch();
}

void D2Polyline::InsertPoint(std::unique_ptr<D2DPoint> vertex, int index)
{
    if (!vertex || index < 0 || index > GetCount() - 1)
        return;
    m_vertices.insert(m_vertices.begin() + index, D2VertexPtr(vertex.release(), D2VertexDeleter{false}));
    Touch();
}

void D2Polyline::InsertPoint(std::unique_ptr<D2DPointZM> vertex, int index)
{
    if (!vertex || index < 0 || index > GetCount() - 1)
        return;
    m_vertices.insert(m_vertices.begin() + index, D2VertexPtr(vertex.release(), D2VertexDeleter{true}));
    Touch();
}

D2DPoint* D2Polyline::GetPoint(int index) const
{
    if (index < 0 || index > GetCount() - 1)
        return nullptr;
    return m_vertices[static_cast<size_t>(index)].get();
}

D2DPointZM* D2Polyline::GetPointZM(int index) const
{
    if (index < 0 || index > GetCount() - 1)
        return nullptr;
    const D2VertexPtr& v = m_vertices[static_cast<size_t>(index)];
    return v.get_deleter().zm ? static_cast<D2DPointZM*>(v.get()) : nullptr;
}

void D2Polyline::RemovePoint(int index)
{
    if (index < 0 || index > GetCount() - 1)
        return;
    m_vertices.erase(m_vertices.begin() + index);
    Touch();
}

void D2Polyline::RemovePoints(int index, int count)
{
    // In 64 bits so that a huge count cannot wrap the bound.
    if (index < 0 || count < 0 || static_cast<long long>(index) > static_cast<long long>(GetCount()) - count)
        return;
    m_vertices.erase(m_vertices.begin() + index, m_vertices.begin() + index + count);
    Touch();
}

D2DBox D2Polyline::GetBoundRect() const
{
    if (m_box.IsEmpty() || m_dirty == 1) {
        m_box.SetEmpty();
        for (const D2VertexPtr& v : m_vertices)
            m_box.AddPoint(v->x, v->y);
        m_dirty = 0;
    }
    return m_box;
}

double D2Polyline::GetLength() const
{
    double length = 0.0;
    for (size_t i = 1; i < m_vertices.size(); ++i)
        length += GetDistance(*m_vertices[i - 1], *m_vertices[i]);
    return length;
}

double D2Polyline::GetMinSegmentLength() const
{
    double shortest = kNoSegmentLength;
    for (size_t i = 1; i < m_vertices.size(); ++i) {
        const double d = GetDistance(*m_vertices[i - 1], *m_vertices[i]);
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
    return QuadrantAngle(dx, dy);
}

double GetAzimuth(const D2DPoint& a, const D2DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) < 1e-11)
        return dy >= 0 ? 0.0 : 180.0;
    const double t = std::atan(std::fabs(dy / dx)) * 180.0 / kPi;
    double azimuth;
    if (dy >= 0)
        azimuth = dx > 0 ? 90.0 - t : 270.0 + t;
    else
        azimuth = dx < 0 ? 270.0 - t : 90.0 + t;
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
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    out = D2DPoint(a.x + t * dx, a.y + t * dy);
    return out;
}

std::optional<D2DPoint> IntersectSegments(const D2DPoint& p1, const D2DPoint& p2, const D2DPoint& p3,
                                          const D2DPoint& p4)
{
    const double d = (p1.x - p2.x) * (p3.y - p4.y) - (p3.x - p4.x) * (p1.y - p2.y);
    if (d == 0.0)
        return std::nullopt;
    const double c12 = p1.x * p2.y - p1.y * p2.x;
    const double c34 = p3.x * p4.y - p3.y * p4.x;
    const double x = (c12 * (p3.x - p4.x) - (p1.x - p2.x) * c34) / d;
    const double y = (c12 * (p3.y - p4.y) - (p1.y - p2.y) * c34) / d;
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
    if (!(len2 > 0))
        return GetDistance(p, a);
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
    const double d = DistancePointToSegment(p, *ring.GetPoint(count - 1), *ring.GetPoint(0));
    if (d < distance) {
        distance = d;
        nearest = count - 1;
    }
    return nearest;
}

bool IsPointInRing(const D2DPoint& p, const D2Polyline& ring)
{
    const int count = ring.GetCount();
    bool inside = false;
    for (int j = 0; j < count; ++j) {
        const D2DPoint& a = *ring.GetPoint(j);
        const D2DPoint& b = *ring.GetPoint((j + 1) % count);
        if (a.y == b.y)
            continue;
        if (std::min(a.y, b.y) <= p.y && p.y < std::max(a.y, b.y)
            && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

bool IntersectLineWithPolyline(const D2DPoint& a, const D2DPoint& b, const D2Polyline& polyline,
                               std::vector<D2DPoint>& points, std::vector<int>& indices)
{
    points.clear();
    indices.clear();
    const int count = polyline.GetCount();
    for (int j = 1; j < count; ++j) {
        if (const auto hit = IntersectSegments(a, b, *polyline.GetPoint(j - 1), *polyline.GetPoint(j))) {
            points.push_back(*hit);
            indices.push_back(j);
        }
    }
    return true;
}

} // namespace zr::model
