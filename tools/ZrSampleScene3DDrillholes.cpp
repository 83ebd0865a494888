/*
 * Builds three drill-hole layers from four database tables and adds them to a 3-D scene. The
 * collar and survey tables give the hole traces, and the lithology and assay layers each take
 * those traces before turning their own table into intervals along them. Every layer gets the
 * terrain's vertical base and scale, so the holes line up with the surface. The scene is touched
 * only after all three layers have been made.
 */
#include "tools/ZrSampleScene3DDrillholes.h"

#include "libs/linedb/ZrDataBase.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/LithologyPatterns.h"
#include "scene3d/layers/C3DSurface.h"

#include <memory>
#include <utility>

namespace zr {

namespace {

using scene3d::drillholes::C3DDrillHoleAssay;
using scene3d::drillholes::C3DDrillHoleLithology;
using scene3d::drillholes::C3DDrillHoleLocus;
using scene3d::drillholes::DHAssayElement;
using scene3d::drillholes::DHLithyPattern;
using scene3d::drillholes::DrillHoleChannels;

bool OpenTable(const QString& path, ZrDataBase& db, QString& error)
{
    if (db.ReadFile(path) && db.GetLineCount() > 0) {
        db.SetIndex(0);
        return true;
    }
    error = QStringLiteral("cannot read %1").arg(path);
    return false;
}

// The logged rocks and the built-in pattern each is drawn with.
DHLithyPattern Rock(const char* code, const char* name, int pattern)
{
    DHLithyPattern p;
    p.VeinID = QString::fromLatin1(code);
    p.VeinstrDraw = 1;
    p.VeinstrCode = QString::fromLatin1(name);
    p.VeinVeinID = pattern;
    // Both colours are looked up by the same pattern number, so changing the number changes the
    // drawing and its default colours together.
    p.VeinVeinClr = scene3d::drillholes::LithologyPatternDefaultStroke(pattern);
    p.VeinBackClr = scene3d::drillholes::LithologyPatternDefaultBack(pattern);
    return p;
}

void PlaceAsTerrain(scene3d::C3DLayer& layer, const scene3d::C3DSurface& terrain)
{
    // Only the base and the scale are taken over; the layer's zShift keeps its own value.
    layer.zBase = terrain.zBase;
    layer.zScale = terrain.zScale;
}

} // namespace

bool AddSampleDrillholes(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                         QString& error)
{
    // The tables are opened in turn and the first failure stops the chain, so `error` names the
    // first table that could not be used.
    ZrDataBase collars, surveys, lithology, assays;
    if (!OpenTable(folder + QStringLiteral("collars.zdb"), collars, error)
        || !OpenTable(folder + QStringLiteral("surveys.zdb"), surveys, error)
        || !OpenTable(folder + QStringLiteral("lithology.zdb"), lithology, error)
        || !OpenTable(folder + QStringLiteral("assays.zdb"), assays, error))
        return false;

    // HoleID, X, Y, Elevation, Depth and HoleID, To, Azimuth, Dip, as the
    // drawing dialog guesses them.
    auto traces = std::make_unique<C3DDrillHoleLocus>();
    traces->SetName(QStringLiteral("collars_Drillhole Trace"));
    traces->DrillHoleDB = collars.GetDbPath();
    traces->SurveyDB = surveys.GetDbPath();
    DrillHoleChannels ch;
    // Column positions count from 0 within each table, so the hole's name is column 0 in both the
    // collars and the surveys. A change in a table's column order has to be repeated here.
    ch.DrillHoleID = 0;
    ch.DrillHoleX = 1;
    ch.DrillHoleY = 2;
    ch.DrillHoleZ = 3;
    ch.DrillHoleDepth = 4;
    ch.SurveyID = 0;
    ch.SurveyExtend = 1;
    ch.SurveyAzimuth = 2;
    ch.SurveyDip = 3;
    traces->SetChannels(ch);
    // Ticks every 50 m along holes of a few hundred metres.
    traces->DHLocus_Param.ScaleSpace = 50.0;
    traces->DHLocus_Param.LocusWidth = 2.0;
    traces->DHLocus_Param.SymbolSize = 12.0;
    PlaceAsTerrain(*traces, terrain);
    QStringList withoutSurvey;
    // A call that succeeds but yields no trace is a failure too; the fallback text covers the case
    // where the layer gives no reason.
    if (!traces->CreateTraces(&collars, &surveys, &withoutSurvey) || traces->Traces.empty()) {
        error = traces->LastError().isEmpty() ? QStringLiteral("the sample holes made no trace") : traces->LastError();
        return false;
    }

    auto logs = std::make_unique<C3DDrillHoleLithology>();
    logs->SetName(QStringLiteral("lithology_Drillhole Lithology"));
    logs->LithyDB = lithology.GetDbPath();
    logs->LithyID = 0;
    logs->LithyFrom = 1;
    logs->LithyTo = 2;
    logs->LithyGeoID = 3;
    logs->Patterns = {Rock("GRV", "Gravel", 6), Rock("SST", "Sandstone", 1), Rock("SHL", "Shale", 5),
                      Rock("AND", "Andesite", 7), Rock("GRN", "Granite", 0)};
    // Taken while `traces` still holds the layer: the std::move into the scene at the end leaves
    // that pointer null.
    logs->Traces = traces->Traces;
    PlaceAsTerrain(*logs, terrain);
    if (!logs->CreateIntervals(&lithology) || logs->Intervals.empty()) {
        error = logs->LastError().isEmpty() ? QStringLiteral("the sample logs made no interval") : logs->LastError();
        return false;
    }

    auto grades = std::make_unique<C3DDrillHoleAssay>();
    grades->SetName(QStringLiteral("assays_Assay"));
    grades->AssayDB = assays.GetDbPath();
    grades->AssayID = 0;
    grades->AssayFrom = 1;
    grades->AssayTo = 2;
    // Each element is a name, its column in the assay table and a colour with red in the low byte:
    // 0x00D7FF is red 255, green 215, blue 0.
    grades->Elements = {DHAssayElement{QStringLiteral("Cu"), 3, 0x0000C0},
                        DHAssayElement{QStringLiteral("Au"), 4, 0x00D7FF}};
    grades->Traces = traces->Traces;
    PlaceAsTerrain(*grades, terrain);
    if (!grades->CreateIntervals(&assays) || grades->Intervals.empty()) {
        error = grades->LastError().isEmpty() ? QStringLiteral("the sample assays made no interval")
                                              : grades->LastError();
        return false;
    }
    // Added only now, so a failure in any of the steps above leaves the scene as it was.
    scene.AddLayer(std::move(traces));
    scene.AddLayer(std::move(logs));
    scene.AddLayer(std::move(grades));
    return true;
}

} // namespace zr
