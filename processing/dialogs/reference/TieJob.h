#pragma once
// Readings tied to a base, as line jobs on the database of the call:
//   - gravity meter drift, linear in time between the base occupations the
//     user marks by a station name or a flag column (occupations gathered
//     over every line of the run, so a loop may span lines);
//   - the drift between two typed readings at a base point (a ship's port
//     calls before and after a cruise);
//   - absolute gravity: the offset that makes a base's reading equal its
//     known absolute value, added to every reading;
//   - a base station's clock moved to the local time of a survey at another
//     longitude (Δλ/15° hours), with its date when it has one.
// Corrected readings are relative to the first base reading in time; outside
// the span of the base readings they are null.
#include <QString>

#include <functional>
#include <vector>

#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcCall;

enum class TieKind { Drift, BaseComparison, Absolute, LongitudeShift };

// The kind of a row (by function name); false for another row.
bool TieKindOf(const QString& function, TieKind& kind);

struct TieParams {
    TieKind kind = TieKind::Drift;
    // The samples' date (empty: `typedDate`, a date value) and time of day
    // (decimal hours).
    QString date;
    double typedDate = 0;
    QString time;
    // The readings (drift, base comparison, absolute gravity).
    QString reading;
    // Drift: the base occupations are the samples whose `stationColumn`
    // (text or numeric) reads `baseName`, or, `byFlag`, whose `flagColumn`
    // is not 0.
    bool byFlag = false;
    QString stationColumn;
    QString baseName;
    QString flagColumn;
    // Base comparison: the two base readings and their times (real seconds,
    // ProcessTools::GetDateTimeKey).
    double firstTime = 0, firstReading = 0;
    double secondTime = 0, secondReading = 0;
    // Absolute gravity: the meter's reading at the base and the base's
    // absolute gravity (mGal).
    double baseReading = 0, baseValue = 0;
    // Longitude shift: the station's and the survey's longitude (degrees).
    double stationLongitude = 0, surveyLongitude = 0;
    // The output column (the shifted time for the longitude shift) and, for
    // the longitude shift of a base with a date column, the shifted date.
    QString output;
    QString output2;
    int scope = 2; // zrtool::ZrLineScope
};

QString TieTitle(TieKind kind);
// "<reading>_DR" (drift, base comparison), "<reading>_Abs", "<time>_LT" and
// "<date>_LT".
QString TieOutputName(const TieParams& params);
QString TieOutput2Name(const TieParams& params);
// Defaults, what was remembered for this database and function, else
// columns named like date, time, reading, station and base.
TieParams ProposedTieParams(ZrDataBase& db, const ProcCall& call, TieKind kind);
void RememberTieParams(ZrDataBase& db, const QString& function, const TieParams& params);

// The line job of `params` over `lines`: an empty kernel and `error` set
// when it cannot run (a missing column, fewer than two base occupations,
// a time shift that moves a base without a date column across midnight).
LineJob MakeTieJob(ZrDataBase& db, const TieParams& params, std::vector<int> lines, const QString& caption,
                   QString* error);

// A date and time typed as "yyyy-mm-dd hh:mm:ss" (seconds optional) as real
// seconds, and back.
bool ParseTieDateTime(const QString& text, double& seconds);
QString TieDateTimeText(double seconds);

using TieAnswer = std::function<bool(TieParams&)>;
void SetTieAnswer(TieAnswer answer);
const TieAnswer& CurrentTieAnswer();

// The function of the rows: 0 done, -1 cancelled, refused or failed.
int RunReadingTie(ProcCall& call);

} // namespace zr::proc
