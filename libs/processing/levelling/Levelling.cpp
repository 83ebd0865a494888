/*
 * Computes corrections that bring survey tracks into agreement where they cross, applies them, and
 * measures how well the levels fit. Both levelling solvers map track ids to row numbers, reduce
 * the crossovers to usable pairs of rows, and build one TrackCorrection per track in a local
 * vector that reaches the caller only on success. CrossoverRms can then judge those corrections
 * against the same crossovers, and ApplyCorrection adds one to a track's samples, passing nulls
 * through. Point levelling and repeat-line accuracy stand apart and work straight on sample
 * columns. No state is kept between calls.
 */
#include "libs/processing/levelling/Levelling.h"

#include "libs/processing/filters/ProfileFilters.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace zr::proc {

namespace {

bool LvFail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Median of `v` (reordered); the mean of the middle two for an even count.
double LvMedian(std::vector<double>& v)
{
    // The list must not be empty, since `mid` would then point past the end; the callers skip
    // tracks without pairs.
    const std::size_t n = v.size();
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(v.begin(), mid, v.end());
    const double upper = *mid;
    if (n % 2 == 1)
        return upper;
    // nth_element leaves nothing larger than *mid in front of it, so the lower middle value is the
    // largest of that front part. For 5, 1, 3, 2 the upper middle is 3, the front holds 1 and 2,
    // and the median is 2.5.
    return 0.5 * (*std::max_element(v.begin(), mid) + upper);
}

// Track ids to their rows in `tracks`; false with `error` for a repeated id.
bool LvIndex(std::span<const LevelTrackInfo> tracks, std::unordered_map<int, std::size_t>& index, QString* error)
{
    index.clear();
    index.reserve(tracks.size());
    for (std::size_t k = 0; k < tracks.size(); ++k)
        if (!index.emplace(tracks[k].id, k).second)
            return LvFail(error, QStringLiteral("Two tracks share the id %1.").arg(tracks[k].id));
    return true;
}

bool LvLookup(const std::unordered_map<int, std::size_t>& index, int id, std::size_t& row, QString* error)
{
    const auto it = index.find(id);
    if (it == index.end())
        return LvFail(error, QStringLiteral("A crossover names track %1, which is not in the track list.").arg(id));
    row = it->second;
    return true;
}

std::vector<TrackCorrection> LvRows(std::span<const LevelTrackInfo> tracks)
{
    std::vector<TrackCorrection> rows(tracks.size());
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        rows[k].id = tracks[k].id;
        rows[k].tie = tracks[k].tie;
    }
    return rows;
}

// A crossing has a separate position on each of its two tracks; this is the one on the line.
// Anything but Time reads the distance, so callers handle None themselves.
double LvLineS(const Crossover& x, LevelTrend trend)
{
    return trend == LevelTrend::Time ? x.lineTime : x.lineDistance;
}

double LvTieS(const Crossover& x, LevelTrend trend)
{
    return trend == LevelTrend::Time ? x.tieTime : x.tieDistance;
}

// Root of k's group in a disjoint-set forest, where a root is its own parent. Each step points k
// at its grandparent, which shortens the path for later lookups without changing the root that is
// reached.
std::size_t LvFind(std::vector<std::size_t>& parent, std::size_t k)
{
    while (parent[k] != k) {
        parent[k] = parent[parent[k]];
        k = parent[k];
    }
    return k;
}

} // namespace

