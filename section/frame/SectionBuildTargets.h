#pragma once
// The section maps of the main frame as the targets of a section creation
// dialog.
#include "section/dialogs/SectionLayerBuild.h"

#include <functional>
#include <optional>

class CMainFrame;

namespace zr {

class ZrPageDocument;
class ZrPageFrame;

namespace model {
class ZrSecBasemap;
}

// The section map of a window with its redraw after a build; nullopt for a
// window without a section page or view.
std::optional<section::SectionBuildTarget> SectionTargetOf(ZrPageFrame* window);

// The first visible section map window (activated when asked; "Open Section
// Map" when there is none) and a new section map of the main frame.
section::SectionBuildTargets MainFrameSectionTargets(CMainFrame& frame);

// A main frame command on the section map of the first visible section
// window, found without activating it; nothing without one. `runDialog`
// opens its dialog on that map and document and tells whether it ended with
// OK; then the window comes to the front, its document is marked modified
// and its view ends any drawing tool and draws the page again.
void RunOnFirstSectionWindow(CMainFrame& frame,
                             const std::function<bool(model::ZrSecBasemap&, ZrPageDocument&)>& runDialog);

} // namespace zr
