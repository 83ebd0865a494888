/*
 * Implements the measuring, drawing and archiving of the small geometry types. The box and curve
 * records carry no tags, so a load must read the fields in exactly the order the store wrote them.
 * A C3DCurveFeature writes its attributes and a curve count, then passes the same archive to each
 * C3DCurve, which writes its point count and points. Only the box drawing touches GL, and it does
 * nothing without a current context.
 */
#include "scene3d/core/Scene3DTypes.h"

#include "platform/archive/CArchive.h"

#include <QtGlobal>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <utility>

namespace zr::scene3d {

// A tag ending in 1.1.0 yields (1*100+1)*100+0 = 10100, the form newestVersion must have too.
int Read3DRecordTag(CArchive& ar, const QString& name, int newestVersion)
{
    return ar.ReadVersionTag(name, newestVersion, Qt::CaseInsensitive);
}

void D3Point::Normalize()
{
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The threshold keeps a zero vector from
    // being divided by zero.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > 1e-4) {
        x /= length;
        y /= length;
        z /= length;
    }
}

D3DBox::D3DBox()
    : maxX(-9999999999.9), minX(9999999999.9), maxY(-9999999999.9), minY(9999999999.9), maxZ(-9999999999.9),
      minZ(9999999999.9)
{
}

D3DBox::D3DBox(double maxX_, double minX_, double maxY_, double minY_, double maxZ_, double minZ_)
    : maxX(maxX_), minX(minX_), maxY(maxY_), minY(minY_), maxZ(maxZ_), minZ(minZ_)
{
}

// Starting from the default box, whose limits are reversed, the first ordinary box replaces all
// six values. A NaN in the other box fails its comparison and changes nothing.
void D3DBox::Union(const D3DBox& o)
{
    if (o.minX < minX)
        minX = o.minX;
    if (o.minY < minY)
        minY = o.minY;
    if (o.minZ < minZ)
        minZ = o.minZ;
    if (o.maxX > maxX)
        maxX = o.maxX;
    if (o.maxY > maxY)
        maxY = o.maxY;
    if (o.maxZ > maxZ)
        maxZ = o.maxZ;
}

bool D3DBox::IsInvalid() const
{
    // Written as comparisons that a NaN fails, so a NaN field never makes
    // the box invalid.
    return minX > 1e17 || minY > 1e17 || minZ > 1e17 || maxX < -1e17 || maxY < -1e17 || maxZ < -1e17;
}

void D3DBox::DrawWire(std::uint32_t colorref) const
{
    if (!QOpenGLContext::currentContext())
        return;
    // The sizes are subtracted in double and only then narrowed to float. The vertices are offsets
    // from the minimum corner, so large world coordinates do not coarsen them; the translation
    // carries the position.
    const float dx = static_cast<float>(maxX - minX);
    const float dy = static_cast<float>(maxY - minY);
    const float dz = static_cast<float>(maxZ - minZ);
    glPushMatrix();
    glTranslated(minX, minY, minZ);
    glLineWidth(1.0f);
    glColor4f((colorref & 0xFF) / 255.0f, ((colorref >> 8) & 0xFF) / 255.0f, ((colorref >> 16) & 0xFF) / 255.0f,
              0.99f);
    glBegin(GL_LINES);
    // Four edges along each axis.
    for (int k = 0; k < 4; ++k) {
        // The two low bits of k pick the corner the edge starts from: k = 0 to 3 gives (0, 0),
        // (dy, 0), (0, dz), (dy, dz).
        const float a = (k & 1) ? dy : 0.0f, b = (k & 2) ? dz : 0.0f;
        glVertex3f(0, a, b);
        glVertex3f(dx, a, b);
    }
    for (int k = 0; k < 4; ++k) {
        const float a = (k & 1) ? dx : 0.0f, b = (k & 2) ? dz : 0.0f;
        glVertex3f(a, 0, b);
        glVertex3f(a, dy, b);
    }
    for (int k = 0; k < 4; ++k) {
        const float a = (k & 1) ? dx : 0.0f, b = (k & 2) ? dy : 0.0f;
        glVertex3f(a, b, 0);
        glVertex3f(a, b, dz);
    }
    glEnd();
    glPopMatrix();
}

