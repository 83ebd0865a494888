// The qc functions of the processing registry.
#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallQualityControlDialogs() {}

} // namespace zr::proc