bool MedianLevelling(std::span<const LevelTrackInfo> tracks, std::span<const Crossover> crossovers, int iterations,
                     std::vector<TrackCorrection>& out, QString* error)
{
    if (iterations < 1)
        return LvFail(error, QStringLiteral("Median levelling needs at least one iteration."));
    std::unordered_map<int, std::size_t> index;
    if (!LvIndex(tracks, index, error))
        return false;
    // The usable crossings: a line against a tie, with a difference.
    struct Pair {
        std::size_t line, tie;
        double difference;
    };
    std::vector<Pair> pairs;
    pairs.reserve(crossovers.size());
    for (const Crossover& x : crossovers) {
        std::size_t l = 0, t = 0;
        if (!LvLookup(index, x.line, l, error) || !LvLookup(index, x.tie, t, error))
            return false;
        // Crossings of two lines or two ties, and those with line and tie swapped, do not fit the
        // line-minus-tie scheme below. The lookups come first, so an unknown id fails the call
        // even when the difference is null.
        if (tracks[l].tie || !tracks[t].tie || IsNullValue(x.difference))
            continue;
        pairs.push_back({l, t, x.difference});
    }
    if (pairs.empty())
        return LvFail(error, QStringLiteral("No tie crosses a line: there is nothing to level by."));
    std::vector<TrackCorrection> rows = LvRows(tracks);
    std::vector<std::vector<std::size_t>> byTrack(tracks.size());
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        byTrack[pairs[p].line].push_back(p);
        byTrack[pairs[p].tie].push_back(p);
    }
    for (std::size_t k = 0; k < tracks.size(); ++k)
        rows[k].crossings = static_cast<int>(byTrack[k].size());
    std::vector<double> work;
    // The corrected difference of pair p: difference + c_line - c_tie.
    const auto corrected = [&](std::size_t p) {
        return pairs[p].difference + rows[pairs[p].line].constant - rows[pairs[p].tie].constant;
    };
    // The differences already include the line's present constant, so subtracting their median
    // brings the median of the corrected differences to zero. With untouched ties and differences
    // 3, 5 and 100 the constant becomes -5, leaving -2, 0 and 95. The order of the lines does not
    // matter, because a line's pairs lead to ties only.
    const auto levelLines = [&] {
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            if (tracks[k].tie || byTrack[k].empty())
                continue;
            work.clear();
            for (std::size_t p : byTrack[k])
                work.push_back(corrected(p));
            rows[k].constant -= LvMedian(work);
            rows[k].adjusted = true;
        }
    };
    levelLines();
    for (int pass = 1; pass < iterations; ++pass) {
        // A tie enters corrected() with a minus sign, so its constant rises by the median where a
        // line's falls. The moves are collected before they are applied because their mean must be
        // known first.
        std::vector<double> moves(tracks.size(), 0.0);
        double sum = 0;
        int count = 0;
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            if (!tracks[k].tie || byTrack[k].empty())
                continue;
            work.clear();
            for (std::size_t p : byTrack[k])
                work.push_back(corrected(p));
            moves[k] = LvMedian(work);
            sum += moves[k];
            ++count;
        }
        // Taking out the mean keeps the ties' constants summing to zero, up to rounding, however
        // many passes run. Moves of 2 and 4 have mean 3 and are applied as -1 and +1.
        const double mean = count > 0 ? sum / count : 0.0;
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            if (!tracks[k].tie || byTrack[k].empty())
                continue;
            rows[k].constant += moves[k] - mean;
            rows[k].adjusted = true;
        }
        // Moving the ties upsets the line medians, so each pass ends by fitting the lines again.
        levelLines();
    }
    out = std::move(rows);
    return true;
}

