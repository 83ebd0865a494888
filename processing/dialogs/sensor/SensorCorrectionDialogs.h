#pragma once
// The function of the sensor and position correction rows: asks the
// parameters (the dialog laid out by the row's tool, or the answer seam),
// then corrects the lines or, for a cloverleaf, writes the heading
// correction file.
#include <functional>

#include "processing/dialogs/sensor/SensorJob.h"

namespace zr::proc {

struct ProcCall;

// Tests answer the sensor dialog through this seam: given the proposed
// parameters, fill them and return true for OK, false for Cancel. Outputs
// left as proposed follow the answered inputs. Empty: the dialog is shown.
using SensorAnswer = std::function<bool(SensorParams&)>;
void SetSensorAnswer(SensorAnswer answer);

// 0 when the lines were corrected (or the file written), -1 when the run was
// cancelled, refused or failed (the database and the file as they were).
int RunSensorCorrection(ProcCall& call);

} // namespace zr::proc
