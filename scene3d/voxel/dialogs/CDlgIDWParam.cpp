// "Inverse Distance Parameter": the edits of the five options and their
// reading on OK.
#include "scene3d/voxel/dialogs/CDlgIDWParam.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::kVoxelNull;

namespace {

// A range shows empty when it is the no-limit value.
QString RangeText(double range)
{
    // The exact comparison works because RangeOf returns the constant itself for an empty field,
    // so no rounding lies between storing and showing it.
    return range == kVoxelNull ? QString() : zr::FormatTrimmed(range);
}

// An empty range text (after trimming) stands for no limit; any other text
// reads as C's atof does, so "abc" is 0.
double RangeOf(const QLineEdit* edit)
{
    // A field of spaces means no limit, while a typed 0 stays a range of zero; the two must not be
    // mixed up.
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? kVoxelNull : zr::Atof(text);
}

} // namespace

CDlgIDWParam::CDlgIDWParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Inverse Distance Parameter", "反距离参数"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\InverseDistanceAdvancedOptions.htm"));

    m_pointsEdit = zr::scene3d::Make3DEdit(this, Tr("How many nearest data points weigh into each cell", "每个单元参与加权的最近数据点数"),
                            kSearchPoints);
    // One tip serves the three range fields, since an empty field means the same on each axis.
    const QString rangeTip = Tr("Only points at most this far along the axis count; empty: no limit",
                                "仅统计该方向上不超过此距离的点；空表示不限");
    m_xEdit = zr::scene3d::Make3DEdit(this, rangeTip, kXRange);
    m_yEdit = zr::scene3d::Make3DEdit(this, rangeTip, kYRange);
    m_zEdit = zr::scene3d::Make3DEdit(this, rangeTip, kZRange);
    m_weightEdit = zr::scene3d::Make3DEdit(this, Tr("Power of the inverse distance", "反距离的幂次"), kWeight);

    auto* form = new QFormLayout;
    form->addRow(Tr("Number of Search Points", "搜索点数"), m_pointsEdit);
    form->addRow(Tr("X Direction Search Range", "X方向搜索范围"), m_xEdit);
    form->addRow(Tr("Y Direction Search Range", "Y方向搜索范围"), m_yEdit);
    form->addRow(Tr("Z Direction Search Range", "Z方向搜索范围"), m_zEdit);
    form->addRow(Tr("Weight", "权重"), m_weightEdit);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Keep these options", "使用这些参数"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(360);
}

CDlgIDWParam::~CDlgIDWParam() = default;

// The constructor leaves the fields blank. The caller must therefore set the members first and
// then call this, or the defaults are shown.
void CDlgIDWParam::OnInitDialog()
{
    m_pointsEdit->setText(QString::number(m_searchPoints));
    m_xEdit->setText(RangeText(m_xRange));
    m_yEdit->setText(RangeText(m_yRange));
    m_zEdit->setText(RangeText(m_zRange));
    m_weightEdit->setText(zr::FormatTrimmed(m_weight));
}

// The members change only after the checks have passed, so a refused OK leaves the caller's values
// whole.
bool CDlgIDWParam::OnOK()
{
    ClearCheckSet();
    // Only the point count and the weight are checked. The ranges are left out because empty is a
    // valid entry for them and RangeOf turns every text into a number.
    AddCheckEditBox(m_pointsEdit, kPositiveInteger, true, Tr("Number of Search Points", "搜索点数"));
    AddCheckEditBox(m_weightEdit, kPositiveReal, true, Tr("Weight", "权重"));
    if (!CheckControlSet())
        return false;
    m_searchPoints = zr::Atoi(m_pointsEdit->text());
    m_xRange = RangeOf(m_xEdit);
    m_yRange = RangeOf(m_yEdit);
    m_zRange = RangeOf(m_zEdit);
    m_weight = zr::Atof(m_weightEdit->text());
    // Comes after the last member is stored, so whoever waits for the dialog reads the complete
    // set.
    accept();
    return true;
}
