#pragma once
// Where the reference-column, distance, point-spacing and azimuth-distance
// tools cut a line: pure functions over values read in bulk, giving the plan
// (ZrLineSplit.h) that the bulk writer turns into new lines. Every plan here
// covers the points 0 .. points-1 of the line each exactly once, in order.
#include <QString>

#include <algorithm>
#include <span>
#include <vector>

#include "database/tools/lines/split/ZrLineSplit.h"

namespace zrsplit {

enum class ZrDistanceRule {
    PathLength,   // "Split by Distance": the path from a piece's first located point stays within the limit
    PointSpacing, // "Split by Point Spacing": consecutive located points lie less than the limit apart
};

// Pieces of a line with coordinates `x`, `y` (as long as the line; the null
// value marks a missing coordinate). Points without coordinates ride in the
// piece they lie in (those before the first located point in the first). A
// line without located points is one piece (an empty line: one empty piece).
ZrSplitPlan DistancePieces(std::span<const double> x, std::span<const double> y, double limit, ZrDistanceRule rule);

// "Line Azimuth" of the azimuth-distance tool.
enum ZrBreakDirection : int { kBreakX = 0, kBreakY = 1, kBreakEither = 2 };

// Pieces cut where X (kBreakX), Y (kBreakY) or either coordinate moved more
// than `distance` from its value at the last cut. Points missing X or Y
// never cut. A line without any X or without any Y is one piece.
ZrSplitPlan AzimuthDistancePieces(std::span<const double> x, std::span<const double> y, int direction,
                                  double distance);

// Pieces of a reference column over a line of `points` points: sample o of
// the column governs the block of points from s = offset + o * increment,
// `increment` points long (the last sample's block reaches the end of the
// line); `blockText(s)` is the block's text. Consecutive blocks of the same
// text (exact comparison) form one piece; a return to an earlier text starts
// a new one. Blocks are clipped to the line; points before the first block
// ride in the first piece, so no point is left out. `pieceTexts` receives
// each piece's text. No samples (or no points): no piece.
template <typename TextAt>
ZrSplitPlan ReferencePieces(int points, int offset, int increment, int samples, TextAt blockText,
                            std::vector<QString>& pieceTexts)
{
    ZrSplitPlan plan;
    pieceTexts.clear();
    if (points <= 0 || samples <= 0)
        return plan;
    const long long inc = increment > 0 ? increment : 1;
    const long long line = points;
    long long covered = 0; // points [0, covered) are in the plan
    for (long long o = 0; o < samples; ++o) {
        const long long s = offset + o * inc;
        if (s >= line)
            break;
        const long long end = o + 1 < samples ? std::min(s + inc, line) : line;
        if (end <= covered)
            continue;
        // The first block that reaches into the line also takes the points
        // before it.
        const long long from = covered == 0 ? 0 : std::max(s, covered);
        const QString text = blockText(static_cast<int>(s));
        if (pieceTexts.empty() || text != pieceTexts.back()) {
            plan.BeginPiece();
            pieceTexts.push_back(text);
        }
        plan.AddRun(static_cast<int>(from), static_cast<int>(end - from));
        covered = end;
    }
    return plan;
}

} // namespace zrsplit
