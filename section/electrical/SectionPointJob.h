#pragma once
// What a single-sounding chart is built from, and the one place the
// sounding editor and its properties dialog reach its builder: the creation
// job (read on a worker, placed in a view) and the property job (read on a
// worker, the layer rebuilt in place).
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionPoint.h"

#include <QString>

#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::section {

// The layer's fields as the dialogs fill them.
struct SectionPointSettings {
    QString dbPath;
    QString lineName; // the line's full name, for messages
    std::vector<int> xChannels;
    std::vector<int> yChannels;
    SectionPointParam param;
    // Creation only: the rectangle the first build lays the chart out in.
    zr::model::D2DBox frame;
};

// The creation job: a new layer filled from `settings` as a first build.
// A maker installed here (tests, benches) replaces the builder's.
using SectionPointJobMaker = std::function<SectionLayerJob(const SectionPointSettings& settings, ZrDataBase* db)>;
void SetSectionPointJobMaker(SectionPointJobMaker maker);
SectionLayerJob MakeSectionPointJob(const SectionPointSettings& settings, ZrDataBase* db);

// The property job: the layer's fields from `settings` (its reference mesh
// and frame stay the layer's), rebuilt in place. A maker installed here
// (tests) replaces the builder's.
using SectionPointPropertyJobMaker =
    std::function<SectionPropertyJob(const SectionPointSettings& settings, ZrDataBase* db)>;
void SetSectionPointPropertyJobMaker(SectionPointPropertyJobMaker maker);
SectionPropertyJob MakeSectionPointPropertyJob(const SectionPointSettings& settings, ZrDataBase* db);

// The layer's fields from the settings. A first build takes the whole
// parameter block and the frame and lays the chart out anew; a rebuild keeps
// the layer's reference mesh and frame and builds in place.
void WritePointSettings(CSectionPoint& layer, const SectionPointSettings& settings, bool firstBuild);
// The settings a layer holds (the line's name not among them).
SectionPointSettings PointSettingsOf(const CSectionPoint& layer);

} // namespace zr::section
