/*
 * Edits the model box through a GmBoxEditor, which fills the controls, registers their checks and
 * reads them back. TryAccept touches the model only if the box really differs.
 */
#include "geomodel/dialogs/CDlgGeoModelExtent.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace zr::geomodel {

CDlgGeoModelExtent::CDlgGeoModelExtent(strata::ZrGeoModelBase& model, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model)
{
    setWindowTitle(GmText("Modify Model Extent", "修改模型范围"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_box = std::make_unique<GmBoxEditor>(this, grid, 0);
    m_box->SetBox(model.Get3DBox());
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the extent", "保存模型范围"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelExtent::~CDlgGeoModelExtent() = default;

bool CDlgGeoModelExtent::TryAccept()
{
    ClearCheckSet();
    m_box->AddChecks(*this);
    if (!CheckControlSet())
        return false;
    const std::optional<strata::Box3D> box = m_box->ReadChecked(this);
    if (!box)
        return false;
    // An unchanged box skips InputsChanged, so pressing OK without an edit does not mark the
    // model's inputs as changed.
    m_changed = !(*box == m_model.Get3DBox());
    if (m_changed) {
        // The new box is set first, so that InputsChanged already works on it.
        m_model.Set3DBox(*box);
        m_model.InputsChanged();
    }
    accept();
    return true;
}

} // namespace zr::geomodel
