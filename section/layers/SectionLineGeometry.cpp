#include "section/layers/SectionLineGeometry.h"

#include "libs/linedb/ProcessTools.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zr::section {

void ProjectPointsOnLineAxis(std::vector<StationPoint>& stations, StationPoint& centre, double& angle,
                             int& startIndex)
{
    centre = StationPoint{};
    angle = 0.0;
    startIndex = 0;
    const std::size_t count = stations.size();
    if (count < 2)
        return;

    std::vector<double> xs(count);
    std::vector<double> ys(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = stations[i].x;
        ys[i] = stations[i].y;
    }
    double azimuth = ProcessTools::GetLineAveAngle(xs, ys);
    // A line and the same line surveyed the other way share one axis, which
    // points east (or north for a north-south line).
    if (azimuth >= 180.0)
        azimuth -= 180.0;
    const double theta = std::numbers::pi / 2.0 - (azimuth / 180.0) * std::numbers::pi;
    angle = theta;

    // Each term is divided before it is added, so a long line of large
    // coordinates cannot overflow the sum.
    const double n = static_cast<double>(count);
    double cx = 0.0;
    double cy = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        cx += xs[i] / n;
        cy += ys[i] / n;
    }

    const double s = std::sin(theta);
    const double c = std::cos(theta);
    double smallest = 3.4e38;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = (ys[i] - cy) * s + (xs[i] - cx) * c;
        stations[i].distance = d;
        // Strictly smaller: the first of equal smallest distances wins, and
        // a distance that is not a number is never taken.
        if (d < smallest) {
            smallest = d;
            startIndex = static_cast<int>(i);
        }
    }
    centre.x = cx;
    centre.y = cy;
    centre.distance = 0.0;
}

int ProjectLineGeometry(SectionLineGeometry& geometry)
{
    StationPoint centre;
    double angle = 0.0;
    int startIndex = 0;
    ProjectPointsOnLineAxis(geometry.Stations, centre, angle, startIndex);
    geometry.CentreX = centre.x;
    geometry.CentreY = centre.y;
    geometry.AxisAngle = angle;
    return startIndex;
}

void InterpolateXYAtStation(const std::vector<StationPoint>& stations, double d, double& x, double& y)
{
    x = d;
    y = 0.0;
    const std::size_t count = stations.size();
    if (count < 2)
        return;

    std::size_t segment = count; // none yet
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double a = stations[i].distance;
        const double b = stations[i + 1].distance;
        if ((a <= d && d <= b) || (b <= d && d <= a)) {
            segment = i;
            break;
        }
    }
    if (segment == count) {
        // Beyond both ends: extrapolate from the end segment d lies beyond.
        const double first = stations.front().distance;
        const double last = stations.back().distance;
        if (last > first)
            segment = d <= first ? 0 : count - 2;
        else
            segment = d <= last ? count - 2 : 0;
    }

    InterpolateXYOnSegment(stations, segment, d, x, y);
}

void InterpolateXYOnSegment(const std::vector<StationPoint>& stations, std::size_t segment, double d, double& x,
                            double& y)
{
    const StationPoint& p = stations[segment];
    const StationPoint& q = stations[segment + 1];
    const double span = q.distance - p.distance;
    if (span == 0.0) {
        // Two stations on one place of the axis: no direction to follow.
        x = p.x;
        y = p.y;
        return;
    }
    const double along = d - p.distance;
    x = (q.x - p.x) * along / span + p.x;
    y = (q.y - p.y) * along / span + p.y;
}

} // namespace zr::section
