#pragma once
// The legends of the sample plan map's graded symbol layer: the colour
// legend and the scale legend of the page's first colour-graded / scaled
// symbol layer, put where a user would put them: in a free band of the
// paper beside the map (right of it, below, above or left of it), else in
// the lower right corner inside the map frame.
#include <QString>

namespace zr {

namespace mapdlg {
class MapLayerBuild;
}
namespace model {
class ZrBasemap;
}

// Places the legends the layer has grading for through `builder` (whose
// page is `page`). False, with `error`, when the page holds no such layer or
// a legend could not be placed.
bool AddSampleGradedLegends(mapdlg::MapLayerBuild& builder, model::ZrBasemap& page, QString& error);

} // namespace zr
