/*
 * Measures survey tracks and the columns recorded along them: time spans, altitude, track length,
 * offsets from a straight line, gaps, enclosed area and line density. The geographic flag picks
 * between plane geometry and geodesics on one shared WGS84 ellipsoid, and the small helpers at the
 * top hide that choice from the track functions. Functions that return bool build their answer in
 * locals and store it last, so a false return leaves the result as it was. TimeSpan and
 * SurveyBounds are the two that gather state over several calls, one line after another.
 */
#include "libs/processing/qc/SurveyStatistics.h"

#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/qc/QcStatistics.h"

#include <geodesic.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace zr::proc {

namespace {

// The ellipsoid is set up on the first call and then shared; initialisation of a function-local
// static is thread-safe. The radius is in metres, so geodesic lengths come out in metres too.
const geod_geodesic& SurveyWgs84()
{
    static const geod_geodesic g = [] {
        geod_geodesic geod{};
        geod_init(&geod, 6378137.0, 1.0 / 298.257223563);
        return geod;
    }();
    return g;
}

// A latitude beyond 90 degrees is refused because the geodesic routines answer it with NaN, which
// would spoil a running total. Longitude has no bound here since those routines reduce it
// themselves.
bool SurveyPositionValid(double x, double y, bool geographic)
{
    if (IsNullValue(x) || IsNullValue(y))
        return false;
    return !geographic || std::fabs(y) <= 90.0;
}

double SurveyDistance(double x1, double y1, double x2, double y2, bool geographic)
{
    if (!geographic)
        return std::hypot(x2 - x1, y2 - y1);
    double s = 0;
    // The library takes latitude before longitude, so y goes ahead of x in every call.
    geod_inverse(&SurveyWgs84(), y1, x1, y2, x2, &s, nullptr, nullptr);
    return s;
}

void SurveySetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool SurveySameSize(std::size_t a, std::size_t b, QString* error)
{
    if (a == b)
        return true;
    SurveySetError(error, QStringLiteral("The columns have different lengths (%1 and %2 samples).").arg(a).arg(b));
    return false;
}

// Distances of points from the infinite line through two points: in the
// plane, or on the ellipsoid as the across-track part of the geodesic from
// the line's start (exact for offsets small beside the Earth's radius, as
// survey lines' are).
class SurveyAcrossTrack {
public:
    // The line's direction is kept as dx and dy in the plane, or as the azimuth in degrees at its
    // start on the ellipsoid.
    SurveyAcrossTrack(double x1, double y1, double x2, double y2, bool geographic)
        : m_x1(x1), m_y1(y1), m_geographic(geographic)
    {
        if (geographic) {
            double s = 0;
            geod_inverse(&SurveyWgs84(), y1, x1, y2, x2, &s, &m_azimuth, nullptr);
            m_length = s;
        } else {
            m_dx = x2 - x1;
            m_dy = y2 - y1;
            m_length = std::hypot(m_dx, m_dy);
        }
    }
    // Must hold before Distance is used: the plane formula divides by the length, and a line of no
    // length has no direction. A NaN length fails the comparison as well.
    bool Defined() const { return m_length > 0; }
    double Distance(double x, double y) const
    {
        // The cross product divided by the length. For a line from (0, 0) to (10, 0) and the point
        // (3, 4) it is |3*0 - 4*10| / 10 = 4.
        if (!m_geographic)
            return std::fabs((x - m_x1) * m_dy - (y - m_y1) * m_dx) / m_length;
        double s = 0, azimuth = 0;
        geod_inverse(&SurveyWgs84(), m_y1, m_x1, y, x, &s, &azimuth, nullptr);
        // The distance from the start times the sine of the angle off the line. The absolute value
        // drops the side, and a difference that wraps by 360 degrees has the same sine.
        return std::fabs(s * std::sin((azimuth - m_azimuth) * std::numbers::pi / 180.0));
    }

private:
    double m_x1, m_y1;
    bool m_geographic;
    double m_dx = 0, m_dy = 0, m_azimuth = 0, m_length = 0;
};

} // namespace

TimeSpan TimeSpanOf(std::span<const double> times)
{
    TimeSpan span;
    for (const double t : times) {
        if (IsNullValue(t))
            continue;
        // The first valid time seeds both ends, so the default 0 never acts as a minimum. Times
        // need not be sorted: 100, 90, 120 give 90 to 120.
        if (span.samples == 0) {
            span.start = span.end = t;
        } else {
            span.start = std::min(span.start, t);
            span.end = std::max(span.end, t);
        }
        ++span.samples;
    }
    return span;
}

