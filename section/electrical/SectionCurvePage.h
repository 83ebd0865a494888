#pragma once
// Where the curve dialogs put a layer on a new section map: a first build
// takes the paper inside its margins, and the paper is then fitted to the
// layer.
#include "map/model/Geometry.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>

#include <optional>

class QWidget;
class ZrDataBase;

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

// A new section map made for one layer: its group view, map view and main
// view (view 1) take the layer's rectangle, and the paper is the layer plus
// the page's margins.
void FitNewSectionMapToLayer(zr::model::ZrSecBasemap& page, int mapViewId, const zr::model::D2DBox& layerRect);

// A job for a new section map that holds only its layer: once the layer is
// placed, inside the run's edit scope, the page is fitted to it as above
// (its rectangle the job's layerRect, else its map extent).
void FitNewSectionMapWhenPlaced(SectionLayerJob& job);

// The area a first build on a new section map takes: the paper inside its
// margins (the page rectangle when the margins leave none).
zr::model::D2DBox NewSectionMapFrame(zr::model::ZrSecBasemap& page);

// What a chart creation dialog builds its one layer with: the current map,
// or a new map fitted to the chart once it is placed.
class SectionChartBuildHooks : public SectionBuildHooks {
protected:
    // The section map of `target` (see FindSectionBuildTarget) with the area
    // the chart takes there into `frame`: a new map's NewSectionMapFrame,
    // else the current page's rectangle. nullopt, `frame` untouched, when
    // there is no map: the dialog stays open.
    std::optional<SectionBuildTarget> ChartMap(SectionTarget target, zr::model::D2DBox& frame) const;

    // The names of the chart's job.
    struct ChartNames {
        QString line;
        QString group;
        QString map;
    };
    // Builds `job` on `map` as RunDialogBuild does, placed as `placement`
    // says in view `viewId`, and fitted to its new map when `target` is
    // NewMap; the outcome is kept. True when the chart was placed.
    bool BuildChart(QWidget& dialog, ZrDataBase* db, const SectionBuildTarget& map, SectionTarget target,
                    SectionLayerJob job, const ChartNames& names, SectionTarget placement = SectionTarget::CurrentMap,
                    int viewId = -1);
};

} // namespace zr::section
