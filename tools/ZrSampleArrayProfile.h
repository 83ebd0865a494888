#pragma once
// The sample survey's "Sensor" array on its plan map: one profile curve per
// sensor along every line, in colours running from blue to red, with the
// curves' scale bar and colour legend below the map. Every fourth line
// carries curves, so that they stay apart at the map's scale.
#include <QString>

class ZrDataBase;

namespace zr {

namespace mapdlg {
class MapLayerBuild;
}

// Adds the "Array Profile" layer, its scale bar and its legend to the
// builder's page (laid out over the survey): the curves swing about the
// field's mean, at the dialog's scale estimate or less where the strongest
// anomaly needs it. The survey's line selection is left as it was. False,
// with `error`, when the survey has no "Sensor" array or a layer could not
// be built.
bool AddSampleArrayProfile(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error);

} // namespace zr
