#include "coords/ZrCoordCommands.h"

namespace zr {

void InstallCoordinateTools()
{
}

} // namespace zr
