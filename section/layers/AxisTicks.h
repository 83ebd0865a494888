#pragma once
// Choosing the ticks of a section axis: a tick interval for a data range
// and the tick positions for a range and an interval. Every section builder
// uses them, and the axis layer regenerates its automatic ticks with them.
#include <QString>

#include <vector>

namespace zr::section {

// No axis gets more ticks than this, whatever step it is given: a step that
// is tiny against the range would otherwise make millions of features (or,
// not positive, never stop). Beyond it the ticks are thinned to every n-th
// multiple of the step, so that they still span the whole range.
inline constexpr int kMaxAxisTicks = 10000;

// A tick interval for the range between minimum and maximum: a power of ten
// times the first of 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 2.5, 5, 10, 20,
// 25, 50, 100, 200, 250, 500 that gives at most ten intervals. Changes the
// caller's range in place: the two are swapped when maximum is below
// minimum, and a range narrower than 0.001 is widened by 0.05 on each side
// (so that the scales computed from it are never infinite). A range that
// is not finite, or still empty after widening, gets step 1.
void CalcAxisTickStep(double& maximum, double& minimum, double& step);

// The multiples of step from the first one not below minimum to the last one
// not above maximum, each computed as i * step + k * step (never a running
// sum), in increasing order; a range shorter than one step may hold none.
// A step that is not positive or not finite, or a bound that is not finite,
// gives no ticks; so does a range wider than a double can hold. When more
// than kMaxAxisTicks multiples fall in the range, only every n-th is kept
// (the first one included), n about their count / kMaxAxisTicks, so that
// at most kMaxAxisTicks remain.
void MakeTickValues(double maximum, double minimum, double step, std::vector<double>& values);

// The label of an automatic tick: the value in fixed notation with six
// decimals, without its trailing zeros and then without a trailing point
// (100 gives "100", 2.5 gives "2.5", 0 gives "0").
QString AxisTickLabel(double value);

} // namespace zr::section
