#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallReferenceFieldDialogs() {}

} // namespace zr::proc
