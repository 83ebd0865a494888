/*
 * Collects clicked map points and turns them into a running length or a clockwise angle, formatted
 * for display. Click adds points, Undo drops the last one, and the text methods recompute from the
 * stored points, so no total can go stale. An angle's third click changes the point order, and
 * PointerText and CompleteText index the vertex accordingly.
 */
#include "MapMeasure.h"

#include <cmath>
#include <numbers>

namespace zr::model {

double MeasureBearing(const D2DPoint& v, const D2DPoint& p)
{
    // The tiny offset keeps a point straight north or south off a division
    // by zero; the quadrant rules then put it at 0 or 180.
    const double dx = p.x - v.x + 1e-13;
    const double dy = p.y - v.y;
    // The arctangent gives the angle to the x axis, 0 to 90; the branches turn it clockwise from
    // north. With v (0,0), p (-1,1) gives 45, then 45 + 270 = 315; p equal to v gives 90.
    const double a = std::atan(std::fabs(dy / dx)) * 180.0 / std::numbers::pi;
    double b = a;
    if (dy >= 0) {
        if (dx > 0)
            b = 90.0 - a;
        else if (dx < 0)
            b = a + 270.0;
    } else {
        if (dx < 0)
            b = 270.0 - a;
        else if (dx > 0)
            b = 90.0 + a;
    }
    return b >= 360.0 ? b - 360.0 : b;
}

// A turn through north wraps: from 350 to 20 is 20 + 360 - 350 = 30.
double MeasureTurn(double from, double to) { return from <= to ? to - from : to + 360.0 - from; }

QString MeasureLengthText(double length) { return QString::asprintf("Length:%0.6f", length); }

QString MeasureDegreeText(double degrees)
{
    return QStringLiteral("Degree\uFF1A") + QString::asprintf("%0.6f", degrees);
}

bool MapMeasurement::Click(const D2DPoint& m)
{
    if (m_kind == Kind::Angle && m_points.size() >= 2) {
        // This moves the vertex from index 0 to index 1, where CompleteText reads it.
        m_points.insert(m_points.begin(), m);
        return true;
    }
    m_points.push_back(m);
    return false;
}

double MapMeasurement::Length() const
{
    double sum = 0.0;
    for (size_t i = 1; i < m_points.size(); ++i)
        sum += GetDistance(m_points[i - 1], m_points[i]);
    return sum;
}

const D2DPoint* MapMeasurement::Anchor() const
{
    if (m_points.empty())
        return nullptr;
    return m_kind == Kind::Distance ? &m_points.back() : &m_points.front();
}

QString MapMeasurement::ClickText() const
{
    return m_kind == Kind::Distance && !m_points.empty() ? MeasureLengthText(Length()) : QString();
}

QString MapMeasurement::PointerText(const D2DPoint& p) const
{
    if (m_kind == Kind::Distance)
        return m_points.empty() ? QString() : MeasureLengthText(Length() + GetDistance(m_points.back(), p));
    if (m_points.size() != 2)
        return QString();
    const D2DPoint& vertex = m_points[0];
    return MeasureDegreeText(MeasureTurn(MeasureBearing(vertex, m_points[1]), MeasureBearing(vertex, p)));
}

QString MapMeasurement::CompleteText() const
{
    if (m_kind == Kind::Distance)
        return MeasureLengthText(Length());
    if (m_points.size() <= 2)
        return QString();
    const D2DPoint& vertex = m_points[1];
    return MeasureDegreeText(MeasureTurn(MeasureBearing(vertex, m_points[2]), MeasureBearing(vertex, m_points[0])));
}

bool MapMeasurement::Undo()
{
    if (m_points.empty())
        return false;
    m_points.pop_back();
    return true;
}

int MeasureLinkedRow(std::int64_t point, std::int64_t relativeStart, int increment, int rows)
{
    // Division truncates toward zero, so without this test a point just before the start would
    // land on row 0. With start 100 and step 5, point 112 gives row 2.
    if (increment < 1 || point < relativeStart)
        return -1;
    const std::int64_t row = (point - relativeStart) / increment;
    return row < rows ? int(row) : -1;
}

} // namespace zr::model