void TimeSpan::Merge(const TimeSpan& other)
{
    // An empty span still holds start 0 and must stay out of the minimum, or merging it into 100
    // to 200 would pull the start to 0.
    if (other.samples == 0)
        return;
    if (samples == 0) {
        *this = other;
        return;
    }
    start = std::min(start, other.start);
    end = std::max(end, other.end);
    samples += other.samples;
}

AltitudeStatistics AltitudeStatisticsOf(std::span<const double> altitude, double low, double high)
{
    AltitudeStatistics result;
    StatisticsAccumulator acc;
    const bool checkLow = std::isfinite(low), checkHigh = std::isfinite(high);
    for (const double a : altitude) {
        if (IsNullValue(a))
            continue;
        acc.Add(a);
        // The comparisons are strict, so an altitude equal to a bound counts as inside.
        if ((checkLow && a < low) || (checkHigh && a > high))
            ++result.outside;
    }
    const ColumnStatistics stats = acc.Result();
    result.count = stats.count;
    // Without samples the accumulator reports null values; skipping the copy keeps the zeros of
    // the default result.
    if (stats.count) {
        result.mean = stats.mean;
        result.min = stats.min;
        result.max = stats.max;
        result.stdDev = stats.stdDev;
    }
    return result;
}

bool TrackLength(std::span<const double> x, std::span<const double> y, bool geographic, double& length)
{
    if (x.size() != y.size())
        return false;
    double total = 0;
    bool have = false;
    double px = 0, py = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SurveyPositionValid(x[i], y[i], geographic))
            continue;
        // The step runs from the last valid position, so nulls are bridged by a straight piece:
        // (0, 0), null, (3, 4) gives 5.
        if (have)
            total += SurveyDistance(px, py, x[i], y[i], geographic);
        px = x[i];
        py = y[i];
        have = true;
    }
    length = total;
    return true;
}

bool YawDistanceOf(std::span<const double> x, std::span<const double> y, bool geographic, const PlannedLine* plan,
                   YawDistance& result, QString* error)
{
    if (!SurveySameSize(x.size(), y.size(), error))
        return false;
    // The column size stands for "none found yet" in first, as no sample can have that index.
    std::size_t first = x.size(), last = x.size(), positions = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SurveyPositionValid(x[i], y[i], geographic))
            continue;
        if (first == x.size())
            first = i;
        last = i;
        ++positions;
    }
    if (positions < 2) {
        SurveySetError(error, QStringLiteral("The line has fewer than two positions."));
        return false;
    }
    const SurveyAcrossTrack chord(x[first], y[first], x[last], y[last], geographic);
    if (!chord.Defined()) {
        SurveySetError(error, QStringLiteral("The line ends where it starts: it has no direction."));
        return false;
    }
    if (plan && !SurveyAcrossTrack(plan->x1, plan->y1, plan->x2, plan->y2, geographic).Defined()) {
        SurveySetError(error, QStringLiteral("The planned line's ends coincide."));
        return false;
    }
    YawDistance r;
    r.positions = positions;
    r.chordSample = first;
    r.hasPlan = plan != nullptr;
    // Without a plan the chord only fills the variable; the loop asks it for no distance.
    const SurveyAcrossTrack planned = plan ? SurveyAcrossTrack(plan->x1, plan->y1, plan->x2, plan->y2, geographic)
                                           : chord;
    r.planSample = first;
    for (std::size_t i = first; i <= last; ++i) {
        if (!SurveyPositionValid(x[i], y[i], geographic))
            continue;
        const double d = chord.Distance(x[i], y[i]);
        // Strictly greater, so among equal distances the earliest sample is reported.
        if (d > r.fromChord) {
            r.fromChord = d;
            r.chordSample = i;
        }
        if (plan) {
            const double p = planned.Distance(x[i], y[i]);
            if (p > r.fromPlan || i == first) {
                r.fromPlan = p;
                r.planSample = i;
            }
        }
    }
    result = r;
    return true;
}

