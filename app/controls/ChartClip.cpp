/*
 * Trims a segment to a rectangle by narrowing a parameter range t0..t1 along it against the four
 * edges in turn, writing an end back only where the range was cut.
 */
#include "app/controls/ChartClip.h"

bool ClipSegmentToRect(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                       double ymax, bool& startMoved, bool& endMoved)
{
    startMoved = false;
    endMoved = false;
    if (x1 >= xmin && x1 <= xmax && y1 >= ymin && y1 <= ymax && x2 >= xmin && x2 <= xmax && y2 >= ymin
        && y2 <= ymax)
        return true;
    const long double lx1 = x1, ly1 = y1;
    const long double dx = static_cast<long double>(x2) - lx1;
    const long double dy = static_cast<long double>(y2) - ly1;
    long double t0 = 0.0L, t1 = 1.0L;
    // In the order xmin, xmax, ymin, ymax: x from 0 to 10 cut to 2..6 gives t0 = 0.2 and t1 = 0.6,
    // so the ends become 2 and 6.
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {lx1 - xmin, xmax - lx1, ly1 - ymin, ymax - ly1};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge: there is no crossing, so the sign of q alone decides.
        if (p[k] == 0.0L) {
            if (q[k] < 0.0L)
                return false;
            continue;
        }
        const long double r = q[k] / p[k];
        if (p[k] < 0.0L) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
    }
    if (!(t0 <= t1))
        return false;
    if (t0 > 0.0L) {
        x1 = static_cast<double>(lx1 + t0 * dx);
        y1 = static_cast<double>(ly1 + t0 * dy);
        startMoved = true;
    }
    if (t1 < 1.0L) {
        x2 = static_cast<double>(lx1 + t1 * dx);
        y2 = static_cast<double>(ly1 + t1 * dy);
        endMoved = true;
    }
    return true;
}
