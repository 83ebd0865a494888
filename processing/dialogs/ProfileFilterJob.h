#pragma once
// The space-domain profile filters as line jobs: what each filter proposes
// (its defaults, the inputs remembered for the database), the output names
// it derives from its input and parameters, and the line job that runs it.
#include <QString>

#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/ProcessingDialogs.h"

class ZrDataBase;

namespace zr::proc {

struct ProcessingFunction;

// The filter of a row's variant (the artifact preset removed) and whether the
// row is an artifact-detection preset.
int ProfileFilterOf(int variant);
bool IsArtifactPreset(int variant);
bool IsArrayProfileFilter(int filter);
// Whether the filter takes a window in metres as well as in samples.
bool ProfileFilterHasMetres(int filter);

// The dialog's title for a row's variant.
QString ProfileFilterTitle(int variant);

// Defaults of a row's variant. Ground magnetic surveys for buried objects
// (the artifact presets) have dense readings over small sources: shorter
// windows (moving average 5 samples, curve smoothing 7) and a stiffer fit
// (spline factor 1) keep their short anomalies.
ProfileFilterParams DefaultProfileFilterParams(int variant);

// What the dialog proposes for `function` on `db`: the defaults, then what
// was remembered for this database (a remembered column that is gone is
// dropped), then inputs that exist (the X and Y columns for track fitting,
// else the first plain numeric column or array), outputs named after them.
ProfileFilterParams ProposedProfileFilterParams(ZrDataBase& db, const ProcessingFunction& function);
// Remembers `params` for `function` on `db`.
void RememberProfileFilterParams(ZrDataBase& db, const ProcessingFunction& function,
                                 const ProfileFilterParams& params);

// The output names `params` give: "<input>_MA11", "<input>_MA50m",
// "<input>_SG11", "<input>_SP10", "<input>_Reg1" with "<input>_Res1",
// "<X>_Fit" with "<Y>_Fit". `second` is the second output (regional
// residual, fitted Y); empty for filters with one output.
QString ProfileFilterOutputName(const ProfileFilterParams& params, bool second = false);

// The line job of `params` on `db` over `lines` (`caption` for messages).
// Empty kernel, with `error` set, when `params` cannot run on `db` (a window
// in metres without X and Y columns).
LineJob MakeProfileFilterJob(ZrDataBase& db, const ProfileFilterParams& params, std::vector<int> lines,
                             const QString& caption, QString* error = nullptr);

} // namespace zr::proc
