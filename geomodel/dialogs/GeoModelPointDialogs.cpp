// The point dialogs of the 2-D views and the model tree.
#include "geomodel/dialogs/CDlgGeoModelFeaturePoint.h"
#include "geomodel/dialogs/CDlgGeoModelLayerShowSet.h"
#include "geomodel/dialogs/CDlgGeoModelModifyStrataPoints.h"
#include "geomodel/dialogs/CDlgGeoModelOccurrencePoint.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>

#include <cmath>

namespace zr::geomodel {

namespace {

// Points come from the views; one that is not a place on the plane (or a
// layer of another model) gets no dialog.
bool GmUsablePoint(double x, double y, double z)
{
    // The null height passes by its own test, so a point taken off the topography gets a dialog
    // whether or not that marker counts as finite. x and y have no such marker: NaN or infinity in
    // either refuses the point.
    return std::isfinite(x) && std::isfinite(y) && (std::isfinite(z) || z == strata::kGeoNullZ);
}

bool GmSameModel(const strata::ZrGeoModelBase& model, const strata::C2DGMLayer& layer)
{
    // Compared by address, so a layer of an equal copy of the model is still refused.
    return &layer.Model() == &model;
}

// Adding needs a stratum or fault to add to: with an empty column the user
// is told where to set it up instead of being shown an empty choice.
bool GmHasColumn(const strata::ZrGeoModelBase& model, QWidget* parent)
{
    // Tells the user something when it fails, so callers ask it last: a call refused for another
    // reason shows no message.
    if (!model.Strata().empty())
        return true;
    ZrMessageBox::Warning(GmText("The model has no strata or faults yet: set up its series and strata first.",
                                 "模型还没有地层或断层：请先设置其地层系列和地层。"),
                          QStringLiteral("Tip!"), parent);
    return false;
}

} // namespace

// Returns 1 only when the dialog was accepted and reports a change; OK on untouched settings gives
// 0, as Cancel does.
int GeoModelLayerShowSetDlg(strata::C2DGMLayer& layer, QWidget* parent)
{
    CDlgGeoModelLayerShowSet dlg(layer, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

// goOn carries a value both ways: on entry the state the dialog starts with, on return whether the
// user wants to add another point. It is cleared before the first check, so a refused call or a
// cancelled dialog leaves it false.
int GeoModelAddFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const strata::Point3d& point,
                               bool& goOn, QWidget* parent)
{
    const bool wanted = goOn;
    goOn = false;
    // The order matters: the two silent checks come first, and GmHasColumn, which can open a
    // message box, runs only when both pass.
    if (!GmSameModel(model, layer) || !GmUsablePoint(point.x, point.y, point.z) || !GmHasColumn(model, parent))
        return 0;
    CDlgGeoModelAddFeaturePoint dlg(layer, {point}, true, wanted, parent);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return 0;
    // The result is 1 whatever goOn becomes: 1 with goOn false means this point was accepted and
    // no further one is wanted.
    goOn = dlg.GoOn();
    return 1;
}

int GeoModelAddOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                  const strata::GMPoint5d& occurrence, bool& goOn, QWidget* parent)
{
    const bool wanted = goOn;
    goOn = false;
    // Only the position is checked here; the other values of the occurrence reach the dialog as
    // they came.
    if (!GmSameModel(model, layer) || !GmUsablePoint(occurrence.x, occurrence.y, occurrence.z) ||
        !GmHasColumn(model, parent))
        return 0;
    CDlgGeoModelOccurrencePoint dlg(layer, occurrence, wanted, parent);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return 0;
    goOn = dlg.GoOn();
    return 1;
}

int GeoModelAddMultiFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                    const std::vector<strata::Point3d>& points, QWidget* parent)
{
    if (!GmSameModel(model, layer) || points.empty())
        return 0;
    // One unusable point refuses the whole list: with five points and a NaN x in the third, no
    // dialog opens and 0 is returned, rather than four points being offered.
    for (const strata::Point3d& p : points)
        if (!GmUsablePoint(p.x, p.y, p.z))
            return 0;
    if (!GmHasColumn(model, parent))
        return 0;
    // Same dialog class as the single add, given the whole list. There is no goOn here, so the
    // dialog's own GoOn() is not read.
    CDlgGeoModelAddFeaturePoint dlg(layer, points, false, false, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted ? 1 : 0;
}

int GeoModelEditFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const QString& stratum,
                                int line, int index, QWidget* parent)
{
    // The stratum, line and index are looked up before the dialog is built on them. An address
    // that no longer matches a point returns 0 without a message.
    if (!GmSameModel(model, layer) || !GmHasFeaturePoint(layer, stratum, line, index))
        return 0;
    CDlgGeoModelEditFeaturePoint dlg(layer, stratum, line, index, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelEditMultiFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                     const QString& stratum, int line, int index, QWidget* parent)
{
    if (!GmSameModel(model, layer) || !GmHasFeaturePoint(layer, stratum, line, index))
        return 0;
    CDlgGeoModelEditFeatureLine dlg(layer, stratum, line, index, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelEditOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const QString& stratum,
                                   int index, QWidget* parent)
{
    // An occurrence is addressed by stratum and index alone, with no line number.
    if (!GmSameModel(model, layer) || !GmHasOccurrence(layer, stratum, index))
        return 0;
    CDlgGeoModelOccurrencePoint dlg(layer, stratum, index, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelModifyStrataFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                        const QString& stratum, QWidget* parent)
{
    // The stratum needs an entry in this layer, but whether the entry holds points is not checked
    // here. count() looks the name up without creating an entry for an unknown one.
    if (!GmSameModel(model, layer) || !layer.strataData.count(stratum))
        return 0;
    CDlgGeoModelModifyStrataPoints dlg(layer, stratum, CDlgGeoModelModifyStrataPoints::Kind::Features, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelModifyStrataOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                           const QString& stratum, QWidget* parent)
{
    if (!GmSameModel(model, layer) || !layer.strataData.count(stratum))
        return 0;
    // Same dialog as for the feature points; only the Kind differs.
    CDlgGeoModelModifyStrataPoints dlg(layer, stratum, CDlgGeoModelModifyStrataPoints::Kind::Occurrences, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

} // namespace zr::geomodel
