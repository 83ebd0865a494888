// The single-sounding chart through the shared creation and property paths:
// the builder's worker half (reading the sounding) off the user-interface
// thread, its page half (frame, curve, axes) on the page inside the run's
// edit scope.
#include "section/electrical/SectionPointJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/electrical/SectionChartJob.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/SectionPointBuild.h"

#include <QString>

#include <memory>
#include <utility>

namespace zr::section {

namespace {

// The single-sounding chart to the shared chart jobs.
struct PointChart {
    using Layer = CSectionPoint;
    using Settings = SectionPointSettings;
    using Request = SectionPointRequest;
    using Data = SectionPointData;
    using JobMaker = SectionPointJobMaker;
    using PropertyJobMaker = SectionPointPropertyJobMaker;
    static constexpr const char* kNotThisKind = "not a single-sounding chart layer";
    static void Write(Layer& layer, const Settings& s, bool firstBuild) { WritePointSettings(layer, s, firstBuild); }
    static constexpr auto Collect = &CollectSectionPoints;
    static constexpr auto StatusText = &SectionPointStatusText;
    // The unnamed flag is not needed, as WritePointSettings has already recorded the kind of build
    // in m_bNewLayout.
    static bool Place(Layer& layer, const Data& data, bool) { return layer.PlaceSectionPoint(data); }
    // Taken from the layer and not the settings, because a rebuild does not copy the settings'
    // frame.
    static zr::model::D2DBox Rect(const Layer& layer) { return layer.m_rcFrame; }
    static QString MapName(const Settings& s) { return s.param.strMapName; }
};

} // namespace

// Has to run before the layer is placed, since it sets the layout flag along with the data. The
// settings' lineName is not stored in the layer.
void WritePointSettings(CSectionPoint& layer, const SectionPointSettings& s, bool firstBuild)
{
    layer.m_strDBPath = s.dbPath;
    layer.m_arrXChannel = s.xChannels;
    layer.m_arrYChannel = s.yChannels;
    if (firstBuild) {
        layer.m_bNewLayout = 1;
        layer.m_rcFrame = s.frame;
        layer.m_Param = s.param;
        return;
    }
    layer.m_bNewLayout = 0;
    // The reference mesh is the creation dialog's; a rebuild keeps it.
    SectionPointParam param = s.param;
    // The properties form does not fill these fields, so its values would replace the layer's
    // mesh. The rest of the block comes from the settings, so a new parameter is overwritten on a
    // rebuild unless it is added to this list.
    param.nReferGrid = layer.m_Param.nReferGrid;
    param.clrGrid = layer.m_Param.clrGrid;
    param.dGridSize = layer.m_Param.dGridSize;
    param.dGridXLength = layer.m_Param.dGridXLength;
    param.dGridYLength = layer.m_Param.dGridYLength;
    layer.m_Param = param;
}

// Reads back what a first build writes, so lineName stays empty and a caller that needs it for
// messages must fill it in. The m_bNewLayout flag is not carried over either.
SectionPointSettings PointSettingsOf(const CSectionPoint& layer)
{
    SectionPointSettings s;
    s.dbPath = layer.m_strDBPath;
    s.xChannels = layer.m_arrXChannel;
    s.yChannels = layer.m_arrYChannel;
    s.param = layer.m_Param;
    s.frame = layer.m_rcFrame;
    return s;
}

// The maker's type selects the slot, so the creation and property makers are replaced
// independently.
void SetSectionPointJobMaker(SectionPointJobMaker maker)
{
    SectionChartJobMaker<SectionPointJobMaker>() = std::move(maker);
}

// PointChart supplies the steps special to this chart; the shared template supplies the rest of
// the job.
SectionLayerJob MakeSectionPointJob(const SectionPointSettings& settings, ZrDataBase* db)
{
    return MakeSectionChartJob<PointChart>(settings, db);
}

void SetSectionPointPropertyJobMaker(SectionPointPropertyJobMaker maker)
{
    SectionChartJobMaker<SectionPointPropertyJobMaker>() = std::move(maker);
}

SectionPropertyJob MakeSectionPointPropertyJob(const SectionPointSettings& settings, ZrDataBase* db)
{
    return MakeSectionChartPropertyJob<PointChart>(settings, db);
}

} // namespace zr::section
