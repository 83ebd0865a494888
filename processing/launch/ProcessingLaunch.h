#pragma once
// The processing commands of the main frame: each finds the database it
// works on, calls its function in its call shape and takes back what the
// function produced (refresh, result databases, grids, 3-D maps).
class CMainFrame;

namespace zr::proc {

// Runs processing command `id`. False when nothing ran (unknown id, no
// database found, the window busy).
bool RunProcessingCommand(CMainFrame& frame, int id);

// Registers every processing command id that no other installer answers.
// Runs after the database, coordinate and map installers.
void InstallProcessingCommands(CMainFrame& frame);

} // namespace zr::proc
