/*
 * Both functions walk a line's coordinates once and build a ZrSplitPlan as they go: a piece is
 * begun first, then points are added in order, and a cut begins the next piece at the point that
 * caused it. DistancePieces compares each located point with the located point before it, while
 * AzimuthDistancePieces compares it with the reference kept since the last cut. Points without
 * coordinates never cut, but they still enter the plan.
 */
#include "database/tools/lines/split/ZrSplitPieces.h"

#include <cmath>

namespace zrsplit {

ZrSplitPlan DistancePieces(std::span<const double> x, std::span<const double> y, double limit, ZrDistanceRule rule)
{
    ZrSplitPlan plan;
    plan.BeginPiece();
    const size_t g = std::min(x.size(), y.size());
    size_t k0 = 0;
    while (k0 < g && !IsLocated(x[k0], y[k0]))
        ++k0;
    if (k0 >= g) {
        plan.AddRun(0, static_cast<int>(g));
        return plan;
    }
    // The points before the first located one ride with it.
    plan.AddRun(0, static_cast<int>(k0) + 1);
    double xr = x[k0];
    double yr = y[k0];
    double sum = 0.0;
    for (size_t j = k0 + 1; j < g; ++j) {
        const int point = static_cast<int>(j);
        if (!IsLocated(x[j], y[j])) {
            plan.AddPoint(point);
            continue;
        }
        const double d = std::sqrt((x[j] - xr) * (x[j] - xr) + (y[j] - yr) * (y[j] - yr));
        xr = x[j];
        yr = y[j];
        bool stays;
        if (rule == ZrDistanceRule::PathLength) {
            // With a limit of 10 and steps of 4 the sums run 4, 8, 12, so the third step cuts.
            sum += d;
            stays = sum <= limit;
        } else {
            // A spacing equal to the limit cuts here, whereas a path length equal to the limit
            // stays.
            stays = d < limit;
        }
        if (!stays) {
            plan.BeginPiece();
            // The step that crossed the limit counts for neither piece, so the next sum starts
            // from the cut point.
            sum = 0.0;
        }
        plan.AddPoint(point);
    }
    return plan;
}

ZrSplitPlan AzimuthDistancePieces(std::span<const double> x, std::span<const double> y, int direction,
                                  double distance)
{
    ZrSplitPlan plan;
    plan.BeginPiece();
    const size_t g = std::min(x.size(), y.size());
    size_t xs = 0;
    while (xs < g && x[xs] == ZR_NULL_VALUE)
        ++xs;
    size_t ys = 0;
    while (ys < g && y[ys] == ZR_NULL_VALUE)
        ++ys;
    // The first X and the first Y are searched separately, so the starting reference may combine
    // two different points.
    size_t pieceStart = 0;
    if (xs < g && ys < g) {
        double xr = x[xs];
        double yr = y[ys];
        for (size_t k = xs; k < g; ++k) {
            if (!IsLocated(x[k], y[k]))
                continue;
            bool cut = false;
            switch (direction) {
            case kBreakX:
                if (std::fabs(x[k] - xr) > distance) {
                    cut = true;
                    xr = x[k];
                }
                break;
            case kBreakY:
                if (std::fabs(y[k] - yr) > distance) {
                    cut = true;
                    yr = y[k];
                }
                break;
            case kBreakEither:
                if (std::fabs(y[k] - yr) > distance || std::fabs(x[k] - xr) > distance) {
                    cut = true;
                    // Both references move even when one coordinate caused the cut: with distance
                    // 10 and reference (0, 0), the point (11, 8) cuts, and Y is then measured from
                    // 8.
                    xr = x[k];
                    yr = y[k];
                }
                break;
            default:
                break;
            }
            // The guard keeps a cut at the piece's own first point from adding an empty run.
            if (cut && k > pieceStart) {
                plan.AddRun(static_cast<int>(pieceStart), static_cast<int>(k - pieceStart));
                plan.BeginPiece();
                pieceStart = k;
            }
        }
    }
    // Closes the last piece, which is the whole line when nothing was cut.
    plan.AddRun(static_cast<int>(pieceStart), static_cast<int>(g - pieceStart));
    return plan;
}

} // namespace zrsplit
