#pragma once
// What a section comparison map is built from, and the one place its
// dialogs reach its builder: the creation job (placed in a view of the
// current or a new section map) and the property job (the layer rebuilt in
// place).
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::section {

class CSectionPointContrast;

// The layer's fields as the dialogs fill them.
struct SectionPointContrastSettings {
    QString mapName;
    QString dbPath;
    QString lineName; // the line's full name, for messages
    int line = -1;
    int pointIdChannel = -1; // -1: the points are numbered by their position
    std::vector<int> points;
    std::vector<int> xChannels;
    QString xLabel;
    int xLog = 1;
    double xLogBase = 10.0;
    int xAbs = 0;
    std::vector<int> yChannels;
    QString yLabel;
    int yLog = 1;
    double yLogBase = 10.0;
    int yAbs = 0;
    std::uint32_t curveColor = 0;
    int curveStyle = -1; // -1 "Solid" ... -6 "Long Dash Dot"
    double curveWidth = 0.01;
    int curveSmooth = 0; // 0 none, 1 smooth
    int showPointId = 0; // 0 no point labels, 1 labels
    int symbolStyle = 0; // 0 none, -1 "Circle" ... -15 "Long Line"
    double symbolWidth = 1.0;
    std::uint32_t symbolColor = 200;
    int yInvert = 0;
    // Creation only: the rectangle the first build lays the chart out in.
    zr::model::D2DBox frame;
};

// The creation job: a new layer filled from `settings` as a first build.
// A maker installed here (tests) replaces the builder's.
using SectionPointContrastJobMaker =
    std::function<SectionLayerJob(const SectionPointContrastSettings& settings, ZrDataBase* db)>;
void SetSectionPointContrastJobMaker(SectionPointContrastJobMaker maker);
SectionLayerJob MakeSectionPointContrastJob(const SectionPointContrastSettings& settings, ZrDataBase* db);

// The property job: the layer's fields from `settings` (its rectangle stays
// the layer's, its axis layers keep their styles), rebuilt in place. A maker
// installed here (tests) replaces the builder's.
using SectionPointContrastPropertyJobMaker =
    std::function<SectionPropertyJob(const SectionPointContrastSettings& settings, ZrDataBase* db)>;
void SetSectionPointContrastPropertyJobMaker(SectionPointContrastPropertyJobMaker maker);
SectionPropertyJob MakeSectionPointContrastPropertyJob(const SectionPointContrastSettings& settings, ZrDataBase* db);

// The layer's fields from the settings: a first build also takes the
// rectangle, a rebuild keeps the layer's.
void WritePointContrastSettings(CSectionPointContrast& layer, const SectionPointContrastSettings& settings,
                                bool firstBuild);
// The settings a layer holds (the line's name not among them).
SectionPointContrastSettings PointContrastSettingsOf(const CSectionPointContrast& layer);

} // namespace zr::section