// Reduces the crossovers, checks that they link every crossed track to the datum, solves the
// normal equations, and turns the solution back into constants and slopes. Unlike MedianLevelling
// it takes crossings between any two different tracks, whatever their tie flags. On failure or
// cancellation `out` is left as it was.
bool SystemLevelling(std::span<const LevelTrackInfo> tracks, std::span<const Crossover> crossovers,
                     const SystemLevellingOptions& options, std::vector<TrackCorrection>& out, QString* error,
                     const ProcessingFeedback* feedback)
{
    std::unordered_map<int, std::size_t> index;
    if (!LvIndex(tracks, index, error))
        return false;
    if (!options.weights.empty() && options.weights.size() != crossovers.size())
        return LvFail(error, QStringLiteral("There are %1 weights for %2 crossovers.")
                                 .arg(options.weights.size())
                                 .arg(crossovers.size()));
    const auto datumIt = index.find(options.datumId);
    if (datumIt == index.end())
        return LvFail(error, QStringLiteral("The datum line %1 is not in the track list.").arg(options.datumId));
    const std::size_t datum = datumIt->second;
    const LevelTrend trend = options.trend;

    struct Row {
        std::size_t a, b;
        double sa, sb, w, d;
    };
    std::vector<Row> rowsIn;
    rowsIn.reserve(crossovers.size());
    for (std::size_t k = 0; k < crossovers.size(); ++k) {
        const Crossover& x = crossovers[k];
        std::size_t a = 0, b = 0;
        if (!LvLookup(index, x.line, a, error) || !LvLookup(index, x.tie, b, error))
            return false;
        // Weights are matched by position in `crossovers`, and are checked even for a crossing
        // that is then skipped. The negated test also rejects NaN, for which w > 0 is false.
        const double w = options.weights.empty() ? 1.0 : options.weights[k];
        if (!(w > 0) || !std::isfinite(w))
            return LvFail(error, QStringLiteral("Crossover %1 has a weight that is not positive.").arg(k + 1));
        if (IsNullValue(x.difference) || a == b)
            continue;
        const double sa = trend == LevelTrend::None ? 0.0 : LvLineS(x, trend);
        const double sb = trend == LevelTrend::None ? 0.0 : LvTieS(x, trend);
        if (IsNullValue(sa) || IsNullValue(sb))
            return LvFail(error, trend == LevelTrend::Time
                                     ? QStringLiteral("Crossover %1 has no time for a trend in time.").arg(k + 1)
                                     : QStringLiteral("Crossover %1 has no distance for a trend.").arg(k + 1));
        rowsIn.push_back({a, b, sa, sb, w, x.difference});
    }

    if (rowsIn.empty())
        return LvFail(error, QStringLiteral("No tie crosses a line: there is nothing to level by."));
    std::vector<TrackCorrection> result = LvRows(tracks);
    const std::size_t n = tracks.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (const Row& r : rowsIn) {
        ++result[r.a].crossings;
        ++result[r.b].crossings;
        // Joins the groups of the two crossed tracks; once all crossings are in, tracks that share
        // a root are linked by some chain of crossings.
        parent[LvFind(parent, r.a)] = LvFind(parent, r.b);
    }
    if (result[datum].crossings == 0)
        return LvFail(error, QStringLiteral("The datum line %1 has no crossings.").arg(options.datumId));
    const std::size_t datumRoot = LvFind(parent, datum);
    std::size_t unlinked = 0;
    int firstUnlinked = 0;
    // Short-circuiting lets the counter rise only for an unlinked track, and its old value of zero
    // picks out the first one for the message.
    for (std::size_t k = 0; k < n; ++k)
        if (result[k].crossings > 0 && LvFind(parent, k) != datumRoot && unlinked++ == 0)
            firstUnlinked = tracks[k].id;
    if (unlinked > 0)
        return LvFail(error, QStringLiteral("%1 crossed track(s), track %2 the first, are not linked to the datum "
                                            "line %3 through crossings.")
                                 .arg(unlinked)
                                 .arg(firstUnlinked)
                                 .arg(options.datumId));

    // Unknowns: a constant per crossed track but the datum; with a trend
    // also a slope where the track's crossings lie at two or more places.
    // Slopes are solved on s' = (s - centre) / scale for a well-conditioned system.
    std::vector<double> lo(n, 0.0), hi(n, 0.0), centre(n, 0.0), scale(n, 1.0);
    std::vector<bool> seen(n, false);
    if (trend != LevelTrend::None)
        for (const Row& r : rowsIn)
            for (const auto& [k, s] : {std::pair{r.a, r.sa}, std::pair{r.b, r.sb}}) {
                // The first crossing sets both bounds. Comparing with the initial zeros would drag
                // 0 into the range of a track whose positions run from 1000 to 3000.
                lo[k] = seen[k] ? std::min(lo[k], s) : s;
                hi[k] = seen[k] ? std::max(hi[k], s) : s;
                seen[k] = true;
            }
    // -1 marks a track without that unknown. The datum keeps -1 in both lists, so it adds no terms
    // to the equations and its correction stays zero.
    std::vector<int> constantCol(n, -1), slopeCol(n, -1);
    int cols = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k == datum || result[k].crossings == 0)
            continue;
        constantCol[k] = cols++;
        // hi > lo also keeps `scale` from being zero. Positions from 1000 to 3000 give centre 2000
        // and scale 1000, so s' runs from -1 to 1.
        if (trend != LevelTrend::None && hi[k] > lo[k] && (!tracks[k].tie || options.tieTrends)) {
            centre[k] = 0.5 * (lo[k] + hi[k]);
            scale[k] = 0.5 * (hi[k] - lo[k]);
            slopeCol[k] = cols++;
        }
    }
    if (feedback)
        feedback->Progress(0.2);

    using Triplet = Eigen::Triplet<double>;
    std::vector<Triplet> triplets;
    // Room for the lower triangle of each crossing's block: two constants give 2 * 3 / 2 = 3
    // entries, two constants and two slopes 4 * 5 / 2 = 10.
    triplets.reserve(rowsIn.size() * (trend == LevelTrend::None ? 3 : 10));
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(cols);
    for (const Row& r : rowsIn) {
        // The row's coefficients: +1 (and +s') for the line, -1 (and -s') for the tie.
        int c[4];
        double g[4];
        int m = 0;
        const auto add = [&](std::size_t k, double s, double sign) {
            if (constantCol[k] >= 0) {
                c[m] = constantCol[k];
                g[m++] = sign;
            }
            if (slopeCol[k] >= 0) {
                c[m] = slopeCol[k];
                g[m++] = sign * (s - centre[k]) / scale[k];
            }
        };
        add(r.a, r.sa, 1.0);
        add(r.b, r.sb, -1.0);
        // Adds the terms that minimise w * (g.x + d)^2: w * g * g^T to the matrix and -w * g * d
        // to the right side. A line with difference 5 against the datum at weight 1 adds 1 to its
        // diagonal and -5 to its right side; alone, that solves to a constant of -5.
        for (int i = 0; i < m; ++i) {
            rhs[c[i]] -= r.w * g[i] * r.d;
            for (int j = 0; j < m; ++j)
                if (c[j] >= c[i]) // the lower triangle, column-major: row >= column
                    triplets.emplace_back(c[j], c[i], r.w * g[i] * g[j]);
        }
    }
    Eigen::SparseMatrix<double> normal(cols, cols);
    // setFromTriplets sums entries that fall on the same cell, which is how the crossings
    // accumulate.
    normal.setFromTriplets(triplets.begin(), triplets.end());
    triplets.clear();
    triplets.shrink_to_fit();
    // The progress call is where a caller may notice its Cancel, so it
    // comes before each check.
    if (feedback)
        feedback->Progress(0.4);
    if (feedback && feedback->Cancelled())
        return LvFail(error, QStringLiteral("Cancelled."));
    Eigen::VectorXd solution = Eigen::VectorXd::Zero(cols);
    if (cols > 0) {
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower> solver;
        solver.compute(normal);
        bool ok = solver.info() == Eigen::Success;
        if (ok) {
            // The factorisation can report success although rounding alone kept a pivot from being
            // zero. A smallest pivot that is not positive, or is tiny beside the largest, means
            // the crossings leave some combination of unknowns open, so the solution would be
            // arbitrary.
            const Eigen::VectorXd& d = solver.vectorD();
            const double largest = d.cwiseAbs().maxCoeff();
            ok = d.minCoeff() > 1e-12 * largest;
        }
        if (!ok)
            return LvFail(error, trend == LevelTrend::None
                                     ? QStringLiteral("The crossings do not determine the corrections.")
                                     : QStringLiteral("The crossings do not determine the trends; level with "
                                                      "constants instead."));
        solution = solver.solve(rhs);
    }
    if (feedback)
        feedback->Progress(0.9);
    if (feedback && feedback->Cancelled())
        return LvFail(error, QStringLiteral("Cancelled."));
    for (std::size_t k = 0; k < n; ++k) {
        if (constantCol[k] < 0)
            continue;
        double constant = solution[constantCol[k]];
        if (slopeCol[k] >= 0) {
            // Undoes the scaling: c + p * (s - centre) / scale equals (c - slope * centre) + slope
            // * s with slope = p / scale. With c = 7, p = 3, centre 2000 and scale 1000 the slope
            // is 0.003 and the constant 7 - 6 = 1.
            const double slope = solution[slopeCol[k]] / scale[k];
            result[k].slope = slope;
            constant -= slope * centre[k];
        }
        result[k].constant = constant;
        result[k].adjusted = true;
    }
    // Shifting all crossed tracks by one amount leaves each c_line - c_tie as it was, so the fit
    // is unchanged. A datum at 0 and a line at -6 become 3 and -3. The count is above zero because
    // an empty rowsIn has already failed.
    if (options.datum == LevelDatum::ZeroSum) {
        double sum = 0;
        std::size_t count = 0;
        for (const TrackCorrection& c : result)
            if (c.crossings > 0) {
                sum += c.constant;
                ++count;
            }
        const double mean = sum / static_cast<double>(count);
        for (TrackCorrection& c : result)
            if (c.crossings > 0) {
                c.constant -= mean;
                c.adjusted = true;
            }
    }
    out = std::move(result);
    if (feedback)
        feedback->Progress(1.0);
    return true;
}

