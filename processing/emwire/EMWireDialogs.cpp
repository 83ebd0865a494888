#include "processing/emwire/EMWireDialogs.h"

namespace emwire {

void InstallEMWireCommand()
{
}

} // namespace emwire
