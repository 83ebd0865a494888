// Placeholder installer until the spectrum, matched-filter and drape dialogs
// are built.
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"

namespace zr::proc {

void InstallSpectrumDialogs() {}

} // namespace zr::proc
