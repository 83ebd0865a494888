#pragma once
// The section layer classes join the page model's group type table here, so
// that section pages holding them load, clone and copy them by type code.

namespace zr::section {

// Registers every section layer class; a code registered already is skipped,
// so calling it twice is harmless.
void RegisterSectionLayerGroupTypes();

} // namespace zr::section
