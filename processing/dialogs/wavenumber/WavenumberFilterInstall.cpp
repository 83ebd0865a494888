// The response filters of the 1D Filter and Artifact Detection menus: one
// dialog and one line job for the thirteen rows, each row its preset.
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "processing/dialogs/wavenumber/WavenumberFilterJob.h"

namespace zr::proc {

void InstallWavenumberFilterDialogs()
{
    for (const char* name : WavenumberFilterFunctions())
        RegisterWavenumberFunction(name, RunWavenumberFilter);
}

} // namespace zr::proc
