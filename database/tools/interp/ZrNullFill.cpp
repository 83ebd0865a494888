/*
 * Fills missing samples in bare arrays by index, in vectors against positions, and in channels or
 * column vectors with a separate output. The filling calls go through WithInterpolator, which
 * turns the method value into an interpolator type for the matching template. That template fits
 * the valid samples once and evaluates the curve between the first and last valid value; the edge
 * step handles what lies beyond. The array form limits gaps by a count of missing values, the
 * other forms by distance from the last valid sample.
 */
#include "ZrNullFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "CProcUnidimInterpolation.h"
#include "libs/linedb/ZrChannel.h"

namespace {

using zrfill::IsValid;
using zrfill::kNullValue;

// A position that can place a sample.
bool IsPosition(double x)
{
    return IsValid(x);
}

// The slope between two samples for edge continuation; 0 when the positions
// are equal or the result is not finite.
double EdgeSlope(double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0;
    if (dx == 0.0)
        return 0.0;
    const double s = (y1 - y0) / dx;
    // A zero slope makes the edge repeat its end value, so an overflowing quotient does not spread
    // infinities along the line.
    return std::isfinite(s) ? s : 0.0;
}

// Fits `ip` on the samples at `positions` (the index when null) whose y and
// position are valid. Returns the fit's result.
template <typename Interp>
int FitValid(Interp& ip, const double* positions, const double* y, int64_t n, ZrFillScratch* scratch = nullptr)
{
    int64_t usable = 0;
    for (int64_t i = 0; i < n; ++i)
        if (IsValid(y[i]) && (positions == nullptr || IsPosition(positions[i])))
            ++usable;
    if (usable > CProcUnidimInterpolation<double>::kMaxCount)
        return 0;
    std::vector<double> xs;
    std::vector<double> ys;
    if (scratch != nullptr) {
        // The scratch vectors still hold the samples of an earlier fit; clear drops those but
        // keeps the allocated memory for this one.
        xs = std::move(scratch->x);
        ys = std::move(scratch->y);
        xs.clear();
        ys.clear();
    }
    xs.reserve(static_cast<size_t>(usable));
    ys.reserve(static_cast<size_t>(usable));
    for (int64_t i = 0; i < n; ++i) {
        if (!IsValid(y[i]))
            continue;
        const double x = positions != nullptr ? positions[i] : static_cast<double>(i);
        if (positions != nullptr && !IsPosition(x))
            continue;
        xs.push_back(x);
        ys.push_back(y[i]);
    }
    return ip.FitSamples(std::move(xs), std::move(ys));
}

// Gives the outermost valid indices: both -1 when no value is valid, both equal when there is a
// single one. The backward scan can stop at first because that value is known to be valid.
void FirstLastValid(const double* y, int64_t n, int64_t& first, int64_t& last)
{
    first = -1;
    last = -1;
    for (int64_t i = 0; i < n; ++i)
        if (IsValid(y[i])) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    for (int64_t i = n - 1; i >= first; --i)
        if (IsValid(y[i])) {
            last = i;
            break;
        }
}

// Fills gaps in place against the sample index. The interpolator owns a copy of the valid samples,
// so writing into values during the walk cannot bend the curve.
template <typename Interp>
void FillArray(double* values, int count, int edgeFlag, int maxGap)
{
    if (values == nullptr || count <= 0)
        return;
    int64_t first = 0;
    int64_t last = 0;
    FirstLastValid(values, count, first, last);
    if (first < 0)
        return;
    Interp ip;
    // With too few samples for the method, the ends are not continued either, whatever edgeFlag
    // says.
    if (!FitValid(ip, nullptr, values, count))
        return;
    // The gap rule compares the missing values from a gap's start up to the
    // last valid value; counted once here and run down while walking.
    int64_t missingAhead = 0;
    for (int64_t i = first + 1; i < last; ++i)
        if (!IsValid(values[i]))
            ++missingAhead;
    bool inGap = false;
    bool fillGap = false;
    for (int64_t i = first + 1; i < last; ++i) {
        if (IsValid(values[i])) {
            inGap = false;
            continue;
        }
        if (!inGap) {
            inGap = true;
            // Decided once per gap and kept until the next valid value. With maxGap 2 and values 1
            // . . 4 . 6, three are missing from the first gap on, so it stays open; at the second
            // gap one is left, so it is filled.
            fillGap = missingAhead <= static_cast<int64_t>(maxGap);
        }
        --missingAhead;
        if (fillGap)
            values[i] = ip.Evaluate(static_cast<double>(i));
    }
    // Runs after the gaps so that the slope at an end can use a neighbour that was just filled.
    if (edgeFlag == 1)
        ExtrapolateDummyEnds(values, count);
}

// Fills y[first..last] against x into `out` (in place when `out` is `y`):
// valid values as they are, gaps filled; a gap sample that is not filled
// becomes the null value when `nullForUnfilled`, else keeps what `out` holds.
template <typename Interp>
void FillAgainstPositions(const double* x, const double* y, double* out, int64_t n, double maxGap,
                          bool nullMeansNoLimit, bool nullForUnfilled, double rememberedStart,
                          ZrFillScratch* scratch = nullptr)
{
    int64_t first = 0;
    int64_t last = 0;
    FirstLastValid(y, n, first, last);
    if (first < 0)
        return;
    Interp ip;
    // A failed fit does not stop the walk: valid values are still copied to out, and missing ones
    // count as unfilled.
    const bool fitted = FitValid(ip, x, y, n, scratch) != 0;
    // The samples go back to the scratch once the gaps are filled.
    struct GiveBack {
        Interp& ip;
        ZrFillScratch* scratch;
        ~GiveBack()
        {
            // giveBack is declared after ip, so this runs while ip still exists. After a failed
            // fit the interpolator is empty and the scratch receives empty vectors.
            if (scratch != nullptr)
                ip.ReleaseSamples(scratch->x, scratch->y);
        }
    } giveBack{ip, scratch};
    // Only the vector form lets the null value stand for no limit; the column form compares it
    // like any other distance.
    const bool noLimit = nullMeansNoLimit && maxGap == kNullValue;
    double remembered = rememberedStart;
    bool haveRemembered = IsPosition(remembered);
    for (int64_t i = first; i <= last; ++i) {
        const double xi = x[i];
        if (IsValid(y[i])) {
            out[i] = y[i];
            // A valid sample without a position gives nothing to measure from, so the gap after it
            // is filled only when there is no limit.
            if (IsPosition(xi)) {
                remembered = xi;
                haveRemembered = true;
            } else {
                haveRemembered = false;
            }
            continue;
        }
        double v = kNullValue;
        // Filled values do not move remembered, so a wide gap is filled from its left side only as
        // far as the limit reaches. With valid samples at x 0 and 4, missing ones at 1, 2 and 3,
        // and maxGap 2, those at 1 and 2 are filled and the one at 3 is not.
        if (fitted && IsPosition(xi)) {
            bool within = noLimit;
            if (!within && haveRemembered)
                within = std::fabs(xi - remembered) <= maxGap;
            if (within)
                v = ip.Evaluate(xi);
        }
        // In the column form an unfilled gap sample erases what the output held there; in the
        // vector form it stays as it was.
        if (v != kNullValue || nullForUnfilled)
            out[i] = v;
    }
}

// A position vector shorter than y leaves y unchanged. Here out is y itself, which works because
// the walk has finished with y[i] once it writes out[i].
template <typename Interp>
void FillVector(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap)
{
    const size_t n = y.size();
    if (n == 0 || x.size() < n)
        return;
    FillAgainstPositions<Interp>(x.data(), y.data(), y.data(), static_cast<int64_t>(n), maxGap, true, false,
                                     kNullValue);
    // Unlike in the array form, this step also runs after a failed fit, so the ends can be
    // continued even with too few samples for the method.
    if (edgeFlag == 1)
        ExtrapolateDummyEdges(x, y);
}

// Continues both ends in a straight line by distance in x, using the slope between the outermost
// valid value and its direct neighbour. If that neighbour is missing or has no position, the slope
// stays 0 and the end value is repeated.
void ExtrapolateEdgesRaw(const double* x, double* y, int64_t n)
{
    if (x == nullptr || y == nullptr || n <= 0)
        return;
    int64_t first = 0;
    int64_t last = 0;
    FirstLastValid(y, n, first, last);
    if (first < 0)
        return;
    if (first > 0 && first < n && IsPosition(x[first])) {
        double s = 0.0;
        if (first + 1 < n && IsValid(y[first + 1]) && IsPosition(x[first + 1]))
            s = EdgeSlope(x[first], y[first], x[first + 1], y[first + 1]);
        // With x 0, 1, 2, 4 and y . . 10 14 the slope is 2, so y[1] becomes 8 and y[0] becomes 6.
        // Samples without a position keep what they hold.
        for (int64_t k = first - 1; k >= 0; --k)
            if (IsPosition(x[k]))
                y[k] = y[first] - (x[first] - x[k]) * s;
    }
    if (last >= 0 && last < n - 1 && IsPosition(x[last])) {
        double s = 0.0;
        if (last >= 1 && IsValid(y[last - 1]) && IsPosition(x[last - 1]))
            s = EdgeSlope(x[last - 1], y[last - 1], x[last], y[last]);
        for (int64_t j = last + 1; j < n; ++j)
            if (IsPosition(x[j]))
                y[j] = y[last] + (x[j] - x[last]) * s;
    }
}

// x of every index of a column: the reference column's values, the index
// where there is no reference column; null past the reference's end.
std::vector<double> PositionsFor(ZrChannel* reference, int64_t n)
{
    std::vector<double> x(static_cast<size_t>(n), kNullValue);
    if (reference == nullptr) {
        for (int64_t i = 0; i < n; ++i)
            x[static_cast<size_t>(i)] = static_cast<double>(i);
        return x;
    }
    const std::vector<double> ref = reference->GetChannelValues();
    const size_t copy = std::min(ref.size(), x.size());
    std::copy(ref.begin(), ref.begin() + static_cast<std::ptrdiff_t>(copy), x.begin());
    return x;
}

bool SameBits(double a, double b)
{
    // Compared by bytes because == finds a NaN different from itself, which would rewrite
    // unchanged cells, and finds 0.0 equal to -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes the cells of `column` whose value differs from `before`.
void WriteChanged(ZrChannel* column, const std::vector<double>& before, const std::vector<double>& after)
{
    const size_t n = std::min(before.size(), after.size());
    for (size_t i = 0; i < n; ++i)
        if (!SameBits(before[i], after[i]))
            column->SetValue(static_cast<int>(i), after[i]);
}

// The channel form over columns held in memory: `x` the reference column's
// values (null: positions are the indices), `y` the value column, `output`
// the output column, changed in place and never grown.
template <typename Interp>
void FillColumnValues(const std::vector<double>* reference, const std::vector<double>& y, std::vector<double>& output,
                      int edgeFlag, double maxGap, ZrFillScratch* scratch = nullptr)
{
    const int64_t n = static_cast<int64_t>(y.size());
    if (n == 0)
        return;
    // The positions: the reference as it is when it is long enough (no
    // copy), else padded with the null value (the index without one).
    const auto positions = [reference](int64_t count, std::vector<double>& storage) -> const double* {
        // The pointer returned refers to the reference or to storage, so storage must outlive its
        // use.
        if (reference != nullptr && static_cast<int64_t>(reference->size()) >= count)
            return reference->data();
        storage.assign(static_cast<size_t>(count), kNullValue);
        if (reference == nullptr) {
            for (int64_t i = 0; i < count; ++i)
                storage[static_cast<size_t>(i)] = static_cast<double>(i);
        } else {
            std::copy(reference->begin(), reference->end(), storage.begin());
        }
        return storage.data();
    };
    std::vector<double> xStorage;
    const double* x = positions(n, xStorage);
    // The walk may write up to index n - 1, so filling in place needs an output at least as long
    // as y. An output that is also y or the reference goes through a separate buffer.
    if (static_cast<int64_t>(output.size()) >= n && &output != &y && reference != &output) {
        // Indices outside first..last keep the output's own values: filled
        // in place.
        FillAgainstPositions<Interp>(x, y.data(), output.data(), n, maxGap, false, true, 0.0, scratch);
    } else {
        std::vector<double> result(static_cast<size_t>(n), kNullValue);
        // With ten values in y and an output of six, a buffer of ten is filled and its first six
        // values go back.
        const size_t keep = std::min(output.size(), result.size());
        std::copy(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(keep), result.begin());
        FillAgainstPositions<Interp>(x, y.data(), result.data(), n, maxGap, false, true, 0.0, scratch);
        // The output column holds only its own points; cells past its end
        // are not written.
        std::copy(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(keep), output.begin());
    }
    // The edge step looks for the outermost valid values of the output itself, which can be older
    // contents outside the stretch just filled. Positions are fetched again because the output's
    // length may differ from that of y.
    if (edgeFlag == 1) {
        std::vector<double> xoStorage;
        const double* xo = positions(static_cast<int64_t>(output.size()), xoStorage);
        ExtrapolateEdgesRaw(xo, output.data(), static_cast<int64_t>(output.size()));
    }
}

// Works on copies read from the channels, so nothing is written until the whole result is ready,
// even when output is also the value channel.
template <typename Interp>
void FillChannel(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag, double maxGap)
{
    if (value == nullptr || output == nullptr)
        return;
    const std::vector<double> y = value->GetChannelValues();
    if (y.empty())
        return;
    const std::vector<double> before = output->GetChannelValues();
    std::vector<double> after = before;
    if (reference != nullptr) {
        const std::vector<double> x = reference->GetChannelValues();
        FillColumnValues<Interp>(&x, y, after, edgeFlag, maxGap);
    } else {
        FillColumnValues<Interp>(nullptr, y, after, edgeFlag, maxGap);
    }
    if (output->GetChannelDataStyle() == 0) {
        // A numeric column is written whole, once: a fresh output column
        // changes in nearly every cell.
        if (!std::equal(before.begin(), before.end(), after.begin(), SameBits))
            output->SetChannelData(after.data(), static_cast<int>(after.size()));
    } else {
        // A text column keeps the texts of the cells that do not change.
        WriteChanged(output, before, after);
    }
}

// Carries an interpolator type as an empty value, so a generic lambda can pick the type up from
// its argument without an interpolator being built.
template <typename Interpolator>
struct MethodTag {
    using type = Interpolator;
};

// Calls `fill` with the tag of the interpolator that `method` names.
template <typename Fill>
void WithInterpolator(ZrFillMethod method, Fill&& fill)
{
    // A value outside the four cases calls nothing, and the data stays unchanged.
    switch (method) {
    case ZrFillMethod::Linear:
        return fill(MethodTag<CProcLinearInterpolation<double>>{});
    case ZrFillMethod::CubicSpline:
        return fill(MethodTag<CProcCubicSplineInterpolation<double>>{});
    case ZrFillMethod::Akima:
        return fill(MethodTag<CProcAkimaInterpolation<double>>{});
    case ZrFillMethod::Nearest:
        return fill(MethodTag<CProcNearestNeighborInterpolation<double>>{});
    }
}
} // namespace

// Neighbours are one index apart here, so the slope is a plain difference. For . . 5 7 . it is 2
// at both ends, which gives 1 3 5 7 9.
void ExtrapolateDummyEnds(double* values, int count)
{
    if (values == nullptr || count <= 0)
        return;
    int64_t first = 0;
    int64_t last = 0;
    FirstLastValid(values, count, first, last);
    if (first < 0)
        return;
    if (first > 0 && first < count) {
        double s = 0.0;
        if (first + 1 < count && IsValid(values[first + 1]))
            s = values[first + 1] - values[first];
        for (int64_t k = first - 1; k >= 0; --k)
            values[k] = values[first] - static_cast<double>(first - k) * s;
    }
    // The trailing edge is sought on the array as it now is.
    FirstLastValid(values, count, first, last);
    if (last > 0 && last < count - 1) {
        double s = 0.0;
        // The neighbour may have been written by the leading step above. With one valid value in
        // the middle it then equals values[last], so the slope is 0 and the trailing end repeats
        // that value too.
        if (IsValid(values[last - 1]))
            s = values[last] - values[last - 1];
        for (int64_t j = last + 1; j < count; ++j)
            values[j] = values[last] + static_cast<double>(j - last) * s;
    }
}

void FillDummyGaps(ZrFillMethod method, double* values, int count, int edgeFlag, int maxGap)
{
    WithInterpolator(method, [&](auto tag) { FillArray<typename decltype(tag)::type>(values, count, edgeFlag, maxGap); });
}

void FillDummyGapsLinear(double* values, int count, int edgeFlag, int maxGap)
{
    FillDummyGaps(ZrFillMethod::Linear, values, count, edgeFlag, maxGap);
}
void FillDummyGapsCubicSpline(double* values, int count, int edgeFlag, int maxGap)
{
    FillDummyGaps(ZrFillMethod::CubicSpline, values, count, edgeFlag, maxGap);
}
void FillDummyGapsAkima(double* values, int count, int edgeFlag, int maxGap)
{
    FillDummyGaps(ZrFillMethod::Akima, values, count, edgeFlag, maxGap);
}
void FillDummyGapsNearest(double* values, int count, int edgeFlag, int maxGap)
{
    FillDummyGaps(ZrFillMethod::Nearest, values, count, edgeFlag, maxGap);
}

void ExtrapolateDummyEdges(const std::vector<double>& x, std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    ExtrapolateEdgesRaw(x.data(), y.data(), static_cast<int64_t>(n));
}

// y is both input and output, and maxGap is measured in the units of x.
void InterpolateDummies(ZrFillMethod method, const std::vector<double>& x, std::vector<double>& y, int edgeFlag,
                        double maxGap)
{
    WithInterpolator(method, [&](auto tag) { FillVector<typename decltype(tag)::type>(x, y, edgeFlag, maxGap); });
}

void InterpolateDummiesLinear(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap)
{
    InterpolateDummies(ZrFillMethod::Linear, x, y, edgeFlag, maxGap);
}
void InterpolateDummiesCubicSpline(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap)
{
    InterpolateDummies(ZrFillMethod::CubicSpline, x, y, edgeFlag, maxGap);
}
void InterpolateDummiesAkima(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap)
{
    InterpolateDummies(ZrFillMethod::Akima, x, y, edgeFlag, maxGap);
}
void InterpolateDummiesNearest(const std::vector<double>& x, std::vector<double>& y, int edgeFlag, double maxGap)
{
    InterpolateDummies(ZrFillMethod::Nearest, x, y, edgeFlag, maxGap);
}

// A null value or output channel ends the call without a change; a null reference makes the row
// index the position.
void InterpolateChannelDummies(ZrFillMethod method, ZrChannel* reference, ZrChannel* value, ZrChannel* output,
                               int edgeFlag, double maxGap)
{
    WithInterpolator(method, [&](auto tag) { FillChannel<typename decltype(tag)::type>(reference, value, output, edgeFlag, maxGap); });
}

void InterpolateChannelDummiesLinear(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                     double maxGap)
{
    InterpolateChannelDummies(ZrFillMethod::Linear, reference, value, output, edgeFlag, maxGap);
}
void InterpolateChannelDummiesCubicSpline(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                          double maxGap)
{
    InterpolateChannelDummies(ZrFillMethod::CubicSpline, reference, value, output, edgeFlag, maxGap);
}
void InterpolateChannelDummiesAkima(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                    double maxGap)
{
    InterpolateChannelDummies(ZrFillMethod::Akima, reference, value, output, edgeFlag, maxGap);
}
void InterpolateChannelDummiesNearest(ZrChannel* reference, ZrChannel* value, ZrChannel* output, int edgeFlag,
                                      double maxGap)
{
    InterpolateChannelDummies(ZrFillMethod::Nearest, reference, value, output, edgeFlag, maxGap);
}

// Passing the same scratch for column after column reuses the sample memory. A call takes its
// vectors away while it runs, so calls running at the same time must not share one.
void InterpolateColumnDummies(ZrFillMethod method, const std::vector<double>* reference, const std::vector<double>& value,
                              std::vector<double>& output, int edgeFlag, double maxGap, ZrFillScratch* scratch)
{
    WithInterpolator(method, [&](auto tag) {
        FillColumnValues<typename decltype(tag)::type>(reference, value, output, edgeFlag, maxGap, scratch);
    });
}

void ExtrapolateChannelDummyEdges(ZrChannel* reference, ZrChannel* column)
{
    if (column == nullptr)
        return;
    const std::vector<double> before = column->GetChannelValues();
    if (before.empty())
        return;
    std::vector<double> after = before;
    const std::vector<double> x = PositionsFor(reference, static_cast<int64_t>(after.size()));
    ExtrapolateEdgesRaw(x.data(), after.data(), static_cast<int64_t>(after.size()));
    // Writes only the changed cells whatever the column's data style, unlike the whole write
    // FillChannel uses for a numeric column.
    WriteChanged(column, before, after);
}