void D3DBox::Write(CArchive& ar) const
{
    ar << maxX << minX << maxY << minY << maxZ << minZ;
}

void D3DBox::Read(CArchive& ar)
{
    ar >> maxX >> minX >> maxY >> minY >> maxZ >> minZ;
}

void C3DCurve::AddPoint(const D3Point& p)
{
    m_points.push_back(p);
}

const D3Point* C3DCurve::GetPoint(int i) const
{
    if (i < 0 || i >= GetPointCount())
        return nullptr;
    return &m_points[static_cast<std::size_t>(i)];
}

int C3DCurve::GetPointCount() const
{
    return static_cast<int>(m_points.size());
}

int C3DCurve::FindLabelVertex() const
{
    const int n = GetPointCount();
    if (n < 3)
        return -1;
    int best = n / 2;
    float bestAngle = 0;
    // The end points are left out because an angle needs both neighbours. With n = 10, vertices 6
    // to 8 are compared and 5 is the fallback; with n = 3 the loop is empty and 1 is returned.
    for (int i = n / 2 + 1; i < n - 1; ++i) {
        const D3Point& p = m_points[static_cast<std::size_t>(i)];
        const D3Point& prev = m_points[static_cast<std::size_t>(i - 1)];
        const D3Point& next = m_points[static_cast<std::size_t>(i + 1)];
        // Differences in double, then the angle in float: the label choice
        // does not need more, and large coordinates keep their offsets.
        const float ax = static_cast<float>(prev.x - p.x), ay = static_cast<float>(prev.y - p.y);
        const float bx = static_cast<float>(next.x - p.x), by = static_cast<float>(next.y - p.y);
        // The angle between the directions to the two neighbours: pi on a straight run, pi/2 at a
        // right-angled corner. A neighbour at the same x and y gives 0/0, a NaN that fails the
        // test below, so that vertex is passed over.
        const float angle = std::acos((ax * bx + ay * by) / std::sqrt(ax * ax + ay * ay) / std::sqrt(bx * bx + by * by));
        if (angle > bestAngle) {
            bestAngle = angle;
            best = i;
        }
    }
    return best;
}

void C3DCurve::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_points.size());
        for (const D3Point& p : m_points)
            ar << p.x << p.y << p.z;
        return;
    }
    const std::int32_t n = ar.ReadCount(INT_MAX, 3 * sizeof(double));
    // Read into a separate vector, so if a read throws midway the curve keeps its former points.
    std::vector<D3Point> points(static_cast<std::size_t>(n));
    for (D3Point& p : points)
        ar >> p.x >> p.y >> p.z;
    m_points = std::move(points);
}

void C3DCurveFeature::AddCurve(std::unique_ptr<C3DCurve> curve)
{
    if (curve)
        m_curves.push_back(std::move(curve));
}

C3DCurve* C3DCurveFeature::GetCurve(int i) const
{
    if (i < 0 || i >= GetCurveCount())
        return nullptr;
    return m_curves[static_cast<std::size_t>(i)].get();
}

int C3DCurveFeature::GetCurveCount() const
{
    return static_cast<int>(m_curves.size());
}

void C3DCurveFeature::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << Value << Level << Code << Flag << static_cast<std::int32_t>(m_curves.size());
        for (const auto& curve : m_curves)
            curve->Serialize(ar);
        return;
    }
    ar >> Value >> Level >> Code >> Flag;
    // Each curve holds at least its point count.
    const std::int32_t m = ar.ReadCount(INT_MAX, sizeof(std::int32_t));
    // A curve joins the set only after loading whole; if its load throws, the curves before it
    // stay.
    for (std::int32_t i = 0; i < m; ++i) {
        auto curve = std::make_unique<C3DCurve>();
        curve->Serialize(ar);
        m_curves.push_back(std::move(curve));
    }
}

} // namespace zr::scene3d
