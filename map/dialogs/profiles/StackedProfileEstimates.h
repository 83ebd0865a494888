#pragma once
// The figures the stacked-profile dialog suggests from the data: a baseline
// (the mean of the line means of the drawn column), a scale (its standard
// deviation about that mean) and a largest point spacing (a quarter of the
// distance between the first two selected lines). They read whole columns
// through the engine's bulk reads and need no dialog, so tools and the
// benchmarks call them too.
#include <QString>

#include <cstdint>

class ZrChannel;
class ZrDataBase;

namespace zr::mapdlg {

// The mean of the column's values over its samples that hold one (a numeric
// sample that is not the null value; a text sample that reads as a number);
// the null value when no sample does. The one mean every map dialog uses.
double ChannelMean(const ZrChannel& column);

} // namespace zr::mapdlg

namespace zr::profiles {

struct ProfileStatistics {
    // The average of the line means of the selected lines that have one; 0
    // when none has.
    double mean = 0.0;
    // The root mean square of (v - m) over every value of those lines, m
    // being the mean above (its divisor 1e-8 larger); 0 without values.
    double deviation = 0.0;
    int lines = 0;            // lines that gave a mean
    std::int64_t values = 0;  // values counted
    bool cancelled = false;   // stopped on the progress display: lines seen so far
};

// Both figures of `column` (an index into the columns of a line) over the
// selected lines, in one read of each line's column. Steps the global
// progress display ("Statistical Data...", shown after 500 ms) per line; a
// cancel keeps what the lines seen so far gave.
ProfileStatistics ProfileColumnStatistics(ZrDataBase& db, int column);

enum class SpacingEstimate {
    Estimated,
    NoCoordinateColumns, // the database names no X or Y column
    NotEnoughLines,      // fewer than two selected lines
    NoEstimate,          // the lines give no usable points, or no distance
};

struct ProfileSpacing {
    SpacingEstimate result = SpacingEstimate::NoEstimate;
    double spacing = 0.0; // a quarter of the distance, map units
};

// A quarter of the distance from the middle of the first selected line to
// the straight line through the second selected line (its points a tenth
// of the way in from either end). With `mapProj4` the positions of a
// geographic database are first brought onto the projected map, so the
// figure is in the map's units like the spacing it is compared with.
ProfileSpacing EstimateLineSpacing(ZrDataBase& db, const QString& mapProj4 = QString());

// "%f" without trailing zeros and point: 25 -> "25", 12.5 -> "12.5".
QString SpacingText(double spacing);
// "%lf": the estimates as the edits show them.
QString EstimateText(double value);

} // namespace zr::profiles
