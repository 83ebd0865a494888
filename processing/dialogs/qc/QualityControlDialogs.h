#pragma once
// The function of the quality-control rows: asks the parameters (the
// family's dialog laid out by the row's tool, or the answer seam); the tests
// that write a column write it inside the run's checkpoint; every tool then
// shows its report in the report window.
#include <functional>

#include "processing/dialogs/qc/QcJob.h"

namespace zr::proc {

struct ProcCall;

// Tests answer the quality-control dialog through this seam: given the
// proposed parameters, fill them and return true for OK, false for Cancel.
// An output left as proposed follows the answered input. Empty: the dialog
// is shown.
using QcAnswer = std::function<bool(QcParams&)>;
void SetQcAnswer(QcAnswer answer);

// 0 when the tool ran (its column written, its report shown), -1 when it was
// cancelled, refused or failed (the database as it was).
int RunQualityControl(ProcCall& call);

} // namespace zr::proc
