#pragma once
// Filling missing samples (the null value 4294967295.0) of survey lines with
// one of the one-dimensional interpolators, in three forms that share one
// rule set:
//   - array form: a plain array whose positions are the sample indices;
//   - vector form: y values against x positions of the same length;
//   - channel form: x from a reference column (or the index), y from a value
//     column of one line, result into an output column.
// Each fills the interior gaps (between the first and the last valid sample)
// and, when the edge flag is 1, the edges before the first and after the last
// valid sample by straight-line extrapolation.
//
// A sample is valid when it is finite and not the null value; every other
// sample (null, NaN, infinities) is a gap to be filled. Valid samples are
// never changed. Positions that are not finite or are the null value cannot
// place a sample: they are left out of the fit, and a missing sample at such
// a position stays missing.
//
// Cost: one pass to collect the valid samples, one fit (linear in their
// number), one evaluation (a bisection) per filled sample.
#include <cmath>
#include <vector>

class ZrChannel;

enum class ZrFillMethod { Linear, CubicSpline, Akima, Nearest };

namespace zrfill {
inline constexpr double kNullValue = 4294967295.0;
// The array form's "no limit" gap.
inline constexpr int kNoGapLimit = 2147483647;
// Valid: finite and not the null value.
inline bool IsValid(double value)
{
    return std::isfinite(value) && value != kNullValue;
}
} // namespace zrfill

// ---- array form ------------------------------------------------------------
// Fills `values[0 .. count-1]` in place, positions being the indices. A gap
// is filled only when the number of missing values from its first sample up
// to the last valid sample (all of them, not only this gap's) is at most
// `maxGap`. When the method cannot be fitted (spline below 4 valid values,
// Akima below 5) nothing changes, the edges neither.
void FillDummyGaps(ZrFillMethod method, double* values, int count, int edgeFlag, int maxGap);
void FillDummyGapsLinear(double* values, int count, int edgeFlag, int maxGap);
void FillDummyGapsCubicSpline(double* values, int count, int edgeFlag, int maxGap);
void FillDummyGapsAkima(double* values, int count, int edgeFlag, int maxGap);
void FillDummyGapsNearest(double* values, int count, int edgeFlag, int maxGap);
// Continues the first valid value to the start with the slope to its right
// neighbour (0 when that one is missing), then the last valid value to the
// end with the slope from its left neighbour. A last valid value at index 0
// is not continued.
void ExtrapolateDummyEnds(double* values, int count);

// ---- vector form -----------------------------------------------------------
// Fills `y` in place against `x` (at least as long as `y`; a shorter `x`
// leaves `y` as it is). A missing sample is filled when its x distance from
// the last valid sample on its left is at most `maxGap` (the null value:
// no limit). Gaps stay missing when the fit fails; the edges are still
// extrapolated when `edgeFlag` is 1.
void InterpolateDummies(ZrFillMethod method, const std::vector<double>& x, std::vector<double>& y, int edgeFlag,
                        double maxGap);
void InterpolateDummiesLinear(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap);
void InterpolateDummiesCubicSpline(const std::vector<double>& x, std::vector<double>& y, int edgeFlag,
                                   double maxGap);
void InterpolateDummiesAkima(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap);
void InterpolateDummiesNearest(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap);
// Straight-line continuation of both edges against x; slopes from the two
// samples nearest each edge (0 when the neighbour is missing or the two x
// are equal). A single valid sample is continued as a constant.
void ExtrapolateDummyEdges(const std::vector<double>& x, std::vector<double>& y);

// ---- channel form ----------------------------------------------------------
// Reads x from `reference` (the index when it is null) and y from `value`,
// and writes `output` at every index from the first to the last valid value
// (valid values copied, gaps filled or null), then extrapolates the output
// column's edges when `edgeFlag` is 1. A numeric output column is written
// whole, once, when anything changed; a text one only in the cells whose
// value changes. Null `value` or `output` does nothing.
void InterpolateChannelDummies(ZrFillMethod method, ZrChannel* reference, ZrChannel* value, ZrChannel* output,
                               int edgeFlag, double maxGap);
void InterpolateChannelDummiesLinear(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                     double maxGap);
void InterpolateChannelDummiesCubicSpline(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                          double maxGap);
void InterpolateChannelDummiesAkima(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                    double maxGap);
void InterpolateChannelDummiesNearest(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                      double maxGap);
void ExtrapolateChannelDummyEdges(ZrChannel* reference, ZrChannel* column);
// Memory the fills of many columns may share (one per thread): the fitted
// samples are collected into it instead of fresh arrays.
struct ZrFillScratch {
    std::vector<double> x;
    std::vector<double> y;
};
// The channel form over columns held in memory: `reference` the reference
// column's values (null: the index), `value` the value column, `output` the
// output column's values, changed in place (never grown) exactly as the
// channel form would change the column.
void InterpolateColumnDummies(ZrFillMethod method, const std::vector<double>* reference, const std::vector<double>& value,
                              std::vector<double>& output, int edgeFlag, double maxGap, ZrFillScratch* scratch = nullptr);
