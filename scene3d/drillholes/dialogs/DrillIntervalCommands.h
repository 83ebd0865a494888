#pragma once
// The lithology and assay column dialogs as the program runs them: on the
// drawing dialog's blocks for a new drawing, and as the layer pane's
// "Properties" of lithology (type 14) and assay (type 15) layers.
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <vector>

class QWidget;
class ZrDataBase;

namespace zr::scene3d {
class Zr3DBase;
}

namespace zr::scene3d::drillholes {

class C3DDrillHoleAssay;
class C3DDrillHoleLithology;

// Registers the Properties of layer types 14 and 15 through the
// Layer3DProperties registry. Called by the drill-hole commands' installer;
// calling it again changes nothing.
void InstallDrillIntervalProperties();

// A new drawing: the column dialog on the drawing dialog's block, offering
// `databases`. The dialog's result (QDialog::Accepted or Rejected).
int RunLithologyColumnsDialog(QWidget* parent, DHGeoLithyParam& block, const std::vector<ZrDataBase*>& databases);
int RunAssayColumnsDialog(QWidget* parent, DHGeoAssayParam& block, const std::vector<ZrDataBase*>& databases);

// Edit mode over a layer of `scene`, with the main frame's open databases
// and 3-D settings file; true when the layer was rebuilt.
bool RunLithologyLayerDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleLithology& layer);
bool RunAssayLayerDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleAssay& layer);

} // namespace zr::scene3d::drillholes
