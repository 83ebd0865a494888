// The section grid of one line through the shared creation path: the
// builder's worker half (reading the line, gridding it into the grid file)
// off the user-interface thread, its page half (image, frame, companions)
// on the page inside the run's edit scope.
#include "section/dialogs/SectionGridJob.h"

#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineFields.h"

#include <QString>

#include <memory>

#include "libs/gridding/Gridder.h"
#include "libs/linedb/ZrDataBase.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionGridBuild.h"

namespace zr::section {

namespace {

// The layer as the dialog fills it: a first build, laid out on the page.
std::unique_ptr<CSectionGrid> MakeLayer(const SectionGridSettings& s)
{
    auto layer = std::make_unique<CSectionGrid>();
    layer->FirstBuild = 1;
    layer->LayoutRect = s.frame;
    layer->Legend = s.legend;
    WriteSectionGridSettings(s, *layer);
    return layer;
}

// What the worker reads into and the page half lays out.
struct GridRun {
    SectionGridRequest request;
    SectionGridData data;
};

} // namespace

void WriteSectionGridSettings(const SectionGridSettings& s, CSectionGrid& layer)
{
    WriteLineFields(s, layer);
    layer.DepthArrayName = s.depth;
    layer.ColorArrayName = s.color;
    layer.Offset = s.topoIndex;
    layer.Rendering = s.colorMode;
    layer.Methods = s.method;
    layer.XCellSize = s.xCellSize;
    layer.YCellSize = s.yCellSize;
    layer.MaxVal = s.maxValue;
    layer.MinVal = s.minValue;
    layer.SetGridPath(s.gridPath);
    layer.SetColorTemplatePath(s.templatePath);
    layer.DepthChannels.assign(s.depthChannels.begin(), s.depthChannels.end());
    layer.ColorChannels.assign(s.colorChannels.begin(), s.colorChannels.end());
    layer.XRad = s.xRad;
    layer.YRad = s.yRad;
    layer.ShowPointPosition = s.showPoint;
    layer.PointParam = s.pointParam;
    layer.GridParam = s.gridParam;
}

SectionLayerJob BuilderSectionGridJob(const SectionGridSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap&)
{
    auto run = std::make_shared<GridRun>();
    {
        // The request is taken from a layer filled as the page will hold it,
        // so the worker never reads the layer itself.
        const std::unique_ptr<CSectionGrid> layer = MakeLayer(settings);
        run->request = SectionGridRequest::FromLayer(*layer);
    }
    SectionLayerJob job;
    const QString lineName = settings.lineName;
    job.read = [run, lineName](ZrDataBase* database, QString& why) {
        zr::gridding::GridRunOptions options;
        options.progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        QString detail;
        const SectionGridStatus status = PrepareSectionGrid(database, run->request, run->data, options, &detail);
        if (status == SectionGridStatus::Ok)
            return true;
        why = SectionGridStatusText(status, lineName, detail);
        return false;
    };
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakeLayer(settings); };
    job.place = [run, db](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto& grid = static_cast<CSectionGrid&>(layer);
        if (grid.PlaceSectionGrid(run->data, db))
            return true;
        why = grid.GetBuildMessage();
        return false;
    };
    job.layerRect = [](const zr::model::CBaseGroup& layer) {
        return static_cast<const CSectionGrid&>(layer).LayoutRect;
    };
    return job;
}

} // namespace zr::section