bool AcquisitionStatisticsOf(std::span<const double> values, std::span<const double> times,
                             std::span<const double> x, std::span<const double> y, bool geographic, double maxStep,
                             AcquisitionStatistics& result, QString* error)
{
    // Times and positions are optional, but x and y are compared with each other even when x is
    // empty, so y given alone is refused.
    if ((!times.empty() && !SurveySameSize(values.size(), times.size(), error))
        || (!x.empty() && !SurveySameSize(values.size(), x.size(), error))
        || !SurveySameSize(x.size(), y.size(), error))
        return false;
    AcquisitionStatistics r;
    r.samples = values.size();
    bool inGap = false;
    bool haveTime = false;
    double previousTime = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (IsNullValue(values[i])) {
            ++r.nulls;
            // A run is counted at its first null: 5, null, null, 7, null makes three nulls and two
            // gaps.
            if (!inGap)
                ++r.nullGaps;
            inGap = true;
            continue;
        }
        inGap = false;
        if (times.empty() || IsNullValue(times[i]))
            continue;
        // The previous time survives a run of nulls, so a long run can count both as a null gap
        // and as a time gap. Times running backwards count as none.
        if (haveTime && maxStep > 0 && times[i] - previousTime > maxStep)
            ++r.timeGaps;
        previousTime = times[i];
        haveTime = true;
    }
    // The sizes were compared above, so this call cannot fail and its result is not checked.
    if (!x.empty())
        TrackLength(x, y, geographic, r.length);
    result = r;
    return true;
}

double PolygonArea(std::span<const double> x, std::span<const double> y, bool geographic)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t count = 0;
    if (geographic) {
        geod_polygon polygon{};
        geod_polygon_init(&polygon, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!SurveyPositionValid(x[i], y[i], true))
                continue;
            geod_polygon_addpoint(&SurveyWgs84(), &polygon, y[i], x[i]);
            ++count;
        }
        if (count < 3)
            return 0.0;
        double area = 0;
        // The arguments ask for a signed area, so a clockwise ring gives a negative one instead of
        // the rest of the Earth; the absolute value then makes the vertex order's direction
        // irrelevant.
        geod_polygon_compute(&SurveyWgs84(), &polygon, 0, 1, &area, nullptr);
        return std::fabs(area);
    }
    // The shoelace formula about the first vertex (a closing vertex repeating
    // the first adds nothing).
    double x0 = 0, y0 = 0, px = 0, py = 0, twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!SurveyPositionValid(x[i], y[i], false))
            continue;
        if (count == 0) {
            x0 = x[i];
            y0 = y[i];
        } else {
            // Working from the first vertex keeps large projected coordinates from costing
            // precision, and makes the closing edge's term zero. A 10 by 10 square adds 0, 100 and
            // 100, half of which is 100.
            twice += (px - x0) * (y[i] - y0) - (x[i] - x0) * (py - y0);
        }
        px = x[i];
        py = y[i];
        ++count;
    }
    return count < 3 ? 0.0 : 0.5 * std::fabs(twice);
}

void SurveyBounds::Add(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (IsNullValue(x[i]) || IsNullValue(y[i]))
            continue;
        // The first valid position seeds all four limits, so the initial zeros do not stretch the
        // box.
        if (m_count == 0) {
            m_minX = m_maxX = x[i];
            m_minY = m_maxY = y[i];
        } else {
            m_minX = std::min(m_minX, x[i]);
            m_maxX = std::max(m_maxX, x[i]);
            m_minY = std::min(m_minY, y[i]);
            m_maxY = std::max(m_maxY, y[i]);
        }
        ++m_count;
    }
}

double SurveyBounds::Area(bool geographic) const
{
    if (m_count == 0)
        return 0.0;
    // The corners run round the box in order; crossing them over would cancel area. A single
    // position gives four equal corners and area 0.
    const double xs[4] = {m_minX, m_maxX, m_maxX, m_minX};
    const double ys[4] = {m_minY, m_minY, m_maxY, m_maxY};
    return PolygonArea(xs, ys, geographic);
}

double LineDensity(double lengthMetres, double areaSquareMetres)
{
    // Written as a negated comparison so that a NaN area is refused along with zero and negative
    // ones.
    if (!(areaSquareMetres > 0) || !std::isfinite(areaSquareMetres) || IsNullValue(lengthMetres))
        return kNullValue;
    // Metres become kilometres and square metres square kilometres: 50,000 m over 25,000,000 m^2
    // is 50 / 25 = 2.
    return (lengthMetres / 1000.0) / (areaSquareMetres / 1.0e6);
}

} // namespace zr::proc
