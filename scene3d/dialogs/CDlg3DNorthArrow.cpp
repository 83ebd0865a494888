/*
 * Collects the reference layer, azimuth, style and position of a north arrow and either updates an
 * existing arrow or adds a new one to the scene. The opener sets the scene and the arrow to edit
 * before OnInitDialog, which lists the voxel layers and then shows the values of that arrow over
 * the defaults. OnOK checks the inputs, finds the chosen layer through the number kept with its
 * list entry, and fills and builds the arrow. The reference is stored as a layer name, not as a
 * pointer.
 */
#include "scene3d/dialogs/CDlg3DNorthArrow.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DLegend.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using zr::mapdlg::Tr;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DNorthArrow;

CDlg3DNorthArrow::CDlg3DNorthArrow(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("3D North Arrow", "三维指北针"));
    m_reference = new QComboBox(this);
    m_reference->setToolTip(Tr("The voxel layer the arrow belongs to", "指北针所属的体元图层"));
    SetControlId(m_reference, kReference);
    m_azimuth = new QLineEdit(this);
    m_azimuth->setToolTip(Tr("Azimuth of north, in degrees", "北方向方位角（度）"));
    SetControlId(m_azimuth, kAzimuth);
    m_style = new QComboBox(this);
    m_style->setToolTip(Tr("The figure drawn", "指北针样式"));
    SetControlId(m_style, kStyle);
    m_x = new QLineEdit(this);
    m_x->setToolTip(Tr("X coordinate of the arrow", "指北针的 X 坐标"));
    SetControlId(m_x, kX);
    m_y = new QLineEdit(this);
    m_y->setToolTip(Tr("Y coordinate of the arrow", "指北针的 Y 坐标"));
    SetControlId(m_y, kY);
    auto* locate = new QPushButton(Tr("Locate", "定位"), this);
    locate->setToolTip(Tr("The coordinates are typed", "坐标需手工输入"));
    locate->setAutoDefault(false);
    SetControlId(locate, kLocate);

    auto* form = new QFormLayout;
    form->addRow(Tr("Reference Layer ", "参考图层"), m_reference);
    form->addRow(Tr("North Arrow Azimuth", "指北针方位角"), m_azimuth);
    form->addRow(Tr("North Arrow Style", "指北针样式"), m_style);
    form->addRow(Tr("X Coordinate", "X 坐标"), m_x);
    form->addRow(Tr("Y Coordinate", "Y 坐标"), m_y);
    form->addRow(zr::scene3d::RightAlignedButtonRow(locate));
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Make the north arrow", "生成指北针"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
}

void CDlg3DNorthArrow::OnInitDialog()
{
    if (!m_scene)
        return;
    // The filter offers voxel layers only. Each entry must carry the layer number as its item
    // data, because OnOK passes currentData to GetLayer.
    zr::scene3d::ListReferenceLayers(*m_reference, *m_scene, [](const C3DLayer& layer) {
        return layer.LayerType == zr::scene3d::layer3d::kVoxel;
    });
    m_azimuth->setText(QStringLiteral("0"));
    m_style->clear();
    m_style->addItems({Tr("Arrow ", "箭头"), Tr("Diamond ", "菱形"), Tr("Arrow Circle", "箭头圆")});
    m_style->setCurrentIndex(0);
    m_x->setText(QStringLiteral("0"));
    m_y->setText(QStringLiteral("0"));
    if (m_arrow) {
        zr::scene3d::SelectReferenceLayer(*m_reference, m_arrow->ReferenceLayer);
        // A stored style outside the list leaves the first entry selected; with three entries, 0
        // to 2 are taken and 3 is ignored.
        if (m_arrow->ArrowStyle >= 0 && m_arrow->ArrowStyle < m_style->count())
            m_style->setCurrentIndex(m_arrow->ArrowStyle);
        m_azimuth->setText(QString::asprintf("%f", double(m_arrow->Azimuth)));
        m_x->setText(QString::asprintf("%f", m_arrow->X));
        m_y->setText(QString::asprintf("%f", m_arrow->Y));
    }
}

// Returns false with the dialog still open when a check fails, the layer is not found or the user
// declines a replacement. The scene is untouched in these cases, because the first change comes
// after the last of them.
bool CDlg3DNorthArrow::OnOK()
{
    if (!m_scene)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true, Tr("Reference Layer ", "参考图层"));
    AddCheckEditBox(m_azimuth, kReal, true, Tr("North Arrow Azimuth", "指北针方位角"));
    AddCheckComboBox(m_style, kTextNotEmpty, true, Tr("North Arrow Style", "指北针样式"));
    AddCheckEditBox(m_x, kPositiveReal, true, Tr("X Coordinate", "X 坐标"));
    AddCheckEditBox(m_y, kPositiveReal, true, Tr("Y Coordinate", "Y 坐标"));
    if (!CheckControlSet())
        return false;
    const C3DLayer* reference = m_scene->GetLayer(m_reference->currentData().toInt());
    if (!reference)
        return false;
    // Shared by editing and creating, so both take the same values from the controls. It leaves
    // the arrow's name alone: an edited arrow keeps its name even when another reference layer is
    // chosen.
    const auto fill = [&](C3DNorthArrow& arrow) {
        arrow.ReferenceLayer = reference->GetName();
        arrow.Azimuth = float(zr::Atof(m_azimuth->text()));
        arrow.ArrowStyle = m_style->currentIndex();
        arrow.X = zr::Atof(m_x->text());
        arrow.Y = zr::Atof(m_y->text());
    };
    if (m_arrow) {
        // Editing works on the arrow already in the scene, so pointers to it stay valid and no
        // question about replacing is asked.
        fill(*m_arrow);
        m_arrow->Build();
        m_result = m_arrow;
    } else {
        const QString name = QStringLiteral("North Arrow_") + reference->GetName();
        // The name is tied to the reference layer, so a second arrow for the same layer replaces
        // the first once the user agrees. The prefix makes this name differ from the reference's
        // own, so the layer that fill still reads is not the one removed.
        if (C3DLayer* existing = m_scene->FindLayer(name)) {
            if (!zr::scene3d::AskReplace3DLayer(name, this))
                return false;
            m_scene->RemoveLayer(existing);
        }
        auto arrow = std::make_unique<C3DNorthArrow>();
        arrow->SetName(name);
        fill(*arrow);
        arrow->Build();
        // The pointer is taken before the move, which empties the unique_ptr.
        m_result = arrow.get();
        m_scene->AddLayer(std::move(arrow));
    }
    accept();
    return true;
}

namespace zr::scene3d {

bool Run3DNorthArrowDialog(QWidget* parent, Zr3DBase& scene, C3DView* view, C3DNorthArrow* edit)
{
    CDlg3DNorthArrow dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetView(view);
    dialog.SetArrow(edit);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultArrow() != nullptr;
}

} // namespace zr::scene3d
