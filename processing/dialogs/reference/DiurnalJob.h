#pragma once
// The diurnal correction as a line job: one base station (ground, marine,
// airborne, artifact search) or several weighted by inverse distance
// (airborne, several stations). The base databases are read whole before the
// run and never written; the survey's field column gets
// T − (B(t) − datum) in a new column beside it.
//
// The same entries serve two more tools of the base station: matching, which
// writes a new database of the survey's lines with the base reading at each
// sample's time in a column of its own (marine, airborne), and the reduction
// of a base file, which despikes its readings by a running median and
// resamples them to a fixed interval in the base database itself.
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;
namespace zrtool {
class ZrSecondDatabase;
}

namespace zr::proc {

struct ProcCall;
class ReferenceSeries;

enum class DiurnalKind { Ground, Marine, Airborne, Multiple, Artifact, MarineMatch, AirborneMatch, Reduction };

// Whether a kind matches into a new database, reduces the base, or uses the
// survey's field (the corrections).
bool IsMatchKind(DiurnalKind kind);
inline bool IsReductionKind(DiurnalKind kind) { return kind == DiurnalKind::Reduction; }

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
    // The corrected field's column; matching: the base column of the new
    // database.
    QString output;
    int scope = 2; // zrtool::ZrLineScope
    // Matching: the new database's file.
    QString resultPath;
    // Reduction: a reading farther than `threshold` from the running median
    // of `window` readings is a spike; the readings are then resampled every
    // `interval` seconds (null across a gap wider than `tolerance`).
    int window = 11;
    double threshold = 5;
    double interval = 1;
};

// Helpers the reference-reading jobs share.
// The first numeric column whose name contains one of `words` (tried in
// order, ignoring case); empty when none.
QString ReferenceColumnNamed(ZrDataBase& db, std::initializer_list<const char*> words);
// Whether `name` is a numeric column of `db`.
bool ReferenceHasNumeric(ZrDataBase& db, const QString& name);
// The values of `column` over `lines` (every line when empty), one line
// after another, each line as long as its point count.
void ReferenceReadColumn(ZrDataBase& db, int column, const std::vector<int>& lines, std::vector<double>& out);

// The dialog's title of a kind.
QString DiurnalTitle(DiurnalKind kind);
// Defaults: the base-reading gap bridged (ground 300 s, marine 600 s,
// airborne 60 s, artifact search 120 s), the base mean as datum.
DiurnalParams DefaultDiurnalParams(DiurnalKind kind);
// "<field>_DC"; matching: "<base field>_Base"; reduction: none (in place).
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

// One base's readings (its date or typed date, time and field columns of
// `params`, every line) as a series; false with `error` naming the base and
// the column when one is missing or no reading is valid.
bool ReadReferenceBase(ZrDataBase& base, const DiurnalParams& params, ReferenceSeries& series, QString& error);

// The entries of a run: from the answer seam, else from the dialog. False
// when cancelled.
bool AskDiurnalParams(ProcCall& call, DiurnalParams& params);
// The bases of `params`: an open database of that file (the call's own
// included), else the file read (kept in `read`). False with `error` when a
// file cannot be read.
bool FindDiurnalBases(ProcCall& call, const DiurnalParams& params, std::vector<ZrDataBase*>& bases,
                      std::vector<std::unique_ptr<zrtool::ZrSecondDatabase>>& read, QString& error);

// The start every run of the family makes: the entries asked (from the
// answer seam or the dialog), the caption, and, when `findBases`, the bases.
struct DiurnalRunStart {
    DiurnalParams params;
    QString caption;
    std::vector<ZrDataBase*> bases;
    std::vector<std::unique_ptr<zrtool::ZrSecondDatabase>> read;
    // Shows `text` as the run's warning; returns -1, the run's answer.
    int Refuse(const ProcCall& call, const QString& text) const;
};
// False when the run ends there: cancelled, or a base that cannot be read
// (already said).
bool StartDiurnalRun(ProcCall& call, DiurnalKind kind, bool findBases, DiurnalRunStart& run);

// Matching: "<survey>_Matched.zdb" beside the survey.
QString DefaultMatchPath(ZrDataBase& survey);

// The function of the diurnal rows: asks, finds the bases (open windows, else
// read by file), runs. 0 done, -1 cancelled, refused or failed.
int RunDiurnalCorrection(ProcCall& call);
// Matching: the new database written through a build-first-then-swap file,
// its path in call.result[0] for the frame to open. 0 done, -1 otherwise.
int RunDiurnalMatch(ProcCall& call);
// Reduction: the base database (one of the open ones, the survey's own
// window included) changed in the run of the call, so a cancel or a failure
// returns both to where they were. 0 done, -1 otherwise.
int RunDiurnalReduction(ProcCall& call);

} // namespace zr::proc
