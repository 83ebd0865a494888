/*
 * Gives all points of a layer one symbol, size, angle and pair of colours through the hooks of
 * CDlgSymbolEdit. ShowFirstFeature loads the members and controls from a point, ReadInputs
 * refreshes the members from the controls, and Restyle writes the members to the points. The angle
 * is held in degrees throughout the dialog and is in radians on the point, so those two ends
 * convert it.
 */
#include "map/dialogs/symboledit/CDlgPointAllEdit.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/EditDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <numbers>

using zr::mapdlg::Tr;

CDlgPointAllEdit::CDlgPointAllEdit(QWidget* parent)
    : CDlgSymbolEdit(parent, Tr("Point Symbol Editing", "点符号编辑"),
                     QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\PointSymbolProperties.htm"))
{
    // Built-in symbols have negative codes, counted down from -1, so the first row is -1 and the
    // last is -kPointSymbolCount. The name table is indexed by position, hence the conversion
    // back.
    for (int code = -1; code >= -zr::kPointSymbolCount; --code)
        zr::edit::AddSymbolRow(SymbolList(), {zr::edit::kSymbolPoint, code, {}},
                               zr::PointSymbolName(zr::PositionFromStyleCode(code)));
    m_sizeEdit = new QLineEdit(this);
    m_angleEdit = new QLineEdit(this);
    m_sizeEdit->setToolTip(Tr("Symbol size in millimetres", "符号大小（毫米）"));
    m_angleEdit->setToolTip(Tr("Rotation in degrees", "旋转角度（度）"));
    m_edgeButton = MakeColorButton();
    m_fillButton = MakeColorButton();
    LayOut(Tr("Point Symbol List", "点符号列表"),
           {{Tr("Point Symbol Size", "点符号大小"), m_sizeEdit},
            {Tr("Point Symbol Angle", "点符号角度"), m_angleEdit},
            {Tr("Edge Color", "边线颜色"), m_edgeButton},
            {Tr("Fill Color", "填充颜色"), m_fillButton}},
           Tr("Apply this symbol to every point of the layer", "将此符号用于图层的所有点"));
    resize(560, 360);
    m_edgeButton->SetColor(static_cast<std::uint32_t>(m_edgeColor));
    m_fillButton->SetColor(static_cast<std::uint32_t>(m_fillColor));
    connect(m_edgeButton, &QPushButton::clicked, this, [this] { OnPickColor(true); });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { OnPickColor(false); });
}

int CDlgPointAllEdit::FeatureCount(const zr::model::CBaseGroup& layer) const { return layer.GetPointCount(); }

// Uses the first point that is not null and changes nothing if there is none. A quarter turn kept
// as a float comes out near 90.0000025 degrees in double; the cast to float rounds that to 90, so
// the edit shows no stray digits.
void CDlgPointAllEdit::ShowFirstFeature(const zr::model::CBaseGroup& layer)
{
    const zr::model::D2PointFeature* point = nullptr;
    for (int i = 0; !point && i < layer.GetPointCount(); ++i)
        point = layer.GetPoint(i);
    if (!point)
        return;
    m_code = point->symbolCode;
    m_size = point->size;
    // In the point's own (single) precision, so a quarter turn shows as 90.
    m_angle = static_cast<float>(point->angle * 180.0 / std::numbers::pi);
    m_edgeColor = point->lineColor;
    m_fillColor = point->fillColor;
    m_sizeEdit->setText(zr::edit::StrippedNumber(m_size));
    m_angleEdit->setText(zr::edit::StrippedNumber(m_angle));
    m_edgeButton->SetColor(static_cast<std::uint32_t>(m_edgeColor));
    m_fillButton->SetColor(static_cast<std::uint32_t>(m_fillColor));
    SelectCode(m_code);
}

// `edge` chooses which member and button are updated together, keeping the held colour and the
// displayed one in step.
void CDlgPointAllEdit::OnPickColor(bool edge)
{
    if (edge)
        PickColor(m_edgeColor, m_edgeButton, true);
    else
        PickColor(m_fillColor, m_fillButton, true);
}

void CDlgPointAllEdit::AddChecks()
{
    AddCheckEditBox(m_sizeEdit, kPositiveReal, true);
    // The angle is checked as kReal rather than kPositiveReal, since a rotation may be negative.
    AddCheckEditBox(m_angleEdit, kReal, true);
}

void CDlgPointAllEdit::ReadInputs(int code)
{
    m_code = code;
    m_size = zr::edit::ReadNumber(m_sizeEdit->text());
    // Still degrees here; Restyle turns them into radians.
    m_angle = zr::edit::ReadNumber(m_angleEdit->text());
}

void CDlgPointAllEdit::Restyle(zr::model::CBaseGroup& layer, int from, int to)
{
    // The size, angle and half size are the same for the whole range, so they are worked out once
    // before the loop. Size is narrowed first because the half size is derived from the float the
    // points will store.
    const float size = static_cast<float>(m_size);
    // Degrees over 180 in single precision, times pi: 90 gives pi / 2 as
    // the float the point keeps.
    const float angle = static_cast<float>(static_cast<float>(m_angle / 180.0) * std::numbers::pi);
    // Built-in symbols are drawn at this half size; the layer sizes them as
    // it sizes a point added to it.
    const float halfSize = layer.BuiltInSymbolHalfSize(size);
    for (int i = from; i < to; ++i) {
        zr::model::D2PointFeature* point = layer.GetPoint(i);
        if (!point)
            continue;
        point->symbolCode = m_code;
        point->size = size;
        point->angle = angle;
        point->lineColor = m_edgeColor;
        point->fillColor = m_fillColor;
        // The half size belongs to built-in symbols, the negative codes. With code -3 it is
        // replaced; with code 5 the point keeps the one it had.
        if (m_code < 0)
            point->halfSize = halfSize;
        // Comes last, after symbol, size and angle are in place, because bounds kept from the old
        // look would no longer fit the point.
        point->ResetBoundRect();
    }
}

QString CDlgPointAllEdit::ProgressText() const { return Tr("Edit Symbol Point...", "编辑点符号..."); }
