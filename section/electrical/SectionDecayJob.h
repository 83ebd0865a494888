#pragma once
// What a decay-curve chart is built from, and the one place the decay-curve
// dialogs reach its builder: the creation job (read on a worker, placed in a
// view) and the property job (read on a worker, the layer rebuilt in place).
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::section {

class CSectionDecayCurve;

// The layer's fields as the dialogs fill them.
struct SectionDecaySettings {
    QString mapName;
    QString dbPath;
    QString lineName; // the line's full name, for messages
    int line = -1;
    int labelChannel = -1; // -1: the soundings are named by their record
    std::vector<int> points;
    std::vector<int> timeChannels;
    QString timeLabel;
    QString timeUnit;
    std::vector<int> decayChannels;
    QString decayLabel;
    QString decayUnit;
    int lineType = -1;     // -1 "Solid" ... -6 "Long Dash Dot"
    double lineWidth = 0.15;
    QString templatePath;
    int smoothing = 0;     // 0 smooth, 1 as measured
    int symbolDrawing = 0; // 0 draw, 1 none
    int symbolCode = -1;   // -1 "Circle" ... -15 "Long Line"
    std::uint32_t symbolColor = 255;
    double symbolSize = 2.0;
    int xLog = 1;
    double xLogBase = 10.0;
    int yLog = 1;
    double yLogBase = 10.0;
    int yInverted = 0;
    // Creation only: the mesh and the rectangle the first build starts from.
    int meshMode = 1;      // 0 none, 1 logarithmic
    std::uint32_t meshColor = 0xFFFF14;
    double meshLineWidth = 0.1;
    double xMeshLength = 6.25;
    double yMeshLength = 6.25;
    zr::model::D2DBox frame;
};

// The creation job: a new layer filled from `settings` as a first build.
// A maker installed here (tests) replaces the builder's.
using SectionDecayJobMaker = std::function<SectionLayerJob(const SectionDecaySettings& settings, ZrDataBase* db)>;
void SetSectionDecayJobMaker(SectionDecayJobMaker maker);
SectionLayerJob MakeSectionDecayJob(const SectionDecaySettings& settings, ZrDataBase* db);

// The property job: the layer's fields from `settings` (its mesh and layout
// rectangle stay the layer's), rebuilt in place. A maker installed here
// (tests) replaces the builder's.
using SectionDecayPropertyJobMaker =
    std::function<SectionPropertyJob(const SectionDecaySettings& settings, ZrDataBase* db)>;
void SetSectionDecayPropertyJobMaker(SectionDecayPropertyJobMaker maker);
SectionPropertyJob MakeSectionDecayPropertyJob(const SectionDecaySettings& settings, ZrDataBase* db);

// The layer's fields from the settings: a first build also takes the mesh
// and the layout rectangle, a rebuild keeps the layer's.
void WriteDecaySettings(CSectionDecayCurve& layer, const SectionDecaySettings& settings, bool firstBuild);
// The settings a layer holds (the line's name not among them).
SectionDecaySettings DecaySettingsOf(const CSectionDecayCurve& layer);

} // namespace zr::section
