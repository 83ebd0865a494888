#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallReferenceReadingDialogs() {}

} // namespace zr::proc
