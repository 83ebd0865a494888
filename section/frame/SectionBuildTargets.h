#pragma once
// The section maps of the main frame as the targets of a section creation
// dialog.
#include "section/dialogs/SectionLayerBuild.h"

#include <optional>

class CMainFrame;

namespace zr {

class ZrPageFrame;

// The section map of a window with its redraw after a build; nullopt for a
// window without a section page or view.
std::optional<section::SectionBuildTarget> SectionTargetOf(ZrPageFrame* window);

// The first visible section map window (activated when asked; "Open Section
// Map" when there is none) and a new section map of the main frame.
section::SectionBuildTargets MainFrameSectionTargets(CMainFrame& frame);

} // namespace zr
