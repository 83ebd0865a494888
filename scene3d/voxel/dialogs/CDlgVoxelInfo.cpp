// "Voxel Information": twelve read-only boxes and a Close button.
#include "scene3d/voxel/dialogs/CDlgVoxelInfo.h"

#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using zr::mapdlg::Tr;

CDlgVoxelInfo::CDlgVoxelInfo(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Voxel Information", "体素信息"));
    // The rows must stand in the order of Field: the loop below stores box i in m_fields[i], while
    // OnInitDialog and FieldText reach the boxes by enumerator. A new value needs an enumerator
    // and a row at the same position.
    const char* labels[kFieldCount][2] = {
        {"Voxel Path", "体素路径"},
        {"Number of Points in the X Direction", "X方向点数"},
        {"Number of Points in the Y Direction", "Y方向点数"},
        {"Number of Points in the Z Direction", "Z方向点数"},
        {"X Point Separation", "X方向点距"},
        {"Y Point Separation", "Y方向点距"},
        {"Z Point Separation", "Z方向点距"},
        {"X Location of the Bottom Left Point", "左下角点X坐标"},
        {"Y Location of the Bottom Left Point", "左下角点Y坐标"},
        {"Z Location of the Bottom Left Point", "左下角点Z坐标"},
        {"Data Minimum", "数据最小值"},
        {"Data Maximum", "数据最大值"},
    };
    auto* form = new QFormLayout;
    for (int i = 0; i < kFieldCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setToolTip(Tr("Read from the layer; not editable", "取自图层，不可编辑"));
        m_fields[size_t(i)] = edit;
        form->addRow(Tr(labels[i][0], labels[i][1]), edit);
    }
    m_fields[kPath]->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the button box emit rejected(), which is connected to reject() below.
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(Tr("Close the information", "关闭信息窗口"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
}

CDlgVoxelInfo::~CDlgVoxelInfo() = default;

// SetLayer has to come first; without a layer the boxes stay empty.
void CDlgVoxelInfo::OnInitDialog()
{
    if (!m_layer)
        return;
    const auto& l = *m_layer;
    m_fields[kPath]->setText(QDir::toNativeSeparators(l.VoxelPath));
    // The whole path reads, up to a width that stays on a small screen.
    const int wanted = m_fields[kPath]->fontMetrics().horizontalAdvance(m_fields[kPath]->text()) + 16;
    // The width is kept between 320 and 640: a wanted width of 500 is used as it is, 200 becomes
    // 320 and 900 becomes 640.
    m_fields[kPath]->setMinimumWidth(std::clamp(wanted, 320, 640));
    m_fields[kCountX]->setText(QString::number(l.nx));
    m_fields[kCountY]->setText(QString::number(l.ny));
    m_fields[kCountZ]->setText(QString::number(l.nz));
    // Same order as the enumerators from kSizeX on, since number i goes to box kSizeX + i: l.dx at
    // i = 0 to kSizeX, l.Max at i = 7 to kMaximum.
    const double numbers[] = {l.dx, l.dy, l.dz, l.x0, l.y0, l.z0, l.Min, l.Max};
    for (int i = 0; i < 8; ++i)
        m_fields[size_t(kSizeX + i)]->setText(zr::FormatTrimmed(numbers[i]));
    // setText leaves the cursor behind the last character, so a text longer than its box would
    // show its tail instead of its start.
    for (QLineEdit* e : m_fields)
        e->setCursorPosition(0);
}

// A field outside the boxes, kFieldCount included, gives an empty string.
QString CDlgVoxelInfo::FieldText(Field field) const
{
    return field >= 0 && field < kFieldCount ? m_fields[size_t(field)]->text() : QString();
}
