#pragma once
// Connects the windowless map model to the running program: where its
// shipped and user tables live, how its messages reach the user and which
// progress display its long page work reports to.

namespace zr {

// Call once at start-up, before any map page is made.
void InstallMapModelServices();

} // namespace zr
