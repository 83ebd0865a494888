/*
 * Puts each dialog on the stack, runs it to its end through ZrModalDialog::Run and turns the
 * outcome into an int for the caller. Most functions give 1 for an accepted dialog; those that
 * edit existing data also ask the dialog whether anything changed, so OK without an edit counts as
 * 0. The three functions that add an object share one runner and differ only in the kind they
 * pass. Values handed in by reference are used to fill the controls and are written back only
 * after acceptance, so a cancelled dialog leaves the caller's variables as they were.
 */
#include "geomodel/dialogs/GeoModelDialogs.h"

#include "geomodel/dialogs/CDlgGeoModelAddObject.h"
#include "geomodel/dialogs/CDlgGeoModelAddPlan.h"
#include "geomodel/dialogs/CDlgGeoModelAddSection.h"
#include "geomodel/dialogs/CDlgGeoModelCompute.h"
#include "geomodel/dialogs/CDlgGeoModelExtent.h"
#include "geomodel/dialogs/CDlgGeoModelFaultRelation.h"
#include "geomodel/dialogs/CDlgGeoModelLayerProperty.h"
#include "geomodel/dialogs/CDlgGeoModelNewFile.h"
#include "geomodel/dialogs/CDlgGeoModelSaveModel.h"
#include "geomodel/dialogs/CDlgGeoModelStrata.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

namespace zr::geomodel {

// The three references work both ways: what the caller passes is preset in the controls, and the
// accepted input replaces it.
int GeoModelNewFileDlg(QString& modelPath, QString& surfaceGridPath, strata::Box3D& box, QWidget* parent)
{
    CDlgGeoModelNewFile dlg(parent);
    if (!modelPath.isEmpty())
        dlg.ModelPathEdit()->setText(modelPath);
    if (!surfaceGridPath.isEmpty())
        dlg.GridPathEdit()->setText(surfaceGridPath);
    // A box that is not valid is not shown, so the dialog keeps the numbers it starts with.
    if (box.IsValid())
        dlg.Box().SetBox(box);
    // Acceptance alone is not enough: with an empty model path the result is 0 and none of the
    // caller's values change.
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.ModelPath().isEmpty())
        return 0;
    modelPath = dlg.ModelPath();
    surfaceGridPath = dlg.GridPath();
    box = dlg.ResultBox();
    return 1;
}

int GeoModelCreateStrataDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    CDlgGeoModelStrata dlg(model, parent);
    // The conditional binds last, so 1 needs both acceptance and a reported change.
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelFaultRelationDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    CDlgGeoModelFaultRelation dlg(model, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

int GeoModelModifyModelSetDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    CDlgGeoModelExtent dlg(model, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

namespace dialogs_run {

// Returns 1 only when the accepted dialog also has a target; a null Target() counts as nothing
// added.
int AddObject(strata::ZrGeoModelBase& model, CDlgGeoModelAddObject::Kind kind, QWidget* parent)
{
    CDlgGeoModelAddObject dlg(model, kind, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Target() ? 1 : 0;
}

} // namespace dialogs_run

int GeoModelAddPictureDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    return dialogs_run::AddObject(model, CDlgGeoModelAddObject::Kind::Picture, parent);
}

int GeoModelAddMapGisDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    return dialogs_run::AddObject(model, CDlgGeoModelAddObject::Kind::Vector, parent);
}

int GeoModelAddGridDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    return dialogs_run::AddObject(model, CDlgGeoModelAddObject::Kind::Grid, parent);
}

int GeoModelComputeDlg(strata::ZrGeoModelBase& model, QWidget* parent)
{
    CDlgGeoModelCompute dlg(model, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted ? 1 : 0;
}

int GeoModelAddPlanDlg(strata::ZrGeoModelBase& model, const QRect& planTabRect, QWidget* parent)
{
    CDlgGeoModelAddPlan dlg(model, planTabRect, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted ? 1 : 0;
}

int GeoModelAddSectionDlg(strata::ZrGeoModelBase& model, const std::vector<QPointF>& planPoints,
                          const QRect& sectionTabRect, QWidget* parent)
{
    CDlgGeoModelAddSection dlg(model, planPoints, sectionTabRect, parent);
    const int r = ZrModalDialog::Run(dlg);
    // This third outcome has to be tested by itself, because the line below would turn it into 0
    // and the caller could not tell it from a cancel.
    if (r == kDrawSectionOnPlan)
        return kDrawSectionOnPlan;
    return r == QDialog::Accepted ? 1 : 0;
}

int GeoModelSaveModelDlg(strata::ZrGeoModelBase& model, bool& newMap, QString& voxelPath, QString& legendPath,
                         QString& interfacePath, QWidget* parent)
{
    CDlgGeoModelSaveModel dlg(model, parent);
    // The caller's flag sets the check box before the dialog opens and is replaced only on
    // acceptance.
    dlg.NewMapCheck()->setChecked(newMap);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return 0;
    newMap = dlg.NewMap();
    // The index fixes which output is meant: 0 voxel, 1 legend, 2 interface. It has to agree with
    // the dialog's own order.
    voxelPath = dlg.ResultPath(0);
    legendPath = dlg.ResultPath(1);
    interfacePath = dlg.ResultPath(2);
    return 1;
}

int GeoModelLayerPropertyDlg(strata::C2DGMLayer& layer, QWidget* parent)
{
    CDlgGeoModelLayerProperty dlg(layer, parent);
    return ZrModalDialog::Run(dlg) == QDialog::Accepted && dlg.Changed() ? 1 : 0;
}

} // namespace zr::geomodel
