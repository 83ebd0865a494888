#pragma once
// Crossovers and levelling as tools over a database's lines: which tool a
// command's function is, what its dialog proposes (inputs remembered for the
// database), the tracks read from the lines (a line of type "T" is a tie),
// the crossover table written as a result database and the reports.
//
// The run itself (RunLevelling) asks the parameters, checks them, then does
// the work on a worker thread inside the call's checkpoint: a refusal, a
// failure or a cancel leaves the database and the result file as they were.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "libs/processing/levelling/Crossovers.h"
#include "libs/processing/levelling/Levelling.h"
#include "libs/processing/qc/QcReport.h"

class CDlgProgressVastel;
class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

enum class LevelTool {
    Crossovers, // the crossover table of lines and ties
    Median,     // median ("statistical") levelling
    System,     // least-squares system levelling
    Point,      // levelling to control values
    Repeat,     // accuracy of repeated lines
    Unknown
};

LevelTool LevelToolOf(const QString& function);
QString LevelToolTitle(LevelTool tool);

// What the levelling dialog asks for.
struct LevelParams {
    QString x, y;  // position columns
    QString value; // the column levelled (or compared at the crossings)
    // Median, system and point levelling: the levelled column.
    QString output;
    int scope = 2; // zrtool::ZrLineScope; all lines by default
    // System levelling: a trend beside the constant (LevelTrend as int), the
    // time of day (hours) and date columns a trend in time reads, and the
    // datum line (its full name, "T1") whose level is held.
    int trend = 0;
    QString time;
    QString date;
    QString datum;
    // Median levelling: passes over lines and ties.
    int iterations = 1;
    // Point levelling: the control values from a column (non-null where a
    // control value stands), or one typed value at a typed distance along
    // every line.
    bool typedControl = false;
    QString control;
    double controlValue = 0;
    double controlDistance = 0;
    // Repeat-line accuracy: the repeats of one line, by full name.
    QStringList repeats;
    // The result database's file (crossovers, median, system, point).
    QString result;
};

// The suffix of the levelled column: "<input>_Lev".
QString LevelOutputName(const QString& input);
// The defaults, then what was remembered for `function` on `db` (columns and
// lines that are gone dropped).
LevelParams ProposedLevelParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberLevelParams(ZrDataBase& db, const ProcessingFunction& function, const LevelParams& params);
// Whether line `index` of `db` is a tie (its type is "T").
bool IsTieLine(ZrDataBase& db, int index);
// The numeric columns of `db`, and the full names of its lines, in order.
QStringList LevelNumericColumns(ZrDataBase& db);
QStringList LevelLineNames(ZrDataBase& db);

// The tracks of `lines` read from `db` (X, Y, value and, with `withTime`,
// seconds from the time and date columns), each with the line's index as id.
struct LevelInput {
    struct Line {
        int index = -1;
        QString name;
        bool tie = false;
        std::vector<double> x, y, value, time;
    };
    std::vector<Line> lines;
    bool geographic = false;
    // The value column's unit and decimals, for the tables written from it.
    QString unit;
    int decimals = 2;
    std::vector<LevelTrack> Tracks() const;
    std::vector<LevelTrackInfo> Infos() const;
    const Line* Find(int index) const;
};
bool ReadLevelInput(ZrDataBase& db, const LevelParams& params, const std::vector<int>& lines, bool withTime,
                    LevelInput& out, QString* error = nullptr);

// The crossovers of the input's lines with its ties. False with `error`
// naming the fault: no tie among the lines, no line, ties that cross no
// line.
bool LevelCrossovers(const LevelInput& input, std::vector<Crossover>& out, QString* error = nullptr,
                     const ProcessingFeedback* feedback = nullptr);

// Writes the crossover table as a new database at `path` (replacing a file
// there): one line per tie with one row per crossing in order along the tie,
// columns X, Y, Line, Tie (text: the line names), LineValue, TieValue,
// Difference (line minus tie), LineDistance, TieDistance and, with
// corrections, Levelled (the difference after levelling). The positions
// carry the source's coordinate system.
bool WriteCrossoverDatabase(const QString& path, ZrDataBase& source, const LevelInput& input,
                            const std::vector<Crossover>& crossovers,
                            const std::vector<TrackCorrection>* corrections, LevelTrend trend,
                            QString* error = nullptr);

// The levelling report: crossover RMS before and after in the notes, one row
// per line and tie (Line, Type, Crossings, Constant, Slope, Adjusted).
QcReport LevellingReport(const QString& title, const LevelInput& input, const std::vector<Crossover>& crossovers,
                         const std::vector<TrackCorrection>& corrections, LevelTrend trend, const QString& datum);

// Tests answer the levelling dialog through this seam: given the proposed
// parameters, fill them and return true for OK, false for Cancel. Empty: the
// dialog is shown.
using LevelAnswer = std::function<bool(LevelParams&)>;
void SetLevellingAnswer(LevelAnswer answer);
// Tests take the reports here instead of the report window. Empty: the
// report window shows them.
using LevelReportSink = std::function<void(const QcReport&)>;
void SetLevellingReportSink(LevelReportSink sink);
// Tests see the progress dialog of the work on every poll (and press its
// Cancel) through this seam. Empty: nothing.
using LevelPoll = std::function<void(CDlgProgressVastel&)>;
void SetLevellingPoll(LevelPoll poll);
// What the seams hold now.
const LevelAnswer& LevellingAnswer();
const LevelReportSink& LevellingReportSink();
const LevelPoll& LevellingPoll();

// The function of the levelling rows. 0 when the run ended (the result path
// set for the tools that write one), -1 when it was cancelled, refused or
// failed (the database and the result file as they were).
int RunLevelling(ProcCall& call);

} // namespace zr::proc
