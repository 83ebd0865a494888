#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallSensorCorrectionDialogs() {}

} // namespace zr::proc
