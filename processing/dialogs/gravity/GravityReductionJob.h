#pragma once
// The gravity reductions as line jobs: which reduction a registry row runs
// (ground or marine preset), what the dialog proposes for a database, the
// output names and the line job.
#include <QString>

#include <functional>
#include <vector>

#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

enum class GravityTool {
    NormalField,      // reading − normal gravity
    FreeAir,          // + free-air correction of the station's height
    Bouguer,          // − Bouguer slab (marine: + the slab of water replaced by rock)
    InstrumentHeight, // + free air of the meter's height above the station
    Tide,             // + Earth tide
    Eotvos,           // + Eötvös of the ship's speed and course
    HeightDraft,      // + free air of the meter's height above the waterline less the draft
    SpeedCourse,      // speed (m/h) and course (degrees) over the ground
    JulianDay,        // day of the year of each sample
};

struct GravityReductionParams {
    GravityTool tool = GravityTool::NormalField;
    bool marine = false;
    QString gravity;         // the reading or anomaly reduced
    QString latitude;        // geographic latitude, degrees
    QString longitude;       // geographic longitude, degrees
    // Positions from the database's X and Y in its coordinate system,
    // converted to WGS 84 longitude and latitude, instead of the columns.
    bool fromXY = false;
    QString elevation;       // station height (marine Bouguer: water depth), m
    QString density;         // density column; empty takes `densityValue`
    QString date;            // date column; empty takes `typedDate`
    QString time;            // time of day, decimal hours UT
    double typedDate = 0;    // date value for a database without a date column
    double densityValue = 2.67;
    double height = 0;       // instrument height or meter height above the waterline, m
    double draft = 0;        // ship's draft, m
    int ellipsoid = 0;       // 0 GRS80, 1 WGS84
    int freeAirOrder = 0;    // 0 first order (0.3086 mGal/m), 1 second order
    bool curvature = false;  // Bullard B
    double tideFactor = 1.16;
    int halfWindow = 5;      // Eötvös, speed and course: samples either side
    QString output;
    QString output2;         // speed and course: the course
    int scope = 2;           // zrtool::ZrLineScope; all lines
};

// The reduction of a registry row by its name; false for a row that is not one.
bool GravityToolOf(const char* functionName, GravityTool& tool, bool& marine);
QString GravityToolTitle(GravityTool tool);

// The defaults of a tool (ground or marine): density 2.67 g/cm³ on land,
// 1.64 (rock less sea water) at sea; GRS80; first-order free air.
GravityReductionParams DefaultGravityParams(GravityTool tool, bool marine);
// The output names: Gravity_NF, Gravity_FA, Gravity_BA, Gravity_IH,
// Gravity_TC, Gravity_EC, Gravity_HD; Speed and Course; JulianDay.
QString GravityOutputName(GravityTool tool, bool second = false);

// Which inputs the tool takes.
bool GravityUsesGravity(GravityTool tool);
bool GravityUsesLatitude(const GravityReductionParams& p);
bool GravityUsesLongitude(GravityTool tool);
bool GravityUsesElevation(GravityTool tool);
bool GravityUsesTime(GravityTool tool);

// The proposal for `function` on `db`: defaults, then what was remembered
// for this database (columns still there), else columns found by name
// (Lat/Latitude, Lon/Longitude, Elevation/Height/Elev, Date, Time, Gravity).
GravityReductionParams ProposedGravityParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberGravityParams(ZrDataBase& db, const ProcessingFunction& function, const GravityReductionParams& p);

// The line job of `p` over `lines`. With `fromXY`, `latitude` and
// `longitude` name the Y and X columns and `system` is the database's proj4
// text; an empty kernel, with `error` set, when it does not convert.
LineJob MakeGravityJob(const GravityReductionParams& p, std::vector<int> lines, const QString& caption,
                       const QString& system = QString(), QString* error = nullptr);

// Tests answer the dialog through this seam (true: OK). Empty: the dialog.
using GravityReductionAnswer = std::function<bool(GravityReductionParams&)>;
void SetGravityReductionAnswer(GravityReductionAnswer answer);

// The function of the gravity-reduction rows.
int RunGravityReduction(ProcCall& call);

} // namespace zr::proc
