#pragma once
// One statistic over a plain array of doubles that may hold the null value
// 4294967295.0. Null elements are skipped; a function that answers a double
// answers the null value itself when there is nothing to answer (callers show
// it as "N/A" or "*"). The arrays are only read; a null pointer or a count of
// 0 or less is an empty array.
//
// Every function is one or two passes over the array, except the median and
// the mode, which work on a copy of the non-null values (selection by
// std::nth_element, a sort for the mode): fine for columns of 10^7 values.

// Elements equal to the null value (exact equality).
int CountNulls(const double* values, int count);
// count - CountNulls; 0 for an empty array.
int CountValid(const double* values, int count);

// Extremes of the non-null values; the null value when all are null.
double ArrayMax(const double* values, int count);
double ArrayMin(const double* values, int count);
// Sum, mean (sum / n) of the non-null values.
double ArraySum(const double* values, int count);
double ArrayMean(const double* values, int count);
// Population standard deviation (divisor n), and that divided by sqrt(n).
double ArrayStdDev(const double* values, int count);
double ArrayStdError(const double* values, int count);
// Population skewness (third standardised moment) and excess kurtosis
// (fourth standardised moment - 3). When every non-null value is the same the
// deviation is 0 and neither exists: the null value.
double ArraySkewness(const double* values, int count);
double ArrayKurtosis(const double* values, int count);
// The lower middle of the non-null values in ascending order (index
// (n - 1) / 2; an even count takes the lower of the two middle values, no
// averaging).
double ArrayMedian(const double* values, int count);
// The most frequent non-null value (exact equality of doubles); among values
// equally frequent, the smallest. The null value when all are null.
double ArrayMode(const double* values, int count);

// ArrayMedian and ArrayMode together, from one sorted copy of the non-null
// values (the same answers as the two calls, for half the work). Either
// pointer may be null.
void ArrayMedianMode(const double* values, int count, double* median, double* mode);

// Length of the polyline through (x[k], y[k]). A step between neighbours
// counts only when none of its four coordinates is null, so a null point
// breaks the line on both sides. 0 (not the null value) for an empty array
// or a single point.
double SumPointDistances(const double* x, const double* y, int count);
