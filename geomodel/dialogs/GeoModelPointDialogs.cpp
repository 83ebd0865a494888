// The point dialogs of the 2-D views and the model tree.
#include "geomodel/dialogs/GeoModelDialogs.h"

#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

namespace zr::geomodel {

int GeoModelLayerShowSetDlg(strata::C2DGMLayer&, QWidget*) { return 0; }
int GeoModelAddFeaturePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const strata::Point3d&, bool& goOn,
                               QWidget*)
{
    goOn = false;
    return 0;
}
int GeoModelAddOccurrencePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const strata::GMPoint5d&, bool& goOn,
                                  QWidget*)
{
    goOn = false;
    return 0;
}
int GeoModelAddMultiFeaturePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const std::vector<strata::Point3d>&,
                                    QWidget*)
{
    return 0;
}
int GeoModelEditFeaturePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, int, int, QWidget*)
{
    return 0;
}
int GeoModelEditMultiFeaturePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, int, int, QWidget*)
{
    return 0;
}
int GeoModelEditOccurrencePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, int, QWidget*)
{
    return 0;
}
int GeoModelModifyStrataFeaturePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, QWidget*)
{
    return 0;
}
int GeoModelModifyStrataOccurrencePointDlg(strata::ZrGeoModelBase&, strata::C2DGMLayer&, const QString&, QWidget*)
{
    return 0;
}

} // namespace zr::geomodel
