#pragma once
// What a section curve map is built from, and the one place the curve-map
// dialogs reach its builder: the creation job (read on a worker, placed in a
// view) and the property job (read on a worker, the layer rebuilt in place).
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionLineParam.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

class CSectionLine;

// The "Y Column" value that goes with a Y channel.
inline constexpr double kSectionLineChannelY = 4294967295.0;

// The layer's fields as the dialogs fill them.
struct SectionLineChoice {
    SectionLineParam param;
    QString dbPath;
    QString lineName; // the line's full name, for messages
    std::vector<std::int32_t> channels;
    std::int32_t showPoint = 0;
    PointPositionParam pointParam;
    zr::model::D2DBox frame; // the area of a first build
};

// The creation job: a new layer filled from `choice` as a first build. A
// maker installed here (tests) replaces the builder's.
using SectionLineJobMaker =
    std::function<SectionLayerJob(const SectionLineChoice& choice, ZrDataBase* db, zr::model::ZrSecBasemap& page)>;
void SetSectionLineJobMaker(SectionLineJobMaker maker);
SectionLayerJob MakeSectionLineJob(const SectionLineChoice& choice, ZrDataBase* db, zr::model::ZrSecBasemap& page);

// The property job: the layer's fields from `choice` (its area stays the
// layer's), rebuilt in place. A maker installed here (tests) replaces the
// builder's.
using SectionLinePropertyJobMaker = std::function<SectionPropertyJob(const SectionLineChoice& choice, ZrDataBase* db)>;
void SetSectionLinePropertyJobMaker(SectionLinePropertyJobMaker maker);
SectionPropertyJob MakeSectionLinePropertyJob(const SectionLineChoice& choice, ZrDataBase* db);

// The layer's fields from the choice: a first build also takes the area.
void WriteSectionLineChoice(CSectionLine& layer, const SectionLineChoice& choice, bool firstBuild);
// The choice a layer holds (the line's name not among it).
SectionLineChoice SectionLineChoiceOf(const CSectionLine& layer);

} // namespace zr::section
