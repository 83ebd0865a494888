#pragma once
// The geomagnetic reference field as line jobs: what each row asks for and
// proposes (ground, marine, airborne and artifact-survey defaults), and the
// line job that writes the field, the anomaly T - F or the height-corrected
// field into the database.
#include <QString>

#include <functional>
#include <vector>

#include "libs/processing/geomag/FieldColumns.h"
#include "processing/dialogs/LineJobRunner.h"

class CDlgGridView;
class ZrDataBase;

namespace zr::proc {

struct ProcessingFunction;

enum class FieldOperation {
    Channel,     // F (and components) at every sample
    Point,       // one typed position and date: the values shown, F written
    Correction,  // T - F with F computed at every sample
    DeltaT,      // T - F from a column of F
    Height,      // T carried to a reference height along dF/dh
};

enum class FieldSurvey { Ground, Marine, Airborne, Artifact };

struct ReferenceFieldParams {
    FieldOperation operation = FieldOperation::Channel;
    FieldSurvey survey = FieldSurvey::Ground;
    // Positions in the database's stored system.
    QString xColumn, yColumn;
    // Height above the ellipsoid in metres: a column, or the constant.
    QString heightColumn;
    double height = 0.0;
    // Height: the level the field is carried to, m.
    double referenceHeight = 0.0;
    // Date and time (decimal hours) columns; without a date column the typed
    // date (year, month, day) serves every sample; without a time column 0 h.
    QString dateColumn, timeColumn;
    int year = 2024, month = 1, day = 1;
    // Point: the typed position (WGS84 degrees).
    double pointLon = 0.0, pointLat = 0.0;
    // Correction, DeltaT and Height: the measured field T; DeltaT: F.
    QString fieldColumn, normalColumn;
    // The output: F (Channel, Point), T - F (Correction, DeltaT), the
    // corrected field (Height).
    QString output;
    // Channel: further components written when named (empty: not written).
    QString outX, outY, outZ, outD, outI;
    int scope = 2;  // zrtool::ZrLineScope; all lines by default
};

// The operation and survey of a row by its function name; false for a name
// of no reference-field row.
bool ReferenceFieldFunctionOf(const QString& name, FieldOperation& operation, FieldSurvey& survey);

// The dialog's title of an operation (English or Chinese).
QString ReferenceFieldTitle(FieldOperation operation, bool english);

// What the dialog proposes for `function` on `db`: the survey's defaults,
// columns found by their usual names, then what was remembered for this
// database (a remembered column that is gone is dropped).
ReferenceFieldParams ProposedReferenceFieldParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberReferenceFieldParams(ZrDataBase& db, const ProcessingFunction& function,
                                  const ReferenceFieldParams& params);

// The coordinate system (proj4 text) of the X/Y pair on `db`: the entry the
// coordinate tools stored for that pair (the view's when given), else the
// database's own system when the pair is its current one; empty when none.
QString ReferenceFieldSystem(ZrDataBase& db, CDlgGridView* view, const QString& x, const QString& y);

// Where the program reads the field table from, and where a user's newer
// table goes.
QString ReferenceFieldProgramFolder();
QString ReferenceFieldUserFolder();

// The line job of `params` on `db`. Empty kernel, with `error` set, when it
// cannot run: no coordinate system for the positions (the message says where
// to set one), the table missing or damaged, a typed date outside the table.
// A date column outside the table stops the run with a message naming the
// table, the database left as it was.
LineJob MakeReferenceFieldJob(ZrDataBase& db, CDlgGridView* view, const ReferenceFieldParams& params,
                              std::vector<int> lines, const QString& caption, QString* error = nullptr);

// Point: the field at the typed position and date, false with `error` when
// the table cannot be read or does not cover the date.
bool ReferenceFieldAtPoint(const ReferenceFieldParams& params, zr::geomag::FieldVector& out, QString* error);
// The values of a point as the dialog shows them.
QString ReferenceFieldPointText(const zr::geomag::FieldVector& v, bool english);

// Tests and the benchmark answer the dialog through this seam: given the
// proposed parameters, fill them and return true for OK, false for Cancel.
using ReferenceFieldAnswer = std::function<bool(ReferenceFieldParams&)>;
void SetReferenceFieldAnswer(ReferenceFieldAnswer answer);

// The function of the reference-field rows (Kernel::ReferenceField).
int RunReferenceField(ProcCall& call);

} // namespace zr::proc
