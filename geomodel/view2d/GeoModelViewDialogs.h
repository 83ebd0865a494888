#pragma once
// The point and layer dialogs the 2-D model views open, as a replaceable
// set: tests script the answers, the program runs the real dialogs. An
// empty slot runs the real dialog.
#include "libs/strata/GeoModelTypes.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

struct GeoModelViewDialogs {
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const strata::Point3d&, bool&, QWidget*)>
        addFeaturePoint;
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const strata::GMPoint5d&, bool&, QWidget*)>
        addOccurrence;
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const std::vector<strata::Point3d>&, QWidget*)>
        addMultiFeaturePoint;
    // Stratum, line, point index.
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, int, int, QWidget*)>
        editFeaturePoint, editMultiFeaturePoint;
    // Stratum, occurrence index.
    std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, int, QWidget*)> editOccurrence;
    std::function<int(strata::C2DGMLayer&, QWidget*)> layerShowSet, layerProperty;
};

void SetGeoModelViewDialogs(const GeoModelViewDialogs& dialogs);
// A copy with every empty slot set to the real dialog.
GeoModelViewDialogs GetGeoModelViewDialogs();

} // namespace zr::geomodel
