// The levelling functions of the processing registry.
#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallLevellingDialogs() {}

} // namespace zr::proc
