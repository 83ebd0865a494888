// The section comparison map through the shared creation and property
// paths: the builder's worker half (reading the line) off the user-interface
// thread, its page half (frame, curves, axes) on the page inside the run's
// edit scope.
#include "section/electrical/SectionPointContrastJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/electrical/SectionChartJob.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionPointBuild.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace zr::section {

namespace {

// The section comparison map to the shared chart jobs.
struct ContrastChart {
    using Layer = CSectionPointContrast;
    using Settings = SectionPointContrastSettings;
    using Request = SectionPointRequest;
    using Data = SectionPointData;
    using JobMaker = SectionPointContrastJobMaker;
    using PropertyJobMaker = SectionPointContrastPropertyJobMaker;
    static constexpr const char* kNotThisKind = "not a section comparison map";
    static void Write(Layer& layer, const Settings& s, bool firstBuild)
    {
        WritePointContrastSettings(layer, s, firstBuild);
    }
    // Reads the line's points off the user-interface thread, so it must not touch the page or any
    // widget; its result reaches the layer through Place.
    static constexpr auto Collect = &CollectSectionPoints;
    static constexpr auto StatusText = &SectionPointStatusText;
    // A first build titles the chart with the name its view was given on
    // the page (made unique there), so title, view and layer agree.
    static bool Place(Layer& layer, const Data& data, bool firstBuild)
    {
        // On a rebuild, or when the view has no name, the title stays the one Write stored from
        // the settings. If "Map" was asked for and the view was named "Map_1", the first build is
        // titled "Map_1".
        if (firstBuild && !layer.GetViewName().isEmpty())
            layer.m_strMapName = layer.GetViewName();
        return layer.PlaceSectionPointContrast(data);
    }
    static zr::model::D2DBox Rect(const Layer& layer) { return layer.m_rcFrame; }
    // The name as asked for in the settings, which can differ from the one Place finally gives the
    // layer.
    static QString MapName(const Settings& s) { return s.mapName; }
};

} // namespace

// Copies the settings field by field and draws nothing. The line's name is not stored, as it
// serves messages only. A new setting has to be added both here and in PointContrastSettingsOf, or
// it is lost when a layer's settings are read back and written again.
void WritePointContrastSettings(CSectionPointContrast& layer, const SectionPointContrastSettings& s, bool firstBuild)
{
    // Written on every call, so a rebuild clears the mark that the first build left on the layer.
    layer.m_bNewLayout = firstBuild ? 1 : 0;
    // A rebuild ignores the settings' frame, so a property dialog may leave it at its default
    // without moving the chart.
    if (firstBuild)
        layer.m_rcFrame = s.frame;
    layer.m_strDBPath = s.dbPath;
    layer.m_arrXChannel = s.xChannels;
    layer.m_arrYChannel = s.yChannels;
    layer.m_strMapName = s.mapName;
    layer.m_nLine = s.line;
    layer.m_nPointIdChannel = s.pointIdChannel;
    layer.m_arrPoint = s.points;
    layer.m_strXLabel = s.xLabel;
    layer.m_bIsXLog = s.xLog;
    // The base is stored even while the logarithm is off; m_bIsXLog alone says whether it applies.
    // The vertical axis is handled the same way.
    layer.m_dXLog = s.xLogBase;
    layer.m_bXAbs = s.xAbs;
    layer.m_strYLabel = s.yLabel;
    layer.m_bIsYLog = s.yLog;
    layer.m_dYLog = s.yLogBase;
    layer.m_bYAbs = s.yAbs;
    layer.m_clrCurve = s.curveColor;
    layer.m_nCurveStyle = s.curveStyle;
    layer.m_dCurveWidth = s.curveWidth;
    layer.m_nCurveSmooth = s.curveSmooth;
    layer.m_nShowPointId = s.showPointId;
    layer.m_nSymbolStyle = s.symbolStyle;
    layer.m_dSymbolWidth = s.symbolWidth;
    layer.m_clrSymbol = s.symbolColor;
    layer.m_nYInvert = s.yInvert;
}

// The reverse of WritePointContrastSettings. The frame is always read, the line's name stays empty
// and m_bNewLayout is not carried. Writing the result back with firstBuild false therefore changes
// nothing but that mark.
SectionPointContrastSettings PointContrastSettingsOf(const CSectionPointContrast& layer)
{
    SectionPointContrastSettings s;
    s.frame = layer.m_rcFrame;
    s.dbPath = layer.m_strDBPath;
    s.xChannels = layer.m_arrXChannel;
    s.yChannels = layer.m_arrYChannel;
    s.mapName = layer.m_strMapName;
    s.line = layer.m_nLine;
    s.pointIdChannel = layer.m_nPointIdChannel;
    s.points = layer.m_arrPoint;
    s.xLabel = layer.m_strXLabel;
    s.xLog = layer.m_bIsXLog;
    s.xLogBase = layer.m_dXLog;
    s.xAbs = layer.m_bXAbs;
    s.yLabel = layer.m_strYLabel;
    s.yLog = layer.m_bIsYLog;
    s.yLogBase = layer.m_dYLog;
    s.yAbs = layer.m_bYAbs;
    s.curveColor = layer.m_clrCurve;
    s.curveStyle = layer.m_nCurveStyle;
    s.curveWidth = layer.m_dCurveWidth;
    s.curveSmooth = layer.m_nCurveSmooth;
    s.showPointId = layer.m_nShowPointId;
    s.symbolStyle = layer.m_nSymbolStyle;
    s.symbolWidth = layer.m_dSymbolWidth;
    s.symbolColor = layer.m_clrSymbol;
    s.yInvert = layer.m_nYInvert;
    return s;
}

void SetSectionPointContrastJobMaker(SectionPointContrastJobMaker maker)
{
    // The slot is picked by the maker's type. The creation and property makers return different
    // job types, so each has a slot of its own and replacing one leaves the other alone.
    SectionChartJobMaker<SectionPointContrastJobMaker>() = std::move(maker);
}

SectionLayerJob MakeSectionPointContrastJob(const SectionPointContrastSettings& settings, ZrDataBase* db)
{
    // ContrastChart supplies the layer type, the steps and the maker type, so the shared template
    // needs no knowledge of this chart. Its JobMaker must be the type used in the setter above, or
    // an installed maker would sit in a slot nobody reads.
    return MakeSectionChartJob<ContrastChart>(settings, db);
}

void SetSectionPointContrastPropertyJobMaker(SectionPointContrastPropertyJobMaker maker)
{
    SectionChartJobMaker<SectionPointContrastPropertyJobMaker>() = std::move(maker);
}

SectionPropertyJob MakeSectionPointContrastPropertyJob(const SectionPointContrastSettings& settings, ZrDataBase* db)
{
    // Takes the property path with the same ContrastChart steps. With firstBuild false, Write
    // keeps the layer's frame and Place keeps the name from the settings.
    return MakeSectionChartPropertyJob<ContrastChart>(settings, db);
}

} // namespace zr::section
