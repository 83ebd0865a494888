/*
 * Tests a segment against a rectangle, first by its ends, then by clipping the segment's parameter
 * range side by side until it is empty or all four sides are passed.
 */
#include "libs/linedb/CGeometryTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

int CGeometryTools::LineIntersectRect(double x1, double y1, double x2, double y2,
                                      double minX, double minY, double maxX, double maxY)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)
        || !std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return 0;
    if (minX > maxX)
        std::swap(minX, maxX);
    if (minY > maxY)
        std::swap(minY, maxY);
    auto inside = [&](double x, double y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
    if (inside(x1, y1) || inside(x2, y2))
        return 1;
    // Clip the segment's parameter range [0, 1] against the four slabs.
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - minX, maxX - x1, y1 - minY, maxY - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return 0; // parallel to this slab and outside it
            continue;
        }
        // Negative p means entering across this side, so r raises the start; otherwise r lowers
        // the end. From (-1, 0.5) to (3, 0.5) against x 0 to 2, y 0 to 1, t0 becomes 0.25 and t1
        // 0.75.
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // Equal values are a single point of contact, such as a corner, and still count.
        if (t0 > t1)
            return 0;
    }
    return 1;
}
