// Placeholder installer until the response filters' dialogs are built.
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"

namespace zr::proc {

void InstallWavenumberFilterDialogs() {}

} // namespace zr::proc
