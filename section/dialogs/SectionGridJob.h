#pragma once
// The section grid builder behind the section gridding dialog: the job that
// reads and grids one line on the worker and lays the grid out on the page.
#include "section/dialogs/SectionLayerBuild.h"

class ZrDataBase;

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

class CSectionGrid;
struct SectionGridSettings;

// Gives the layer what it is built from: every input of the settings but
// the first-build flag, the layout rectangle and the legend location.
void WriteSectionGridSettings(const SectionGridSettings& settings, CSectionGrid& layer);

// The builder's job for one line: its reading and gridding, then its placing.
SectionLayerJob BuilderSectionGridJob(const SectionGridSettings& settings, ZrDataBase* db,
                                      zr::model::ZrSecBasemap& page);

} // namespace zr::section
