#pragma once
// Meter readings to milligals by a calibration table held in another open
// database (its reading and value columns, all lines): piecewise linear
// between the table's points, exact at them, null outside the table.
#include <QString>

#include <functional>
#include <vector>

#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcCall;

struct CalibrationParams {
    QString table;        // the table database's path
    QString tableReading; // its meter-reading column
    QString tableValue;   // its milligal column
    QString reading;      // the survey's meter-reading column
    QString output;
    int scope = 2;        // zrtool::ZrLineScope
};

QString CalibrationTitle();
// "<reading>_mGal".
QString CalibrationOutputName(const CalibrationParams& params);
CalibrationParams ProposedCalibrationParams(ZrDataBase& db, const ProcCall& call);
void RememberCalibrationParams(ZrDataBase& db, const QString& function, const CalibrationParams& params);

// The line job over `lines`; empty kernel with `error` naming the table and
// its column when the table cannot be read (a missing column, fewer than two
// points, two points at one reading).
LineJob MakeCalibrationJob(ZrDataBase& db, ZrDataBase* table, const CalibrationParams& params,
                           std::vector<int> lines, const QString& caption, QString* error);

using CalibrationAnswer = std::function<bool(CalibrationParams&)>;
void SetCalibrationAnswer(CalibrationAnswer answer);
const CalibrationAnswer& CurrentCalibrationAnswer();

// The function of the "Read Scale->Gravity" row: 0 done, -1 otherwise.
int RunMeterCalibration(ProcCall& call);

} // namespace zr::proc
