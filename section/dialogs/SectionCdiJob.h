#pragma once
// What a resistivity-depth section is built from, and the one place the
// resistivity-depth dialogs reach its builder: the creation job (read on a
// worker, placed in a view) and the property job (read on a worker, the
// layer rebuilt in place).
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionCDI;

// The "Y Column" value that goes with a Y channel.
inline constexpr double kCdiChannelY = 4294967295.0;
// A draw range limit that is no limit.
inline constexpr double kCdiNoLimit = 3.4e38;

// The layer's fields as the dialogs fill them.
struct SectionCdiSettings {
    QString mapName;
    QString dbPath;
    QString lineName; // the line's full name
    int line = -1;
    int xIndex = -1;
    int yIndex = -1;   // -1: yValue is every station's Y
    double yValue = 0.0;
    QString depth;     // the vertical-axis entry's text
    std::vector<int> depthChannels;
    QString color;     // the property entry's text
    std::vector<int> colorChannels;
    int topoIndex = -1;
    int showDepthLine = 0;
    int showColor = 1;
    double maxValue = kCdiNoLimit;
    double minValue = -kCdiNoLimit;
    zr::model::D2DBox frame; // the page rectangle of a first build
    int legend = 1;          // 0 none, 1 vertical
    int renderMode = 0;      // 0 data layer, 1 data point
    int colorMode = 0;       // 0 linear, 1 histogram equalisation
    QString templatePath;
    int xLog = 0;
    int yLog = 0;
    double xLogBase = 10.0;
    double yLogBase = 10.0;
    int xAxisSet = 0;
    int yAxisType = 0;
    int showPoint = 0;
    PointPositionParam pointParam;
};

// The creation job of one line: a new layer filled from `settings` as a
// first build. A maker installed here (tests) replaces the builder's.
using SectionCdiJobMaker = std::function<SectionLayerJob(const SectionCdiSettings& settings, ZrDataBase* db,
                                                         zr::model::ZrSecBasemap& page)>;
void SetSectionCdiJobMaker(SectionCdiJobMaker maker);
SectionLayerJob MakeSectionCdiJob(const SectionCdiSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap& page);

// The property job: the layer's fields from `settings` (the legend and the
// layout rectangle stay the layer's), rebuilt in place. A maker installed
// here (tests) replaces the builder's.
using SectionCdiPropertyJobMaker =
    std::function<SectionPropertyJob(const SectionCdiSettings& settings, ZrDataBase* db)>;
void SetSectionCdiPropertyJobMaker(SectionCdiPropertyJobMaker maker);
SectionPropertyJob MakeSectionCdiPropertyJob(const SectionCdiSettings& settings, ZrDataBase* db);

// The layer's fields from the settings: a first build also takes the layout
// rectangle and the legend, a rebuild keeps the layer's.
void WriteCdiSettings(CSectionCDI& layer, const SectionCdiSettings& settings, bool firstBuild);
// The settings a layer holds (the line's name not among them).
SectionCdiSettings CdiSettingsOf(const CSectionCDI& layer);

} // namespace zr::section
