/*
 * Wraps a MeshLineSettingsBlock in a dialog that edits the caller's grid settings in place.
 * SetParam and SetPage have to come before Initialize, which shows nothing without settings. On OK
 * the block registers its controls in this dialog's check set, and its values are stored once they
 * pass.
 */
#include "map/dialogs/layout/CDlgReDrawGrid.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/layout/MeshLineSettingsBlock.h"
#include "map/items/CRefGridLine.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

CDlgReDrawGrid::CDlgReDrawGrid(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Redraw Mesh Lines", "重绘网格线"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\RedrawMeshLines.htm"));
    m_block = new zr::layout::MeshLineSettingsBlock(zr::layout::MeshLineSettingsBlock::Wording::Redraw, this);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the mesh lines again with these settings",
                                                     "按这些设置重新绘制网格线"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_block);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

CDlgReDrawGrid::~CDlgReDrawGrid() = default;

void CDlgReDrawGrid::Initialize()
{
    if (m_param)
        m_block->Show(*m_param, m_page);
}

bool CDlgReDrawGrid::OnOK()
{
    if (!m_param)
        return false;
    ClearCheckSet();
    m_block->RegisterChecks(*this);
    if (!CheckControlSet())
        return false;
    // Reached only when every registered check has passed, so a refused OK does not store half of
    // the controls.
    m_block->Store(*m_param);
    return true;
}

void CDlgReDrawGrid::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
