#pragma once
// Hooks every part of the program into the application before it starts:
// the document windows, the import and tool commands, the map services.
// Shared by the program and by the build tools that need the program's
// whole set of commands (the help's command reference).

namespace zr {

// Call once, after the QApplication and the CZoralApp are made and before
// CZoralApp::InitInstance().
void InstallProgramParts();

} // namespace zr