double CrossoverRms(std::span<const Crossover> crossovers)
{
    return CrossoverRms(crossovers, {}, LevelTrend::None);
}

double CrossoverRms(std::span<const Crossover> crossovers, std::span<const TrackCorrection> corrections,
                    LevelTrend trend)
{
    std::unordered_map<int, const TrackCorrection*> byId;
    for (const TrackCorrection& c : corrections)
        byId.emplace(c.id, &c);
    // A track missing from `corrections` counts as uncorrected. Without a slope the position is
    // not looked at, so it may be null; with a slope a null position makes the correction null,
    // and the loop below leaves the crossing out.
    const auto at = [&](int id, double s) {
        const auto it = byId.find(id);
        if (it == byId.end())
            return 0.0;
        const TrackCorrection& c = *it->second;
        return c.slope == 0 ? c.constant : (IsNullValue(s) ? kNullValue : c.At(s));
    };
    double sum = 0;
    std::size_t count = 0;
    for (const Crossover& x : crossovers) {
        if (IsNullValue(x.difference))
            continue;
        const double sl = trend == LevelTrend::None ? 0.0 : LvLineS(x, trend);
        const double st = trend == LevelTrend::None ? 0.0 : LvTieS(x, trend);
        const double cl = at(x.line, sl), ct = at(x.tie, st);
        if (IsNullValue(cl) || IsNullValue(ct))
            continue;
        const double d = x.difference + cl - ct;
        sum += d * d;
        ++count;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

bool ApplyCorrection(std::span<const double> value, std::span<const double> s, const TrackCorrection& correction,
                     std::span<double> out)
{
    // A given `s` must match in length even when there is no slope to use it.
    const bool needS = correction.slope != 0;
    if (out.size() != value.size() || (needS && s.size() != value.size()) || (!s.empty() && s.size() != value.size()))
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (IsNullValue(value[i]) || (needS && IsNullValue(s[i]))) {
            out[i] = kNullValue;
            continue;
        }
        out[i] = value[i] + (needS ? correction.At(s[i]) : correction.constant);
    }
    return true;
}

// Works in three stages: sort and merge the controls, find the line's misfit at each, then add the
// interpolated misfits to the samples. `out` is first written after the last check, so a failed
// call leaves it alone.
bool PointLevelling(std::span<const double> distance, std::span<const double> value,
                    std::span<const ControlPoint> controls, std::span<double> out, QString* error)
{
    const std::size_t n = value.size();
    if (distance.size() != n || out.size() != n)
        return LvFail(error, QStringLiteral("The distance, value and output columns differ in length."));
    if (controls.empty())
        return LvFail(error, QStringLiteral("Point levelling needs at least one control point."));
    std::vector<ControlPoint> sorted(controls.begin(), controls.end());
    for (const ControlPoint& c : sorted)
        if (IsNullValue(c.distance) || IsNullValue(c.value))
            return LvFail(error, QStringLiteral("A control point has no distance or no value."));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ControlPoint& a, const ControlPoint& b) { return a.distance < b.distance; });
    // Controls at one distance (a control column read while the survey
    // stood still) become one control with their mean value.
    {
        std::size_t w = 0;
        // Compacts in place: w never passes a, so no control is overwritten before it is read.
        // Values 4 and 6 at one distance become 5. Afterwards the distances strictly increase, so
        // correctionAt can divide by their gaps.
        for (std::size_t a = 0; a < sorted.size();) {
            std::size_t b = a + 1;
            double sum = sorted[a].value;
            while (b < sorted.size() && sorted[b].distance == sorted[a].distance)
                sum += sorted[b++].value;
            sorted[w++] = {sorted[a].distance, b - a == 1 ? sorted[a].value : sum / static_cast<double>(b - a)};
            a = b;
        }
        sorted.resize(w);
    }

    // The misfit at each control point: control value minus the line's
    // value there, on the first pair of neighbouring valid samples that
    // brackets it. Each pair looks up its controls by binary search, and
    // `next` skips the controls already placed, so the pass stays near
    // linear in samples plus controls.
    const auto valid = [&](std::size_t i) { return !IsNullValue(distance[i]) && !IsNullValue(value[i]); };
    const std::size_t m = sorted.size();
    std::vector<double> misfit(m, kNullValue);
    // next[k] leads towards the first unplaced control at or after k. The extra entry m is its own
    // successor and ends the search when none are left.
    std::vector<std::size_t> next(m + 1);
    std::iota(next.begin(), next.end(), std::size_t{0});
    const auto unplaced = [&](std::size_t k) {
        std::size_t r = k;
        while (next[r] != r)
            r = next[r];
        while (next[k] != r) {
            const std::size_t up = next[k];
            next[k] = r;
            k = up;
        }
        return r;
    };
    const auto byDistance = [](const ControlPoint& c, double v) { return c.distance < v; };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!valid(i) || !valid(i + 1))
            continue;
        const double d0 = distance[i], d1 = distance[i + 1];
        if (d1 < d0)
            return LvFail(error, QStringLiteral("The distance decreases at sample %1.").arg(i + 2));
        const auto first = std::lower_bound(sorted.begin(), sorted.end(), d0, byDistance);
        for (std::size_t k = unplaced(static_cast<std::size_t>(first - sorted.begin()));
             k < m && sorted[k].distance <= d1; k = unplaced(k + 1)) {
            // Samples at 0 and 10 reading 100 and 110 give 104 at distance 4, so a control of 107
            // there has misfit 3. Two samples at one distance take the first one's value, which
            // avoids a division by zero.
            const double f = d1 > d0 ? (sorted[k].distance - d0) / (d1 - d0) : 0.0;
            misfit[k] = sorted[k].value - (value[i] + f * (value[i + 1] - value[i]));
            next[k] = k + 1;
        }
    }
    for (std::size_t k = 0; k < sorted.size(); ++k)
        if (misfit[k] == kNullValue)
            return LvFail(error, QStringLiteral("The control point at distance %1 does not lie on the line's "
                                                "valid samples.")
                                     .arg(sorted[k].distance));

    const auto correctionAt = [&](double s) {
        if (sorted.size() == 1 || s <= sorted.front().distance)
            return misfit.front();
        if (s >= sorted.back().distance)
            return misfit.back();
        // Here s lies strictly between the first and last control, so k runs from 1 to size - 1
        // and both neighbours exist. Misfits 2 and 4 at distances 0 and 10 give 3 at distance 5.
        const auto it = std::upper_bound(sorted.begin(), sorted.end(), s,
                                         [](double v, const ControlPoint& c) { return v < c.distance; });
        const std::size_t k = static_cast<std::size_t>(it - sorted.begin());
        const double f = (s - sorted[k - 1].distance) / (sorted[k].distance - sorted[k - 1].distance);
        return misfit[k - 1] + f * (misfit[k] - misfit[k - 1]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        // With one control the correction is the same everywhere, so a sample without a distance
        // is still levelled; the 0.0 passed below is then ignored.
        if (IsNullValue(value[i]) || (sorted.size() > 1 && IsNullValue(distance[i]))) {
            out[i] = kNullValue;
            continue;
        }
        out[i] = value[i] + correctionAt(sorted.size() > 1 ? distance[i] : 0.0);
    }
    return true;
}

