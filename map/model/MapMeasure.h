#pragma once
// Measuring on a map: a distance along clicked points, or the angle between
// two rays clicked about a vertex, with the read-out texts the status bar
// shows. Plain arithmetic on map coordinates, no window involved.
#include "Geometry.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::model {

// The direction of p seen from vertex v in degrees clockwise from map north
// (+y), in [0, 360).
double MeasureBearing(const D2DPoint& v, const D2DPoint& p);
// The angle turned clockwise from bearing `from` to bearing `to`, in [0, 360).
double MeasureTurn(double from, double to);
// "Length:5.000000" and "Degree：90.000000" (full-width colon).
QString MeasureLengthText(double length);
QString MeasureDegreeText(double degrees);

// The points of one measurement, in map coordinates.
class MapMeasurement {
public:
    enum class Kind { Distance, Angle };

    explicit MapMeasurement(Kind kind) : m_kind(kind) {}

    Kind GetKind() const { return m_kind; }
    const std::vector<D2DPoint>& Points() const { return m_points; }

    // A click at m. Distance: m is appended. Angle: the first click is the
    // vertex, the second fixes the first ray and the third, the second ray,
    // is put in front (points: second ray, vertex, first ray); true when
    // that click completed the measurement.
    bool Click(const D2DPoint& m);
    // The sum of the segment lengths.
    double Length() const;
    // Where the rubber line to the pointer starts: the last point of a
    // distance, the vertex of an angle; null without points.
    const D2DPoint* Anchor() const;
    // The read-out right after a click ("" when the click shows none).
    QString ClickText() const;
    // The read-out while the pointer is at p ("" when there is none):
    // the length up to p, or the angle from the first ray to p.
    QString PointerText(const D2DPoint& p) const;
    // The read-out when the measurement is completed ("" when there is none).
    QString CompleteText() const;
    // Takes back the last point; false when there was none.
    bool Undo();

private:
    Kind m_kind;
    std::vector<D2DPoint> m_points;
};

// The spreadsheet row of database point `point` on a line whose rows start
// at point `relativeStart` and step by `increment`, `rows` rows long; -1
// when the point lies before the first row or past the last.
int MeasureLinkedRow(std::int64_t point, std::int64_t relativeStart, int increment, int rows);

} // namespace zr::model
