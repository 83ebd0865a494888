/*
 * Asks the user to choose one view or one grid layer from a list the caller supplies, and hands
 * the choice back. Both dialogs work alike: the caller fills the candidate array, OnInitDialog
 * builds the list with a "none" entry in row 0, and OK turns the selected row into a result
 * member. Entries that cannot be shown are skipped, so a row number does not tell the place in the
 * array, and each item carries its own key as item data. The two Pick functions at the end wrap
 * that sequence in a single call.
 */
#include "section/dialogs/CDlgSelectView.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

using zr::section::Tr;

namespace {

// A drop list with its label in one row above the buttons.
void LayOutPicker(CZoralDialogEx* dialog, const QString& label, QComboBox* list, const QString& okTip)
{
    // The row is created without a parent because addLayout hands it to the dialog's main layout.
    // The combo box must already exist, so the constructors call this last.
    auto* row = new QGridLayout;
    auto* text = new QLabel(label, dialog);
    text->setBuddy(list);
    row->addWidget(text, 0, 0);
    row->addWidget(list, 0, 1);
    row->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(row);
    layout->addWidget(zrtool::MakeToolButtons(dialog, okTip, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    list->setMinimumWidth(180);
}

} // namespace

CDlgSelectView::CDlgSelectView(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Select View", "选择视图"));
    m_strTitle = Tr("Scale bar based on map", "基于图件的比例尺");
    m_cmbView = new QComboBox(this);
    SetControlId(m_cmbView, kViewList);
    m_cmbView->setToolTip(Tr("The map view whose scale the scale bar shows", "比例尺所显示比例的图件视图"));
    LayOutPicker(this, Tr("Base on View", "基于视图"), m_cmbView, Tr("Base the scale bar on this view", "比例尺基于此视图"));
}

CDlgSelectView::~CDlgSelectView() = default;

void CDlgSelectView::OnInitDialog()
{
    // Without a page the list stays empty and does not even get the "No Basis" entry.
    m_cmbView->clear();
    if (!m_pSecMap)
        return;
    m_cmbView->addItem(Tr("No Basis", "无基准"), -1);
    for (int id : m_arrViewId) {
        // Ids without a record are left out: for 4, 9 and 12 with 9 unknown the rows are "No
        // Basis", 4 and 12, so row 2 stands for id 12.
        if (const zr::model::ParentName* view = m_pSecMap->GetViewById(id))
            m_cmbView->addItem(view->strName, id);
    }
    m_cmbView->setCurrentIndex(0);
}

bool CDlgSelectView::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckComboBox(m_cmbView, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int sel = m_cmbView->currentIndex();
    // Row 0 and an empty selection (-1) both give -1; any later row gives the view id stored with
    // it.
    m_nSelViewId = sel > 0 ? m_cmbView->itemData(sel).toInt() : -1;
    return true;
}

void CDlgSelectView::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

CDlgSelectGroup::CDlgSelectGroup(QWidget* parent) : CZoralDialogEx(parent)
{
    // The caption tells what the list is for: the grid layer a legend shows.
    setWindowTitle(Tr("Based on Grid", "基于网格"));
    m_strTitle = Tr("Based on Grid", "基于网格");
    m_cmbGroup = new QComboBox(this);
    SetControlId(m_cmbGroup, kGroupList);
    m_cmbGroup->setToolTip(Tr("The grid layer whose colours the legend shows", "图例所显示颜色的网格图层"));
    LayOutPicker(this, Tr("Grid Layer", "网格图层"), m_cmbGroup, Tr("Show this grid's colours", "显示此网格的颜色"));
}

CDlgSelectGroup::~CDlgSelectGroup() = default;

void CDlgSelectGroup::OnInitDialog()
{
    m_cmbGroup->clear();
    m_cmbGroup->addItem(Tr("None", "无"), -1);
    for (size_t i = 0; i < m_arrGroup.size(); ++i) {
        const zr::model::CBaseGroup* group = m_arrGroup[i];
        if (!group)
            continue;
        // The two-argument arg() fills both places in one pass, so a "%2" inside a view name is
        // not replaced. The item data is the index in m_arrGroup: with a null between two layers,
        // the second layer sits in row 2 and carries index 2, where row - 1 would hit the null.
        m_cmbGroup->addItem(QStringLiteral("%1-%2").arg(group->GetViewName(), group->GetName()),
                            static_cast<qlonglong>(i));
    }
    m_cmbGroup->setCurrentIndex(0);
}

bool CDlgSelectGroup::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckComboBox(m_cmbGroup, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Cleared first, so that choosing "None" after an earlier pick does not leave the old layer
    // behind.
    m_pSelGroup = nullptr;
    const int sel = m_cmbGroup->currentIndex();
    if (sel > 0) {
        const qlonglong index = m_cmbGroup->itemData(sel).toLongLong();
        // m_arrGroup is public and may have changed since the list was filled, so the stored index
        // is checked against its present size.
        if (index >= 0 && index < static_cast<qlonglong>(m_arrGroup.size()))
            m_pSelGroup = m_arrGroup[static_cast<size_t>(index)];
    }
    return true;
}

void CDlgSelectGroup::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

int PickScaleBarView(zr::model::ZrSecBasemap& page, const std::vector<int>& viewIds, QWidget* parent)
{
    CDlgSelectView dialog(parent);
    dialog.m_pSecMap = &page;
    dialog.m_arrViewId = viewIds;
    dialog.OnInitDialog();
    // Cancel and "No Basis" both come back as -1, so the caller cannot tell them apart.
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return -1;
    return dialog.m_nSelViewId;
}

zr::model::CBaseGroup* PickLegendGrid(const std::vector<zr::model::CBaseGroup*>& grids, QWidget* parent)
{
    CDlgSelectGroup dialog(parent);
    dialog.m_arrGroup = grids;
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return nullptr;
    // The pointer is one of those the caller passed in; the dialog's own array goes away with it,
    // but the layers are not owned by it.
    return dialog.m_pSelGroup;
}

} // namespace zr::section