bool RepeatLineAccuracy(std::span<const std::span<const double>> repeats, double& epsilon, int* points,
                        QString* error)
{
    const std::size_t n = repeats.size();
    if (n < 2)
        return LvFail(error, QStringLiteral("Repeat-line accuracy needs at least two repeats."));
    const std::size_t m = repeats[0].size();
    for (const auto& r : repeats)
        if (r.size() != m)
            return LvFail(error, QStringLiteral("The repeats differ in length."));
    double sum = 0;
    std::size_t used = 0;
    // A point counts only when all repeats have it, because the divisor n - 1 assumes n readings
    // at each point used.
    for (std::size_t i = 0; i < m; ++i) {
        double mean = 0;
        bool ok = true;
        for (const auto& r : repeats) {
            if (IsNullValue(r[i])) {
                ok = false;
                break;
            }
            mean += r[i];
        }
        if (!ok)
            continue;
        mean /= static_cast<double>(n);
        for (const auto& r : repeats)
            sum += (r[i] - mean) * (r[i] - mean);
        ++used;
    }
    if (used == 0)
        return LvFail(error, QStringLiteral("No point is read by every repeat."));
    // Repeats of 10 and 12 at a single point have mean 11 and squared deviations adding to 2, so
    // epsilon is sqrt(2 / (1 * 1)), about 1.41.
    epsilon = std::sqrt(sum / (static_cast<double>(used) * static_cast<double>(n - 1)));
    if (points)
        *points = static_cast<int>(std::min<std::size_t>(used, static_cast<std::size_t>(INT32_MAX)));
    return true;
}

} // namespace zr::proc
