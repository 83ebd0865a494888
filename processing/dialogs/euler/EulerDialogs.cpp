// Placeholder installer until the Euler dialogs are built.
#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallEulerDialogs() {}

} // namespace zr::proc
