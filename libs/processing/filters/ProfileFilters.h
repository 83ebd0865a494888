#pragma once
// Space-domain filters along survey lines. Every kernel works on one line
// (a column's values in sample order): it splits the line at null values
// (kNullValue or any non-finite value) and filters each run of valid samples
// on its own; the output is null wherever the input is. At the ends of a run
// the window shrinks symmetrically to the largest one that fits, so nothing
// lags and no nulls are added.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace zr::proc {

// The database's null value.
inline constexpr double kNullValue = 4294967295.0;
// Null or not a finite number.
bool IsNullValue(double value);

// The runs of valid samples as [begin, end) index pairs, in order.
std::vector<std::pair<std::size_t, std::size_t>> ValidRuns(std::span<const double> values);

// Moving average over `window` samples (odd, >= 1; an even window is made
// odd by adding one). `out` has the size of `in`. False when the sizes
// differ or the window is not positive.
bool MovingAverage(std::span<const double> in, int window, std::span<double> out);

// Moving average over a distance window: each sample averages the samples of
// its run within window/2 of it along `distance` (non-decreasing within a
// run), the half-width shrunk at the ends so the window stays symmetric.
bool MovingAverageByDistance(std::span<const double> in, std::span<const double> distance, double window,
                             std::span<double> out);

// The sample spacing when `distance` is evenly spaced (every step within
// `relTolerance` of the mean step, nulls skipped), else 0.
double EvenSpacing(std::span<const double> distance, double relTolerance = 1e-3);

// The central least-squares smoothing weights of a `window`-point polynomial
// of `order` (Savitzky-Golay); empty when window is even, < 3 or <= order.
std::vector<double> SavitzkyGolayWeights(int window, int order);
// Least-squares polynomial smoothing: window 5..25 (odd), order 2..4,
// `passes` >= 1 repetitions. At the ends the window shrinks symmetrically;
// once it holds no more samples than order + 1 the sample is kept.
bool SavitzkyGolay(std::span<const double> in, int window, int order, int passes, std::span<double> out);

// Cubic smoothing spline per run: minimises sum (y - f)^2 + factor * int f''^2
// over abscissae `x` (increasing within a run); factor 0 interpolates, a
// huge factor gives the least-squares line. Solved as a banded system per
// run, linear in the number of samples.
bool SmoothingSpline(std::span<const double> x, std::span<const double> in, double factor, std::span<double> out);

// The regional field: the least-squares polynomial of `order` (0..10) in `x`
// per run. The residual is in - regional.
bool RegionalPolynomial(std::span<const double> x, std::span<const double> in, int order,
                        std::span<double> regional);

// Distance along a line from its positions: Euclidean for projected
// coordinates, geodesic on WGS84 for geographic ones (x longitude, y
// latitude, degrees). A null position is null in the result and does not
// break the count (the next valid position continues from the last valid).
std::vector<double> DistanceAlongLine(std::span<const double> x, std::span<const double> y, bool geographic);

} // namespace zr::proc
