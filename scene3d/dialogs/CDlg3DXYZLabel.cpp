// "3D Label": its controls, the remembered inputs and the build of the XYZ
// label layer on OK.
#include "scene3d/dialogs/CDlg3DXYZLabel.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourColorRef.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DXYZLabel.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DXYZLabel;

namespace {

// Makes one empty column list. OnInitDialog fills it later, once the database is known, so the
// minimum contents length gives it a usable width before it holds any name.
QComboBox* LabelColumnList(QWidget* owner, const QString& tip, int id)
{
    auto* list = new QComboBox(owner);
    list->setToolTip(tip);
    list->setMinimumContentsLength(16);
    CZoralDialogEx::SetControlId(list, id);
    return list;
}

// What the dialog sets of a label layer, from one layer to another.
void CopyXYZLabelInputs(const C3DXYZLabel& from, C3DXYZLabel& to)
{
    // OnOK uses this both to save an edited layer's inputs and to put them back. A field added to
    // ApplyInputs has to be added here too, or a failed build would leave it changed.
    to.XChannel = from.XChannel;
    to.YChannel = from.YChannel;
    to.ZChannel = from.ZChannel;
    to.LabelChannel = from.LabelChannel;
    to.ShieldColumn = from.ShieldColumn;
    to.LabelColor = from.LabelColor;
    to.LabelSize = from.LabelSize;
}

} // namespace

CDlg3DXYZLabel::CDlg3DXYZLabel(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Label", "三维标注"));
    // The help has no page of this dialog: the path opens its home page.
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\.htm"));
    m_xColumn = LabelColumnList(this, Tr("The column of the easting of every label", "每个标注的X坐标列"), kXColumn);
    m_yColumn = LabelColumnList(this, Tr("The column of the northing of every label", "每个标注的Y坐标列"), kYColumn);
    m_zColumn = LabelColumnList(this, Tr("The column of the height of every label", "每个标注的高程列"), kZColumn);
    m_maskColumn = LabelColumnList(this, Tr("Rows where this column is empty get no label", "此列为空的行不标注"),
                                   kMaskColumn);
    m_labelColumn = LabelColumnList(this, Tr("The column whose values are written", "写出其值的列"), kLabelColumn);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("Colour of the labels", "标注颜色"));
    SetControlId(m_colorButton, kLabelColor);
    m_labelSize = zr::scene3d::Make3DEdit(this, Tr("Label height in pixels", "标注字高（像素）"), kLabelSize);

    auto* form = new QFormLayout;
    form->addRow(Tr("X Column", "X列"), m_xColumn);
    form->addRow(Tr("Y Column", "Y列"), m_yColumn);
    form->addRow(Tr("Z Column", "Z列"), m_zColumn);
    form->addRow(Tr("Mask Column", "屏蔽列"), m_maskColumn);
    form->addRow(Tr("Label Column", "标注列"), m_labelColumn);
    form->addRow(Tr("Label Color", "标注颜色"), m_colorButton);
    form->addRow(Tr("Label Size", "标注大小"), m_labelSize);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Build the label layer", "生成标注图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(400);
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnLabelColor(); });
}

CDlg3DXYZLabel::~CDlg3DXYZLabel() = default;

// Keeps m_color and the button in step. Code that writes m_color directly, as LoadSettings does,
// has to repaint the button afterwards.
void CDlg3DXYZLabel::SetLabelColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// Run it after SetDatabase and SetLayer, since it reads both. Defaults go in first, then either
// the edited layer or the remembered inputs overwrite them, so remembered inputs do not leak into
// an edit.
void CDlg3DXYZLabel::OnInitDialog()
{
    m_result = nullptr;
    m_color = 0;
    m_labelSize->setText(QStringLiteral("15"));
    // Cleared here because without a database nothing below empties the list, and a second call
    // would then stack up another "None".
    m_maskColumn->clear();
    if (m_db) {
        for (QComboBox* list : {m_xColumn, m_yColumn, m_zColumn, m_labelColumn})
            zrtool::FillColumnCombo(list, m_db);
        zrtool::PreselectX(m_xColumn, m_db);
        zrtool::PreselectY(m_yColumn, m_db);
        zrtool::SelectColumn(m_zColumn, m_db->GetZIndex());
        // "None" first: entry k is column k - 1.
        zrtool::FillColumnCombo(m_maskColumn, m_db);
    }
    // The entry carries -1 as its data, so a layer whose ShieldColumn is -1 finds it again through
    // findData below.
    m_maskColumn->insertItem(0, Tr("None", "无"), -1);
    m_maskColumn->setCurrentIndex(0);
    if (m_layer) {
        zrtool::SelectColumn(m_xColumn, m_layer->XChannel);
        zrtool::SelectColumn(m_yColumn, m_layer->YChannel);
        zrtool::SelectColumn(m_zColumn, m_layer->ZChannel);
        zrtool::SelectColumn(m_labelColumn, m_layer->LabelChannel);
        // findData gives -1 when no entry carries the layer's mask column; max raises that to 0,
        // so the list falls back to "None" instead of showing nothing.
        m_maskColumn->setCurrentIndex(std::max(0, m_maskColumn->findData(m_layer->ShieldColumn)));
        m_color = std::uint32_t(m_layer->LabelColor);
        m_labelSize->setText(zr::FormatTrimmed(m_layer->LabelSize));
    } else {
        LoadSettings();
    }
    // Both branches above may change m_color without touching the button, so it is painted once
    // here.
    m_colorButton->SetColor(m_color);
}

