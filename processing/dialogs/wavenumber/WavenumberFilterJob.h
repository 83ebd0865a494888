#pragma once
// The wavenumber-domain response filters as line jobs: which filter each row
// is, what it proposes (its defaults and the inputs remembered for the
// database), the output name it derives from its input and parameters, and
// the line job that runs it on the lines' distance from X and Y.
#include <QString>

#include <functional>
#include <vector>

#include "libs/processing/filters/WavenumberFilters.h"
#include "processing/dialogs/LineJobRunner.h"

class CDlgGridView;
class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

// What the dialog asks for.
struct WavenumberFilterDialogParams {
    WavenumberFilterParams filter;
    QString input;
    QString output;
    int scope = 2; // zrtool::ZrLineScope; all lines by default
    // Null gaps of at most this many samples are bridged (0: none).
    int gapSamples = 0;
    // The 2-D responses: the strike across each line's mean direction (lines
    // are laid across the strike), else filter.strike for every line.
    bool strikeAcrossLine = true;
    // Continuation downward: the regularising cut-off computed for each line
    // from its spacing and the depth (DefaultDownwardCutoff), else typed.
    bool automaticDownwardCutoff = true;
    // Distance between samples when the database has no X and Y, m.
    double spacing = 1.0;
};

// The rows: false for a name of no response-filter row.
bool WavenumberFilterKindOf(const QString& function, WavenumberFilterKind& kind);
// The artifact-detection presets (dense readings over small sources).
bool IsArtifactWavenumberPreset(const QString& function);
// The rows that offer a high-pass or a low-pass (ideal or cosine roll-off):
// the filter's kind is then HighPass or LowPass.
bool WavenumberFilterChoosesPass(const QString& function);
// The names of the rows, in menu order.
std::vector<const char*> WavenumberFilterFunctions();

QString WavenumberFilterTitle(const QString& function);

// Defaults of a row. The artifact presets are for readings a metre or less
// apart over sources a few metres deep: their pass is a low-pass at 5 m that
// removes the readings' noise (the 1D Filter menu's a high-pass at 1000 m
// that removes the regional field).
WavenumberFilterDialogParams DefaultWavenumberFilterParams(const QString& function);

// What the dialog proposes for `function` on `db`: the defaults (the field's
// direction and intensity from the reference field at the current line when
// it can be had), then what was remembered for this database (a remembered
// column that is gone is dropped), then the first plain numeric column, the
// output named after it.
WavenumberFilterDialogParams ProposedWavenumberFilterParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberWavenumberFilterParams(ZrDataBase& db, const ProcessingFunction& function,
                                    const WavenumberFilterDialogParams& params);

// "<input>_UC100", "<input>_DC50", "<input>_VD1", "<input>_HD1", "<input>_RTP",
// "<input>_HP1000", "<input>_LP5", "<input>_BW500" (Butterworth), "<input>_BP2000_200", "<input>_PG",
// "<input>_HC", "<input>_VC", "<input>_BK500".
QString WavenumberFilterOutputName(const WavenumberFilterDialogParams& params);

// The unit of the output: the input's, per metre for derivatives, mGal for
// pseudogravity.
QString WavenumberFilterOutputUnit(WavenumberFilterKind kind, double derivativeOrder, const QString& inputUnit);

// The message for a parameter problem (English or Chinese by the language
// setting).
QString WavenumberFilterProblemText(WavenumberFilterProblem problem);

// The geomagnetic reference field at the mean position of line `line` on
// its first dated sample (without a date column, the survey date the
// reference-field tools propose for the database): inclination and
// declination in degrees, intensity in nT. False with `error` when the
// positions have no coordinate system, the line no position, or the table
// cannot be read or does not cover the date.
bool ReferenceFieldOfLine(ZrDataBase& db, CDlgGridView* view, int line, double& inclination, double& declination,
                          double& intensity, QString* error = nullptr);

// The line job of `params` on `db` over `lines`. Empty kernel, with `error`
// set, when the parameters cannot make a response.
LineJob MakeWavenumberFilterJob(ZrDataBase& db, const WavenumberFilterDialogParams& params, std::vector<int> lines,
                                const QString& caption, QString* error = nullptr);

// Tests and the benchmark answer the dialog through this seam: given the
// proposed parameters, fill them and return true for OK, false for Cancel.
// An output left as proposed follows the answered parameters.
using WavenumberFilterAnswer = std::function<bool(WavenumberFilterDialogParams&)>;
void SetWavenumberFilterAnswer(WavenumberFilterAnswer answer);

// The function of the response-filter rows: asks the parameters (the
// dialog, or the answer seam), -1 on Cancel; then filters the lines of
// call.db. 0 when done, -1 when refused, cancelled or failed.
int RunWavenumberFilter(ProcCall& call);

} // namespace zr::proc
