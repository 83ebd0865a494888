#pragma once
// The sensor and position corrections as tools over a database's lines:
// which tool and survey a command's function is, what each proposes (its
// defaults by survey, the inputs remembered for the database), the output
// names, the line jobs that write the corrected columns and the heading
// correction file made from a cloverleaf.
#include <QString>

#include <functional>
#include <vector>

#include "libs/processing/corrections/SensorCorrections.h"
#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcessingFunction;

enum class SensorTool {
    Lag,          // shift a column by the sensor's lag
    HeadingFile,  // heading corrections from a cloverleaf, into a file
    HeadingApply, // remove the heading error with such a file
    Towfish,      // the towed sensor's positions behind the ship
    TwoSensors,   // the positions of two sensors off the track
    Gradient,     // the gradient of two sensors
    Unknown
};

enum class SensorSurvey { Ground, Marine, Airborne, Artifact };

SensorTool SensorToolOf(const QString& function);
SensorSurvey SensorSurveyOf(const QString& function);
QString SensorToolTitle(SensorTool tool);

// What the sensor dialogs ask for.
struct SensorParams {
    QString input;  // the field (lag, heading); the first sensor (gradient)
    QString input2; // the second sensor (gradient)
    // Lag, heading, gradient: the output column. Towfish and two sensors:
    // the X and Y of the (first) sensor, then those of the second.
    QString output[4];
    int scope = 2; // zrtool::ZrLineScope; all lines by default
    // Lag: in seconds from a date and a time column, or in fiducials from a
    // fiducial column (the sample number without one).
    double lag = 0;
    bool lagInFiducials = false;
    QString timeColumn; // seconds: the time of day (hours); fiducials: the fiducial column or empty
    QString dateColumn; // seconds: the date column, or empty
    // Heading: the correction file, and how near two passes' headings count as one.
    QString file;
    double mergeDegrees = 20;
    // Towfish: layback (m); two sensors: the offsets along (ahead) and across
    // (to starboard) the track (m) of each sensor. Both: the moving-average
    // window (samples) that smooths the track first.
    double layback = 0;
    double along[2] = {0, 0};
    double across[2] = {0, 0};
    int smoothWindow = 1;
    // Gradient: the sensors' separation (m), first minus second.
    double separation = 1;
};

// The defaults of `function`'s survey (lag in fiducials for airborne work,
// in seconds otherwise; a long layback for a ship, a short one for a cart).
SensorParams DefaultSensorParams(const QString& function);
// The defaults, then what was remembered for `function` on `db` (columns
// that are gone dropped), then inputs that exist, outputs named after them.
SensorParams ProposedSensorParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberSensorParams(ZrDataBase& db, const ProcessingFunction& function, const SensorParams& params);
// How many output columns `tool` writes (0 for the heading file).
int SensorOutputCount(SensorTool tool);
// The output names `params` give: "<input>_Lag", "<input>_Head",
// "<input>_Grad", "<X>_Fish"/"<Y>_Fish", "<X>_S1"/"<Y>_S1"/"<X>_S2"/"<Y>_S2".
QString SensorOutputName(ZrDataBase& db, SensorTool tool, const SensorParams& params, int which);

// Whether the database's positions are longitude and latitude.
bool SensorIsGeographic(ZrDataBase& db);

// The line job of `tool` with `params` on `db` over `lines`. Empty kernel
// with `error` set when it cannot run (no X and Y columns, a heading file
// that does not read).
LineJob MakeSensorJob(ZrDataBase& db, SensorTool tool, const SensorParams& params, std::vector<int> lines,
                      const QString& caption, QString* error = nullptr);

// The cloverleaf's heading corrections from `lines` of `db` (each line one
// pass) written to params.file. False with `error` set (nothing written)
// when a column is missing or the passes do not give two headings.
bool WriteCloverleafFile(ZrDataBase& db, const SensorParams& params, const std::vector<int>& lines,
                         HeadingTable* table = nullptr, QString* error = nullptr);

} // namespace zr::proc
