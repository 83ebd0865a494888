// The decay-curve chart through the shared creation and property paths: the
// builder's worker half (reading the line) off the user-interface thread,
// its page half (frame, curves, companions) on the page inside the run's
// edit scope.
#include "section/electrical/SectionDecayJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/electrical/SectionChartJob.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/SectionDecayBuild.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Copying element by element works whether or not int and std::int32_t are the same type on the
// platform. DecayInts is the way back, and an empty list stays empty.
std::vector<std::int32_t> DecayInt32s(const std::vector<int>& v) { return std::vector<std::int32_t>(v.begin(), v.end()); }

std::vector<int> DecayInts(const std::vector<std::int32_t>& v) { return std::vector<int>(v.begin(), v.end()); }

// The decay-curve chart to the shared chart jobs.
struct DecayChart {
    using Layer = CSectionDecayCurve;
    using Settings = SectionDecaySettings;
    using Request = SectionDecayRequest;
    using Data = SectionDecayData;
    using JobMaker = SectionDecayJobMaker;
    using PropertyJobMaker = SectionDecayPropertyJobMaker;
    static constexpr const char* kNotThisKind = "not a decay-curve layer";
    static void Write(Layer& layer, const Settings& s, bool firstBuild) { WriteDecaySettings(layer, s, firstBuild); }
    // The build steps are given as compile-time constants and static functions, so the shared job
    // templates can use them through the type alone, with no DecayChart object.
    static constexpr auto Collect = &CollectSectionDecay;
    static constexpr auto StatusText = &SectionDecayStatusText;
    // The unnamed flag is part of the shared call but has no effect here: a decay chart is placed
    // the same way for both of its values.
    static bool Place(Layer& layer, const Data& data, bool) { return layer.PlaceSectionDecay(data); }
    static zr::model::D2DBox Rect(const Layer& layer) { return layer.LayoutRect; }
    static QString MapName(const Settings& s) { return s.mapName; }
};

} // namespace

// Copies the settings to the layer. Frame and mesh are written on the first build only, so a later
// property change keeps the layer's own, and settings collected from the property form, which has
// no mesh fields, cannot reset them.
void WriteDecaySettings(CSectionDecayCurve& layer, const SectionDecaySettings& s, bool firstBuild)
{
    // Written on every call, so a layer that was built once has the mark taken off again by its
    // next property change.
    layer.FirstBuild = firstBuild ? 1 : 0;
    if (firstBuild) {
        layer.LayoutRect = s.frame;
        layer.MeshMode = s.meshMode;
        // The layer keeps colours as signed numbers. The cast keeps the bits, so 4294967295 is
        // stored as -1 and DecaySettingsOf turns it back into 4294967295.
        layer.MeshColor = static_cast<std::int32_t>(s.meshColor);
        layer.MeshLineWidth = s.meshLineWidth;
        layer.XMeshLength = s.xMeshLength;
        layer.YMeshLength = s.yMeshLength;
    }
    layer.DatabasePath = s.dbPath;
    layer.MapName = s.mapName;
    layer.Line = s.line;
    layer.LabelChannel = s.labelChannel;
    // The layer gets its own copies of the three index lists, so later changes to the settings do
    // not reach it.
    layer.Points = DecayInt32s(s.points);
    layer.TimeChannels = DecayInt32s(s.timeChannels);
    layer.TimeArrayName = s.timeLabel;
    layer.TimeUnit = s.timeUnit;
    layer.DecayChannels = DecayInt32s(s.decayChannels);
    layer.DecayArrayName = s.decayLabel;
    layer.DecayUnit = s.decayUnit;
    layer.LineType = s.lineType;
    layer.LineWidth = s.lineWidth;
    layer.TemplatePath = s.templatePath;
    layer.Smoothing = s.smoothing;
    layer.SymbolDrawing = s.symbolDrawing;
    layer.SymbolCode = s.symbolCode;
    layer.SymbolColor = static_cast<std::int32_t>(s.symbolColor);
    layer.SymbolSize = s.symbolSize;
    layer.XLog = s.xLog;
    layer.XLogBase = s.xLogBase;
    layer.YLog = s.yLog;
    layer.YLogBase = s.yLogBase;
    layer.YInverted = s.yInverted;
}

// The counterpart of WriteDecaySettings. It reads the frame and mesh fields every time, whichever
// build the layer is at, and leaves out FirstBuild, which is no setting. A new setting has to be
// added to both functions, or it is lost on the way from layer to dialog and back.
SectionDecaySettings DecaySettingsOf(const CSectionDecayCurve& layer)
{
    SectionDecaySettings s;
    s.frame = layer.LayoutRect;
    s.meshMode = layer.MeshMode;
    s.meshColor = static_cast<std::uint32_t>(layer.MeshColor);
    s.meshLineWidth = layer.MeshLineWidth;
    s.xMeshLength = layer.XMeshLength;
    s.yMeshLength = layer.YMeshLength;
    s.dbPath = layer.DatabasePath;
    s.mapName = layer.MapName;
    s.line = layer.Line;
    s.labelChannel = layer.LabelChannel;
    s.points = DecayInts(layer.Points);
    s.timeChannels = DecayInts(layer.TimeChannels);
    s.timeLabel = layer.TimeArrayName;
    s.timeUnit = layer.TimeUnit;
    s.decayChannels = DecayInts(layer.DecayChannels);
    s.decayLabel = layer.DecayArrayName;
    s.decayUnit = layer.DecayUnit;
    s.lineType = layer.LineType;
    s.lineWidth = layer.LineWidth;
    s.templatePath = layer.TemplatePath;
    s.smoothing = layer.Smoothing;
    s.symbolDrawing = layer.SymbolDrawing;
    s.symbolCode = layer.SymbolCode;
    s.symbolColor = static_cast<std::uint32_t>(layer.SymbolColor);
    s.symbolSize = layer.SymbolSize;
    s.xLog = layer.XLog;
    s.xLogBase = layer.XLogBase;
    s.yLog = layer.YLog;
    s.yLogBase = layer.YLogBase;
    s.yInverted = layer.YInverted;
    return s;
}

void SetSectionDecayJobMaker(SectionDecayJobMaker maker)
{
    // The maker is stored in a slot picked by its type, and setting a new one replaces the last.
    // The creation and property makers therefore have to stay distinct types, or they would share
    // one slot.
    SectionChartJobMaker<SectionDecayJobMaker>() = std::move(maker);
}

SectionLayerJob MakeSectionDecayJob(const SectionDecaySettings& settings, ZrDataBase* db)
{
    // DecayChart is what ties the general chart job to this layer: its types, its collecting and
    // placing steps and its texts. The property job below uses the same description, so a change
    // there affects both.
    return MakeSectionChartJob<DecayChart>(settings, db);
}

void SetSectionDecayPropertyJobMaker(SectionDecayPropertyJobMaker maker)
{
    SectionChartJobMaker<SectionDecayPropertyJobMaker>() = std::move(maker);
}

SectionPropertyJob MakeSectionDecayPropertyJob(const SectionDecaySettings& settings, ZrDataBase* db)
{
    // Takes the same settings type as creation. Fields the property form does not collect can be
    // filled beforehand with DecaySettingsOf.
    return MakeSectionChartPropertyJob<DecayChart>(settings, db);
}

} // namespace zr::section
