#pragma once
// The wavenumber-domain profile functions (Kernel::WavenumberFilters): one
// family in the registry, answered by several dialogs. Each part of the
// family registers its functions by name; the family's function dispatches.
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

// Makes `fn` answer the registry rows named `name` of the family.
void RegisterWavenumberFunction(const char* name, ProcFunction fn);
// The family's function: the registered function of call.function's name;
// -1 (nothing done) for a name nobody registered.
int RunWavenumberFunction(ProcCall& call);

// The filters that multiply the spectrum by a response (continuation,
// derivatives, passes, reduction to the pole, pseudogravity, components,
// Blackman).
void InstallWavenumberFilterDialogs();
// The power spectrum with its depth segments, matched filtering and the drape
// correction.
void InstallSpectrumDialogs();

} // namespace zr::proc
