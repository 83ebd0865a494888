#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallGravityReductionDialogs() {}

} // namespace zr::proc