// The lists are remembered by position, not by column name, so they must already be filled when
// this runs.
void CDlg3DXYZLabel::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyIndex(m_xColumn, QStringLiteral("XChannel"));
    settings.ApplyIndex(m_yColumn, QStringLiteral("YChannel"));
    settings.ApplyIndex(m_zColumn, QStringLiteral("ZChannel"));
    settings.ApplyIndex(m_labelColumn, QStringLiteral("Label"));
    // Without a stored colour the value from OnInitDialog stays. SaveSettings writes a signed
    // 32-bit number; reading it as a long long and casting restores the same bits, so "-1" becomes
    // 0xFFFFFFFF.
    if (const QString colour = settings.Text(QStringLiteral("LabelColor")); !colour.isEmpty())
        m_color = std::uint32_t(colour.toLongLong());
    settings.ApplyText(m_labelSize, QStringLiteral("LabelSize"));
    settings.ApplyIndex(m_maskColumn, QStringLiteral("ShieldColumn"));
}

void CDlg3DXYZLabel::SaveSettings()
{
    // If the settings cannot be opened nothing is written and no error is raised; OnOK closes the
    // dialog all the same.
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("XChannel"), QString::number(m_xColumn->currentIndex()));
    settings.SetText(QStringLiteral("YChannel"), QString::number(m_yColumn->currentIndex()));
    settings.SetText(QStringLiteral("ZChannel"), QString::number(m_zColumn->currentIndex()));
    settings.SetText(QStringLiteral("Label"), QString::number(m_labelColumn->currentIndex()));
    settings.SetText(QStringLiteral("LabelColor"), QString::number(std::int32_t(m_color)));
    settings.SetText(QStringLiteral("LabelSize"), m_labelSize->text());
    settings.SetText(QStringLiteral("ShieldColumn"), QString::number(m_maskColumn->currentIndex()));
    settings.Write();
}

void CDlg3DXYZLabel::OnLabelColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(zr::scene3d::ColorFromRef(m_color), chosen, this))
        return;
    SetLabelColor(std::uint32_t(zr::contour::RefFromColor(chosen)));
}

// The layer gets column numbers, while the settings keep list positions. The two differ for the
// mask list, where "None" takes entry 0 and moves each column down by one.
void CDlg3DXYZLabel::ApplyInputs(C3DXYZLabel& layer) const
{
    layer.XChannel = zrtool::CurrentColumn(m_xColumn);
    layer.YChannel = zrtool::CurrentColumn(m_yColumn);
    layer.ZChannel = zrtool::CurrentColumn(m_zColumn);
    layer.LabelChannel = zrtool::CurrentColumn(m_labelColumn);
    layer.ShieldColumn = zrtool::CurrentColumn(m_maskColumn);
    layer.LabelColor = std::int32_t(m_color);
    layer.LabelSize = zr::Atof(m_labelSize->text());
}

bool CDlg3DXYZLabel::OnOK()
{
    // Emptied first, so that pressing OK again after a failed check does not register each control
    // a second time.
    ClearCheckSet();
    AddCheckComboBox(m_xColumn, kTextNotEmpty, true, Tr("X Column", "X列"));
    AddCheckComboBox(m_yColumn, kTextNotEmpty, true, Tr("Y Column", "Y列"));
    AddCheckComboBox(m_zColumn, kTextNotEmpty, true, Tr("Z Column", "Z列"));
    AddCheckComboBox(m_labelColumn, kTextNotEmpty, true, Tr("Label Column", "标注列"));
    AddCheckEditBox(m_labelSize, kPositiveReal, true, Tr("Label Size", "标注大小"));
    if (!CheckControlSet())
        return false;
    if (!m_scene || !m_db)
        return false;

    if (m_layer) {
        // Rebuilt in place: a cancelled build leaves it whole, with its inputs.
        C3DXYZLabel before;
        CopyXYZLabelInputs(*m_layer, before);
        ApplyInputs(*m_layer);
        if (!m_layer->BuildFromDatabase(m_db)) {
            CopyXYZLabelInputs(before, *m_layer);
            return false;
        }
        m_result = m_layer;
    } else {
        // The name depends only on the label column: labels from a column "Au" are called
        // "Labeling _Au", and building them again asks whether to replace the first layer.
        const QString name = QStringLiteral("Labeling _") + m_labelColumn->currentText();
        if (m_scene->FindLayer(name) && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        auto built = std::make_unique<C3DXYZLabel>();
        built->SetName(name);
        ApplyInputs(*built);
        if (!built->BuildFromDatabase(m_db))
            return false;
        // The old layer is removed only now, after the new one has been built, and before AddLayer
        // so that the two never share the name in the scene.
        if (zr::scene3d::C3DLayer* existing = m_scene->FindLayer(name))
            m_scene->RemoveLayer(existing);
        // The pointer is taken before the move empties `built`. From then on m_result only refers
        // to the layer and does not own it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Reached only after a successful build, so inputs that failed a check or a build do not
    // replace the remembered ones.
    SaveSettings();
    accept();
    return true;
}
