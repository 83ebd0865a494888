#pragma once
// Histogram binning of a value list. With N bins over [start, end] the width
// is w = (end - start) / N; bin j holds the values v with
// start + j*w <= v < start + (j+1)*w, the last bin those with
// start + (N-1)*w <= v <= end. Values outside the range, NaN and the null
// value 4294967295 are counted nowhere (a missing value is no data, even
// when the range covers it).
//
// One pass: each value's bin comes from its offset divided by the width and
// is then moved to the bin whose bounds, computed exactly as above, hold it,
// so the answer equals testing every value against every bin.
#include <cstddef>
#include <vector>

// Counts per bin (bins entries, each a count of values). An empty result for
// bins < 1 or a range that is not start < end.
std::vector<int> HistogramCounts(const double* values, size_t count, double start, double end, int bins);

// The lower bound of bin j as the binning computes it (j = bins gives end).
double HistogramBinLower(double start, double end, int bins, int j);
