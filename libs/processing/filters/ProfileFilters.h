#pragma once
// Space-domain filters along survey lines. Every kernel works on one line
// (a column's values in sample order): it splits the line at null values
// (kNullValue or any non-finite value) and filters each run of valid samples
// on its own; the output is null wherever the input is. At the ends of a run
// the window shrinks symmetrically to the largest one that fits, so nothing
// lags and no nulls are added.
//
// Every kernel checks its arguments before it writes: when it returns false
// the output is untouched. The output may be the input itself (filtering in
// place). Array columns are filtered element by element by the caller, each
// element as a column of its own.
#include "libs/processing/NullValue.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace zr::proc {

// The runs of valid samples as [begin, end) index pairs, in order.
std::vector<std::pair<std::size_t, std::size_t>> ValidRuns(std::span<const double> values);

// Moving average over `window` samples (odd, >= 1; an even window is made
// odd by adding one). `out` has the size of `in`. False when the sizes
// differ or the window is not positive. Linear in the samples whatever the
// window (compensated running sums keep long lines exact to rounding).
bool MovingAverage(std::span<const double> in, int window, std::span<double> out);

// Moving average over a distance window: each sample averages the samples of
// its run within window/2 of it along `distance` (non-decreasing within a
// run), the half-width shrunk at the ends so the window stays symmetric. A
// sample whose distance is null is null in the output. False when the sizes
// differ, the window is not positive or the distance decreases within a run.
bool MovingAverageByDistance(std::span<const double> in, std::span<const double> distance, double window,
                             std::span<double> out);

// The sample spacing when `distance` is evenly spaced (every step between
// neighbouring valid samples within `relTolerance` of the mean step, steps
// across nulls skipped), else 0.
double EvenSpacing(std::span<const double> distance, double relTolerance = 1e-3);

// The odd number of samples nearest to a window of `length` at `spacing`
// (at least 1); 0 when either is not positive or the count would not fit.
int WindowSamples(double length, double spacing);

// Moving average over a window given as a length along `distance` (metres):
// on evenly spaced samples (EvenSpacing) it is the sample window nearest to
// that length (WindowSamples), otherwise the distance window.
bool MovingAverageAlong(std::span<const double> in, std::span<const double> distance, double length,
                        std::span<double> out);

// The central least-squares smoothing weights of a `window`-point polynomial
// of `order` (Savitzky-Golay); empty when window is even, < 3, > 1001 or
// <= order, or order is negative or above 10.
std::vector<double> SavitzkyGolayWeights(int window, int order);
// Least-squares polynomial smoothing: window odd, 3..1001 (the dialogs offer
// 5..25), order 0..10 below the window (the dialogs offer 2..4), `passes`
// 1..1000 repetitions. At the ends the window shrinks symmetrically; once it
// holds no more samples than order + 1 the sample is kept.
bool SavitzkyGolay(std::span<const double> in, int window, int order, int passes, std::span<double> out);
// The same over a distance window (the symmetric samples within window/2
// along `distance`, shrunk at the ends as MovingAverageByDistance does): the
// polynomial is fitted to the samples' distances, so uneven spacing is
// honoured. False also when a window would hold more than 1001 samples on
// average; where samples pile up at one distance a window keeps the 1001
// nearest in count.
bool SavitzkyGolayByDistance(std::span<const double> in, std::span<const double> distance, double window,
                             int order, int passes, std::span<double> out);
// Savitzky-Golay over a window given as a length along `distance`: a sample
// window on evenly spaced samples, a distance window otherwise.
bool SavitzkyGolayAlong(std::span<const double> in, std::span<const double> distance, double length, int order,
                        int passes, std::span<double> out);

// Cubic smoothing spline per run: minimises sum (y - f)^2 + factor * int f''^2
// over abscissae `x` (non-decreasing within a run); factor 0 interpolates, a
// huge factor gives the least-squares line. Samples at the same abscissa
// count as one point of their mean value and weight. Solved as a banded
// (pentadiagonal) system per run, linear in the number of samples. The
// factor carries the units of x cubed: it is scale-dependent. False when the
// sizes differ, the factor is negative or not finite, or x decreases within
// a run.
bool SmoothingSpline(std::span<const double> x, std::span<const double> in, double factor, std::span<double> out);
// The factor that halves the amplitude of a sine of `wavelength` on samples
// `spacing` apart (shorter waves are damped more, longer ones kept): on dense
// even samples the spline passes 1 / (1 + factor * spacing * k^4) of
// wavenumber k. 0 when either is not positive.
double SplineFactorForWavelength(double wavelength, double spacing);

// The regional field: the least-squares polynomial of `order` (0..10) in `x`
// per run (x need not be monotone). A run with fewer distinct abscissae than
// order + 1 gets the highest order it determines. The residual is
// in - regional; the second form writes it too (null where in is).
bool RegionalPolynomial(std::span<const double> x, std::span<const double> in, int order,
                        std::span<double> regional);
bool RegionalPolynomial(std::span<const double> x, std::span<const double> in, int order,
                        std::span<double> regional, std::span<double> residual);

// Distance along a line from its positions: Euclidean for projected
// coordinates, geodesic on WGS84 for geographic ones (x longitude, y
// latitude, degrees). A null position (or a latitude beyond ±90°) is null in
// the result and does not break the count (the next valid position continues
// from the last valid). Empty when the sizes differ.
std::vector<double> DistanceAlongLine(std::span<const double> x, std::span<const double> y, bool geographic);

} // namespace zr::proc
