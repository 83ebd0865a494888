// The lineedit functions of the processing registry.
#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallLineEditingDialogs() {}

} // namespace zr::proc
