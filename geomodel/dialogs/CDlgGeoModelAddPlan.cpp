/*
 * Adds a horizontal plan to the model at a typed elevation. The constructor proposes a free name
 * and the middle of the box; TryAccept checks both again, since either may have been edited. After
 * AddPlan succeeds the layer is fitted to m_tabRect, made active and shown in the tree, in that
 * order.
 */
#include "geomodel/dialogs/CDlgGeoModelAddPlan.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zr::geomodel {

CDlgGeoModelAddPlan::CDlgGeoModelAddPlan(strata::ZrGeoModelBase& model, const QRect& tabRect, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model), m_tabRect(tabRect)
{
    setWindowTitle(GmText("Create Plane", "创建平面"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_elevation = new QLineEdit(this);
    m_elevation->setObjectName(QStringLiteral("elevation"));
    auto* nameLabel = new QLabel(GmText("Name:", "名称:"), this);
    auto* elevationLabel = new QLabel(GmText("Elevation:", "高程:"), this);
    nameLabel->setBuddy(m_name);
    elevationLabel->setBuddy(m_elevation);
    form->addRow(nameLabel, m_name);
    form->addRow(elevationLabel, m_elevation);
    const strata::Box3D& box = model.Get3DBox();
    form->addRow(new QLabel(GmText("Between %1 and %2", "介于%1与%2之间").arg(GmNumber(box.minZ), GmNumber(box.maxZ)),
                            this));
    // Counts up to the first free name: with "Plan 1" and "Plan 2" taken, the third pass proposes
    // "Plan 3".
    int n = 1;
    QString name;
    do
        name = GmText("Plan %1", "平面%1").arg(n++);
    while (LayerNameTaken(model, name));
    m_name->setText(name);
    // A box from -100 to 300 gives 100, which lies within the limits tested on OK.
    m_elevation->setText(GmNumber((box.minZ + box.maxZ) / 2));
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Add the plan", "添加平面"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelAddPlan::~CDlgGeoModelAddPlan() = default;

bool CDlgGeoModelAddPlan::TryAccept()
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, GmText("Name", "名称"));
    AddCheckEditBox(m_elevation, kReal, true, GmText("Elevation", "高程"));
    if (!CheckControlSet())
        return false;
    const QString name = m_name->text().trimmed();
    if (RefuseTakenLayerName(m_model, m_name, this))
        return false;
    const double z = GmParseNumber(m_elevation->text()).value_or(0);
    const strata::Box3D& box = m_model.Get3DBox();
    // Both limits are allowed, so a plan may lie exactly on the top or bottom of the box. For a
    // box from 0 to 50, 50 passes and 50.1 is refused.
    if (z < box.minZ || z > box.maxZ) {
        ZrMessageBox::Warning(GmText("\"Elevation\" must lie between %1 and %2.", "“高程”必须介于%1与%2之间。")
                                  .arg(GmNumber(box.minZ), GmNumber(box.maxZ)),
                              windowTitle(), this);
        m_elevation->setFocus();
        return false;
    }
    strata::C2DGMLayer* layer = m_model.AddPlan(name, z);
    // A null layer means that no plan was added; the dialog stays open and neither the active plan
    // nor the tree is touched.
    if (!layer)
        return false;
    layer->FitToClient(m_tabRect);
    m_model.Set2DPlanActive(layer->id);
    m_model.RefreshTreeCtrl();
    accept();
    return true;
}

} // namespace zr::geomodel
