#pragma once
// Where the curve dialogs put a layer on a new section map: a first build
// takes the paper inside its margins, and the paper is then fitted to the
// layer.
#include "map/model/Geometry.h"

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

struct SectionLayerJob;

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

} // namespace zr::section
