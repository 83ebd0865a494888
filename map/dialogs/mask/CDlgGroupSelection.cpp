/*
 * Fills two lists with a map's layers and reads the right-hand one back as the choice. The map,
 * the mask flag and the earlier choice must be set before the lists are filled. Each list item
 * carries its layer as a raw pointer, so the layers must outlive the dialog's use and that of the
 * returned set.
 */
#include "map/dialogs/mask/CDlgGroupSelection.h"

#include "map/dialogs/MapDialogText.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QListWidget>
#include <QVariant>

#include <algorithm>

using zr::mapdlg::Tr;

namespace zr::mask {

namespace {

// The reverse of AddLayer: the pointer was stored as an integer under the same role. A null item
// gives a null layer.
const model::CBaseGroup* GroupSelectionLayerOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<const model::CBaseGroup*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

CDlgGroupSelection::CDlgGroupSelection(QWidget* parent)
    : CDualListDialog({Tr("Not Calculate", "不计算"), Tr("Calculate", "计算"),
                       Tr("Move the highlighted layers to the right", "把选中的图层移到右侧"),
                       Tr("Move the highlighted layers back to the left", "把选中的图层移回左侧"),
                       Tr("Move every layer to the right", "把全部图层移到右侧"),
                       Tr("Move every layer back to the left", "把全部图层移回左侧")},
                      240, parent)
{
    setWindowTitle(Tr("Calculated Line", "计算线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SelectChannels"));
    SetControlId(m_unselected, 1637);
    SetControlId(m_selected, 1633);
    for (QListWidget* list : {m_unselected, m_selected}) {
        // Sorting would disturb the order in which OnOK reads the right-hand list.
        list->setSortingEnabled(false);
        list->setMinimumWidth(200);
    }
    adjustSize();
}

// The stored pointer identifies the layer, not the text, so two layers with equal view and layer
// names stay distinct.
void CDlgGroupSelection::AddLayer(QListWidget* list, const model::CBaseGroup* layer)
{
    auto* item = new QListWidgetItem(QStringLiteral("%1/%2").arg(layer->GetViewName(), layer->GetName()));
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(layer)));
    item->setToolTip(item->text());
    list->addItem(item);
}

// Both lists are emptied first, so a repeated call does not duplicate items. Without a map the
// left list stays empty, but the chosen layers still appear.
void CDlgGroupSelection::Initialize()
{
    m_unselected->clear();
    m_selected->clear();
    if (m_map) {
        for (int i = 0; i < m_map->GetGroupCount(); ++i) {
            const model::CBaseGroup* layer = m_map->GetGroupAt(i);
            if (!layer || (m_maskedOnly && !layer->GetMask()))
                continue;
            // A chosen layer is left out here so that it does not stand in both lists.
            if (std::find(m_chosen.begin(), m_chosen.end(), layer) != m_chosen.end())
                continue;
            AddLayer(m_unselected, layer);
        }
    }
    for (const model::CBaseGroup* layer : m_chosen)
        if (layer)
            AddLayer(m_selected, layer);
}

bool CDlgGroupSelection::OnOK()
{
    if (m_selected->count() == 0) {
        ZrMessageBox::Show(Tr("Please select at least one column of data!", "请至少选择一列数据！"));
        return false;
    }
    // The old choice is dropped only after the check above, so a refused OK leaves it as it was.
    m_chosen.clear();
    for (int r = 0; r < m_selected->count(); ++r)
        m_chosen.push_back(GroupSelectionLayerOf(m_selected->item(r)));
    return true;
}

void CDlgGroupSelection::accept()
{
    if (OnOK())
        CDualListDialog::accept();
}

} // namespace zr::mask
