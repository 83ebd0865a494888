// Placeholder installer until the terrain-correction and forward-model
// dialogs are built.
#include "processing/dialogs/CorrectionDialogs.h"

namespace zr::proc {

void InstallPrismDialogs() {}

} // namespace zr::proc
