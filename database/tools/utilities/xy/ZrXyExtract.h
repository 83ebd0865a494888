#pragma once
// Extract Data Column by Coordinate Column, the work without its dialog:
// every point of the target's selected lines receives the value (or text) of
// the nearest reference point in X/Y (ZrXyNearest), optionally only within a
// search range; a numeric output's gaps may then be filled along each line.
//
// The work touches no widget. It reads the whole reference first, so the
// reference may be the target itself (the new column is no reference data).
#include <QString>

#include <functional>

class ZrDataBase;

namespace zrtool {

struct ZrXyExtractParams {
    int xColumn = -1;     // reference columns
    int yColumn = -1;
    int valueColumn = -1;
    int nullProcessing = 0; // 1: fill the numeric output's gaps
    int interpolation = 0;  // 0 Akima, 1 cubic spline
    double range = -1;      // < 0: no range
};

// "%s_%s": the reference's file name up to its last "." and the column name.
QString XyOutputColumnName(const ZrDataBase& reference, const QString& columnName);

// Adds the output column to `target` and fills it. `step(done, total)`
// answers false to cancel. Returns the output column, -1 when the reference
// has no current line or the column cannot be added, -2 when cancelled; the
// caller resumes the target on -1 / -2 (the run's checkpoint).
int ExtractByCoordinates(ZrDataBase& target, ZrDataBase& reference, const ZrXyExtractParams& params,
                         const std::function<bool(long long, long long)>& step = {});

} // namespace zrtool
