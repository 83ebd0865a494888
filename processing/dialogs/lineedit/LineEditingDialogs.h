#pragma once
// The line and array editing functions of the processing menus: splits by
// polygon, azimuth, point spacing, date and time, preset line and on the
// line's profile; decimation by distance or time; resampling and line
// extraction into new databases; array elements reordered, resampled and
// written as rows; and the single-sounding editor on the active database.
// All work inside the launch frame's tool run: a cancel or a failure leaves
// the database as it was.
#include <QString>

#include <functional>
#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "database/tools/lines/split/ZrAzimuthSplit.h"

namespace zr::proc {

struct ProcCall;

enum class LineEditTool {
    Unknown,
    SplitPolygon,
    SplitAzimuth,
    SplitPointSpacing,
    SplitDateTime,
    SplitInteractive,
    SplitPreset,
    DecimateDistance,
    DecimateTime,
    SamplingSet,
    ArrayNeaten,
    LineExtract,
    ArrayRows,
    ArrayResample,
    PointEdit,
};

LineEditTool LineEditToolOf(const QString& function);

// What the parameter dialog asks (each tool uses its own part).
struct LineEditParams {
    QString x, y;          // coordinate columns
    QString date, time;    // date column ("" for a typed survey date) and time of day (hours)
    double surveyDate = 0; // the typed date (yyyymmdd value) without a date column
    int scope = 2;         // zrtool::ZrLineScope
    int retain = 0;        // 0 keep the raw lines, 1 delete them
    // Split by polygon.
    QString polygonFile;
    int pieces = 0;   // 0 each run a line, 1 a raw line's runs in one
    int location = 0; // 0 inside, 1 outside
    // Split by azimuth.
    std::vector<saLineAngle> azimuths;
    int decimate = 1;
    int deviate = 0;
    // Point spacing, decimation step (metres or seconds), corridor half-width,
    // resampling interval.
    double distance = 10;
    double gapMinutes = 10; // date-and-time split
    QString layoutFile;     // preset lines
    // Arrays.
    QString valueArray, abscissaArray;
    QString station; // "" the record number
    int method = 0;  // resampling and array interpolation: 0 linear, 1 cubic spline, 2 Akima, 3 nearest
    bool byTime = false; // resampling by time instead of distance
    // A result database (a full path, or a name beside the source).
    QString output;
};

// Tests answer the parameter dialog here: fill the proposed parameters and
// return true for OK. Empty: the dialog is shown.
using LineEditAnswer = std::function<bool(LineEditTool, LineEditParams&)>;
void SetLineEditAnswer(LineEditAnswer answer);
// Tests replace the progress display (a step answering false cancels).
void SetLineEditProgress(zr::ZrToolProgress progress);

// The function of the line-editing rows.
int RunLineEditing(ProcCall& call);

} // namespace zr::proc
