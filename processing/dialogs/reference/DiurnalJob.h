#pragma once
// The diurnal correction as a line job: one base station (ground, marine,
// airborne, artifact search) or several weighted by inverse distance
// (airborne, several stations). The base databases are read whole before the
// run and never written; the survey's field column gets
// T − (B(t) − datum) in a new column beside it.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcCall;

enum class DiurnalKind { Ground, Marine, Airborne, Multiple, Artifact };

// The kind of a row of the base-station family (by function name); false for
// a row that is not a diurnal correction.
bool DiurnalKindOf(const QString& function, DiurnalKind& kind);

struct DiurnalParams {
    DiurnalKind kind = DiurnalKind::Ground;
    // The base databases' paths (one for every kind but Multiple).
    QStringList bases;
    // Base columns, named alike in every base; an empty date takes
    // `baseTypedDate` (a date value, ProcessTools::SetYYMMDD).
    QString baseDate, baseTime, baseField;
    double baseTypedDate = 0;
    // Survey columns; an empty date takes `typedDate`.
    QString date, time, field;
    double typedDate = 0;
    // Datum: each base's mean, or `datum` typed.
    bool typedDatum = false;
    double datum = 0;
    // Base readings farther apart than this (seconds) give null between them.
    double tolerance = 0;
    // Several stations: the power of the inverse distance.
    double power = 2;
    QString output;
    int scope = 2; // zrtool::ZrLineScope
};

// The dialog's title of a kind.
QString DiurnalTitle(DiurnalKind kind);
// Defaults: the base-reading gap bridged (ground 300 s, marine 600 s,
// airborne 60 s, artifact search 120 s), the base mean as datum.
DiurnalParams DefaultDiurnalParams(DiurnalKind kind);
// "<field>_DC".
QString DiurnalOutputName(const DiurnalParams& params);
// The databases a base may come from: `databases` without `survey`.
std::vector<ZrDataBase*> DiurnalBaseCandidates(const ProcCall& call);
// What the dialog proposes: defaults, the inputs remembered for this database,
// else columns named like date, time and the field; the first candidate base.
DiurnalParams ProposedDiurnalParams(ZrDataBase& db, const ProcCall& call, DiurnalKind kind);
void RememberDiurnalParams(ZrDataBase& db, const QString& function, const DiurnalParams& params);

// The line job of `params` (bases already found, in the order of
// params.bases). Empty kernel and `error` set when a base lacks a column,
// holds no valid reading or lacks a position (several stations).
LineJob MakeDiurnalJob(ZrDataBase& db, const std::vector<ZrDataBase*>& bases, const DiurnalParams& params,
                       std::vector<int> lines, const QString& caption, QString* error);

// Tests and the benchmark answer the dialog through this seam (as the
// profile filters' seam). Empty: the dialog is shown.
using DiurnalAnswer = std::function<bool(DiurnalParams&)>;
void SetDiurnalAnswer(DiurnalAnswer answer);
const DiurnalAnswer& CurrentDiurnalAnswer();

// A date value as "yyyy-MM-dd" (empty for none) and back (false for no
// calendar day).
QString DiurnalDateText(double date);
bool ParseDiurnalDate(const QString& text, double& date);

// The function of the diurnal rows: asks, finds the bases (open windows, else
// read by file), runs. 0 done, -1 cancelled, refused or failed.
int RunDiurnalCorrection(ProcCall& call);

} // namespace zr::proc
