/*
 * Registers RunGravityReduction as the routine behind Kernel::GravityReductions, which serves the
 * land and marine gravity tools alike.
 */
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/gravity/GravityReductionJob.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

void InstallGravityReductionDialogs() { ProcessingRegistry::SetKernel(Kernel::GravityReductions, RunGravityReduction); }

} // namespace zr::proc
