/*
 * Keeps one program-wide set of dialog functions and hands it out with its gaps filled, so a
 * caller can run any slot without testing it first.
 */
#include "geomodel/view2d/GeoModelViewDialogs.h"

#include "geomodel/dialogs/GeoModelDialogs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

namespace zr::geomodel {

namespace {

GeoModelViewDialogs& GeoViewDialogSlots()
{
    // Built at the first call, so a set can be stored at any point of start-up.
    static GeoModelViewDialogs set;
    return set;
}

} // namespace

void SetGeoModelViewDialogs(const GeoModelViewDialogs& dialogs) { GeoViewDialogSlots() = dialogs; }

GeoModelViewDialogs GetGeoModelViewDialogs()
{
    // The gaps are filled in a copy: the stored set keeps its empty slots, and storing a
    // default-made set brings the real dialogs back.
    GeoModelViewDialogs d = GeoViewDialogSlots();
    if (!d.addFeaturePoint)
        d.addFeaturePoint = GeoModelAddFeaturePointDlg;
    if (!d.addOccurrence)
        d.addOccurrence = GeoModelAddOccurrencePointDlg;
    if (!d.addMultiFeaturePoint)
        d.addMultiFeaturePoint = GeoModelAddMultiFeaturePointDlg;
    if (!d.editFeaturePoint)
        d.editFeaturePoint = GeoModelEditFeaturePointDlg;
    if (!d.editMultiFeaturePoint)
        d.editMultiFeaturePoint = GeoModelEditMultiFeaturePointDlg;
    if (!d.editOccurrence)
        d.editOccurrence = GeoModelEditOccurrencePointDlg;
    if (!d.layerShowSet)
        d.layerShowSet = GeoModelLayerShowSetDlg;
    if (!d.layerProperty)
        d.layerProperty = GeoModelLayerPropertyDlg;
    return d;
}

} // namespace zr::geomodel
