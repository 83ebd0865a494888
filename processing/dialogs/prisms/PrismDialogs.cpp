// The prism family's function: the terrain corrections and the 3-D gravity
// and magnetic forward model, told apart by the row's name.
#include <string_view>

#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/prisms/ForwardModelJob.h"
#include "processing/dialogs/prisms/TerrainCorrectionJob.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

namespace {

int RunPrismFunction(ProcCall& call)
{
    if (!call.function)
        return -1;
    if (std::string_view(call.function->name) == "GraMag3DForwardDlg")
        return RunForwardModel(call);
    TerrainZone zone = TerrainZone::MidFar;
    if (TerrainZoneOf(call.function->name, zone))
        return RunTerrainCorrection(call);
    return NotAvailable(call);
}

} // namespace

void InstallPrismDialogs() { ProcessingRegistry::SetKernel(Kernel::Prisms, RunPrismFunction); }

} // namespace zr::proc
