#pragma once
// The section view's "Load Section Grid" (33268) and the layer pane's
// "Properties" of a section grid.
class CMainFrame;

namespace zr {

// Installs both; the properties dialog offers the databases open in `frame`.
void InstallSectionGridLoadTools(CMainFrame& frame);

} // namespace zr
