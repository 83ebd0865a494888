#pragma once
// The EM wiring map command: the transmitter of an EM survey drawn with its
// station lines on a map.

namespace emwire {

// Hooks the EM wiring map into the map commands. Called once at start-up.
void InstallEMWireCommand();

} // namespace emwire
