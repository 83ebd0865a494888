#pragma once
// The quality-control functions as tools over a database's lines: which tool
// and survey a command's function is, what each proposes (its defaults by
// survey, the inputs remembered for the database), and the work: the noise,
// difference or flag column of the tests that write one (a line job) and the
// report every tool gives.
//
// Four families share one parameter set and one dialog laid out by family:
// noise (fourth difference, static and dynamic noise), consistency and system
// error, diurnal variation and disturbed days, flight statistics (duration,
// altitude, workload, yaw, acquisition, density).
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

#include "libs/processing/qc/QcReport.h"
#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcessingFunction;

enum class QcTool {
    FourthDifference, // normalised fourth difference of a column
    StaticNoise,      // residuals of a running straight line, recorded standing still
    DynamicNoise,     // the same while moving, against time or distance
    Consistency,      // two sensors or meters read side by side
    SystemError,      // a measured column against a reference column
    DisturbedDays,    // a base station's days judged against limits: a flag column
    DiurnalStatistics, // the same as a report only
    Duration,
    Altitude,
    Workload,
    Yaw,
    Acquisition,
    Density,
    Unknown
};

enum class QcFamily { Noise, Consistency, Diurnal, Flight };
enum class QcSurvey { Ground, Marine, Airborne };

QcTool QcToolOf(const QString& function);
QcSurvey QcSurveyOf(const QString& function);
QcFamily QcFamilyOf(QcTool tool);
// Whether the tool has a column to write (noise, difference, flag).
bool QcWritesColumn(QcTool tool);
// Whether `function` writes one: its tool has a column and its row's shape
// is Single (the Report rows of the same tools only report).
bool QcWritesColumn(const ProcessingFunction& function);
QString QcToolTitle(QcTool tool);
QString QcFamilyTitle(QcFamily family);

// The noise methods.
enum QcNoiseMethod : int { kQcFourthDifference = 0, kQcLinearFit = 1 };

// What the quality-control dialogs ask for.
struct QcParams {
    QString input;  // the column tested (noise, diurnal); first sensor; measured column
    QString input2; // second sensor; reference column
    QString output; // the column written (tools that write one)
    int scope = 2;  // zrtool::ZrLineScope; all lines by default
    // Noise.
    int method = kQcFourthDifference;
    int window = 5;        // samples of the running straight line (odd, >= 3)
    QString abscissa;      // the line's abscissa for the fit; empty: the sample number
    // Time: a date column (empty: every sample on `surveyDate`) and a time
    // of day column in decimal hours.
    QString dateColumn;
    QString timeColumn;
    double surveyDate = 0; // a date value (ProcessTools::SetYYMMDD)
    // Diurnal limits.
    double chordMinutes = 10;
    double chordLimit = 3;      // nT from the chord
    double rangeLimit = 0;      // nT over a day; 0: not checked
    double rateLimit = 0;       // nT per minute; 0: not checked
    // Flight statistics.
    QString altitude;
    double altitudeLow = 0, altitudeHigh = 0; // 0 and 0: no band
    QString group;          // workload: the flight column; empty: grouped by date
    double maxStepSeconds = 0; // acquisition: a longer time step is a gap; 0: not checked
    double yawLimit = 0;    // metres; 0: no limit
};

QcParams DefaultQcParams(const QString& function);
// The defaults, then what was remembered for `function` on `db` (columns
// that are gone dropped), then columns found by name and format.
QcParams ProposedQcParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberQcParams(ZrDataBase& db, const ProcessingFunction& function, const QcParams& params);
// The proposed output column: "<input>_Noise", "<input>_Diff", "<input>_Flag".
QString QcOutputName(QcTool tool, const QcParams& params);

// The line job of a tool that writes a column, over `lines`; each line's row
// goes into `report` (its columns set here), the totals into `totals`. Empty
// kernel with `error` when it cannot run.
// What a written run adds up over its lines.
struct QcTotals {
    StatisticsAccumulator values;       // every noise or difference written
    double relativeSum = 0;             // consistency: sum of relative errors over the pairs
    std::size_t relativeCount = 0;
};
LineJob MakeQcJob(ZrDataBase& db, QcTool tool, const QcParams& params, std::vector<int> lines, const QString& caption,
                  std::shared_ptr<QcReport> report, std::shared_ptr<QcTotals> totals, QString* error = nullptr);

// The row of the totals after a job's lines ("All lines").
void AddQcTotalsRow(QcTool tool, const QcTotals& totals, QcReport& report);

// The report of `tool` over `lines` of `db`, read only. For the diurnal tools
// `flags` (may be null) receives one flag column per line (1: the sample's
// day is disturbed, 0: quiet, null where the reading is). False with `error`
// (naming the column or the line) when it cannot be made.
bool MakeQcReport(ZrDataBase& db, QcTool tool, const QcParams& params, const std::vector<int>& lines,
                  QcReport& report, std::vector<std::vector<double>>* flags = nullptr, QString* error = nullptr);

} // namespace zr::proc
