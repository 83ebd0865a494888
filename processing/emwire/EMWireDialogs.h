#pragma once
// The EM wiring map command: the transmitter of an EM survey drawn with its
// station lines on a map.

class CMainFrame;

namespace emwire {

// "EM Wiring Map" of the "Map Tools" menu.
inline constexpr int kCmdEMWiringMap = 33337;

// Hooks the EM wiring map into the map commands. Called once at start-up.
void InstallEMWireCommand();

// Registers the command on one main frame (what the start-up hook does for
// every frame).
void InstallEMWireCommands(CMainFrame& frame);

} // namespace emwire
