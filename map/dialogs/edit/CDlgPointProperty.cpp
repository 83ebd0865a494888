/*
 * Edits a working copy of one point's symbol, size, angle and colours. LoadFromFeature copies the
 * point into the members and ShowValues puts them into the controls; OnOK reads the list and the
 * edit boxes back, and ApplyToFeature writes the members to a point. Colours take a shorter path:
 * OnPickColor changes the member at once, without waiting for OnOK. A cancelled dialog therefore
 * leaves the point alone only because the caller then skips ApplyToFeature.
 */
#include "map/dialogs/edit/CDlgPointProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/EditDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/Feature.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using zr::mapdlg::Tr;

CDlgPointProperty::CDlgPointProperty(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Point Symbol Properties", "点符号属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\PointSymbolProperties.htm"));

    m_list = zr::edit::MakeSymbolList(this);
    m_list->setAccessibleName(Tr("Point Symbol List", "点符号列表"));
    // Point symbols carry negative codes, from -1 down to -kPointSymbolCount; the name is looked
    // up by the position derived from the code, while the row keeps the code itself.
    for (int code = -1; code >= -zr::kPointSymbolCount; --code)
        zr::edit::AddSymbolRow(m_list, {zr::edit::kSymbolPoint, code, {}},
                               zr::PointSymbolName(zr::PositionFromStyleCode(code)));
    m_sizeEdit = new QLineEdit(this);
    m_angleEdit = new QLineEdit(this);
    m_edgeButton = new zr::ZrColorButton(this);
    m_fillButton = new zr::ZrColorButton(this);
    m_sizeEdit->setToolTip(Tr("Symbol size in millimetres", "符号大小（毫米）"));
    m_angleEdit->setToolTip(Tr("Rotation in degrees", "旋转角度（度）"));
    m_edgeButton->setMinimumWidth(96);
    m_fillButton->setMinimumWidth(96);

    zr::edit::LayOutSymbolDialog(this, m_list,
                                 {{Tr("Point Symbol Size", "点符号大小"), m_sizeEdit},
                                  {Tr("Point Symbol Angle", "点符号角度"), m_angleEdit},
                                  {Tr("Edge Color", "边线颜色"), m_edgeButton},
                                  {Tr("Fill Color", "填充颜色"), m_fillButton}},
                                 Tr("Apply this symbol", "采用此符号"));
    resize(520, 340);

    connect(m_edgeButton, &QPushButton::clicked, this, [this] { OnPickColor(true); });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { OnPickColor(false); });
    // Shows the member defaults (size 5, angle 0) until a point is loaded. It has to follow the
    // creation of the list, edits and buttons, since it writes to all of them.
    ShowValues();
}

void CDlgPointProperty::LoadFromFeature(const zr::model::D2PointFeature& point)
{
    m_code = point.symbolCode;
    m_size = point.size;
    // In the point's own (single) precision, so a quarter turn shows as 90.
    m_angle = static_cast<float>(point.angle * 180.0 / std::numbers::pi);
    m_edgeColor = point.lineColor;
    m_fillColor = point.fillColor;
    ShowValues();
}

void CDlgPointProperty::ShowValues()
{
    m_sizeEdit->setText(zr::edit::StrippedNumber(m_size));
    // A quarter turn stored as the float 1.5707964 comes to about 90.0000025 degrees in double,
    // which would print as "90.000003"; the float cast made on loading rounds it to 90.
    m_angleEdit->setText(zr::edit::StrippedNumber(m_angle));
    m_edgeButton->SetColor(static_cast<std::uint32_t>(m_edgeColor));
    m_fillButton->SetColor(static_cast<std::uint32_t>(m_fillColor));
    zr::edit::SelectSymbolCode(m_list, m_code);
}

void CDlgPointProperty::OnPickColor(bool edge)
{
    // The reference sends the assignment below straight into the edge or fill member. When the
    // picker returns false, neither the member nor the button changes.
    std::int32_t& value = edge ? m_edgeColor : m_fillColor;
    std::uint32_t picked = 0;
    if (!zr::PickColorWithClear(static_cast<std::uint32_t>(value), picked, this))
        return;
    value = static_cast<std::int32_t>(picked);
    (edge ? m_edgeButton : m_fillButton)->SetColor(picked);
}

bool CDlgPointProperty::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_sizeEdit, kPositiveReal, true);
    AddCheckEditBox(m_angleEdit, kReal, true);
    if (!CheckControlSet())
        return false;
    // The members are taken over only after the number checks and the symbol selection have
    // passed, so a refused OK leaves code, size and angle as they were.
    zr::edit::SymbolEntry entry;
    if (!zr::edit::SelectedSymbol(m_list, entry)) {
        zr::ZrMessageBox::Show(Tr("No symbol selected", "未选择符号"));
        return false;
    }
    m_code = entry.code;
    m_size = zr::edit::ReadNumber(m_sizeEdit->text());
    m_angle = zr::edit::ReadNumber(m_angleEdit->text());
    return true;
}

void CDlgPointProperty::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

void CDlgPointProperty::ApplyToFeature(zr::model::D2PointFeature& point, double mapScaleX) const
{
    point.symbolCode = m_code;
    point.size = static_cast<float>(m_size);
    // The dialog holds degrees and the feature radians, so this undoes the conversion made on
    // loading: 90 becomes about 1.5708.
    point.angle = static_cast<float>(m_angle * std::numbers::pi / 180.0);
    point.lineColor = m_edgeColor;
    point.fillColor = m_fillColor;
    // The size is in millimetres, so dividing by 20 gives half of it in centimetres: size 5 gives
    // 0.25 on the page. At 1000 map units per page centimetre, a point that is not in page units
    // gets 250.
    const double half = m_size / 20.0;
    point.halfSize = static_cast<float>(point.pageUnits ? half : half * mapScaleX);
    point.ResetBoundRect();
}
