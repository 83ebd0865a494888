#include "processing/launch/ProcessingLaunch.h"

namespace zr::proc {

bool RunProcessingCommand(CMainFrame&, int) { return false; }

void InstallProcessingCommands(CMainFrame&) {}

} // namespace zr::proc
