#pragma once
// Statistics of how a survey was flown or sailed, line by line: duration,
// altitude, length, yaw from the straight line, what the acquisition system
// recorded, and the density of lines over an area.
//
// Positions are projected metres, or longitude (x) and latitude (y) in
// degrees on WGS84 when `geographic` (lengths and offsets then along
// geodesics). Null values (kNullValue or non-finite) are skipped; a null
// position breaks no count: the next valid position continues from the last.
#include <QString>

#include <cstddef>
#include <span>

namespace zr::proc {

// The time a line or flight took: first and last valid time (seconds).
struct TimeSpan {
    std::size_t samples = 0; // valid times
    double start = 0;
    double end = 0;
    double Duration() const { return samples ? end - start : 0.0; }
    // Widens the span by another (the lines of one flight or day).
    void Merge(const TimeSpan& other);
};
TimeSpan TimeSpanOf(std::span<const double> times);

// Altitude statistics of a line: statistics of the valid altitudes and how
// many lie outside [low, high] (a bound that is not finite is not checked).
struct AltitudeStatistics {
    std::size_t count = 0;
    double mean = 0, min = 0, max = 0, stdDev = 0;
    std::size_t outside = 0;
    double OutsideShare() const { return count ? static_cast<double>(outside) / static_cast<double>(count) : 0.0; }
};
AltitudeStatistics AltitudeStatisticsOf(std::span<const double> altitude, double low, double high);

// The length of a track (metres) through its valid positions in order; 0
// for fewer than two. False (length untouched) when the sizes differ.
bool TrackLength(std::span<const double> x, std::span<const double> y, bool geographic, double& length);

// The line a track was planned along, by its two ends.
struct PlannedLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Yaw: the largest distance of a track's positions from the straight line
// between its first and last valid positions, and (when a planned line is
// given) from the planned line (its infinite extension: across-track
// offset). Geographic tracks measure across-track offsets along geodesics
// from the line's start. Indices are the samples where the largest
// distances lie.
struct YawDistance {
    std::size_t positions = 0;
    double fromChord = 0;
    std::size_t chordSample = 0;
    bool hasPlan = false;
    double fromPlan = 0;
    std::size_t planSample = 0;
};
// False when the sizes differ, the track has no two distinct valid
// positions, or the planned line's ends coincide.
bool YawDistanceOf(std::span<const double> x, std::span<const double> y, bool geographic, const PlannedLine* plan,
                   YawDistance& result, QString* error = nullptr);

// What the acquisition system recorded on a line: samples, null values,
// gaps (runs of nulls between valid values, and time steps longer than
// `maxStep` seconds between neighbouring valid samples when maxStep > 0) and
// the track length.
struct AcquisitionStatistics {
    std::size_t samples = 0;
    std::size_t nulls = 0;
    std::size_t nullGaps = 0;  // runs of nulls, wherever they lie
    std::size_t timeGaps = 0;
    double length = 0;         // metres; 0 without positions
};
// `times`, `x` and `y` may be empty (no time gaps, no length). False when a
// given column's size differs from `values`.
bool AcquisitionStatisticsOf(std::span<const double> values, std::span<const double> times,
                             std::span<const double> x, std::span<const double> y, bool geographic, double maxStep,
                             AcquisitionStatistics& result, QString* error = nullptr);

// The area (m^2) inside a polygon given by its vertices (closed or not),
// geodesic on WGS84 when geographic; 0 for fewer than three vertices.
double PolygonArea(std::span<const double> x, std::span<const double> y, bool geographic);

// The bounding box of a survey's positions, gathered line by line.
class SurveyBounds {
public:
    void Add(std::span<const double> x, std::span<const double> y);
    bool Empty() const { return m_count == 0; }
    double MinX() const { return m_minX; }
    double MaxX() const { return m_maxX; }
    double MinY() const { return m_minY; }
    double MaxY() const { return m_maxY; }
    // The box's area (m^2), geodesic when geographic; 0 when empty.
    double Area(bool geographic) const;

private:
    std::size_t m_count = 0;
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
};

// Line density: kilometres of line per square kilometre. The null value when
// the area is not positive.
double LineDensity(double lengthMetres, double areaSquareMetres);

} // namespace zr::proc
