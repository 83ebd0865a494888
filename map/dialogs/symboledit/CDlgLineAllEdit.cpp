/*
 * Restyles all curves of a layer at once by filling in the hooks of CDlgSymbolEdit. Values travel
 * from the first curve into the members and controls (ShowFirstFeature), from the controls back
 * into the members (ReadInputs), and from the members into the curves (Restyle). Restyle never
 * looks at the controls, so typed values count only once ReadInputs has run.
 */
#include "map/dialogs/symboledit/CDlgLineAllEdit.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/EditDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"

#include <QLineEdit>
#include <QPushButton>

using zr::mapdlg::Tr;

CDlgLineAllEdit::CDlgLineAllEdit(QWidget* parent)
    : CDlgSymbolEdit(parent, Tr("Line Symbols Editing", "线符号编辑"),
                     QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LineSymbolProperties.htm"))
{
    // Each row carries the style code made from its position, not the position itself, because
    // SelectCode and ReadInputs both work with codes.
    const QStringList names = zr::LineStyleNames();
    for (int position = 0; position < names.size(); ++position)
        zr::edit::AddSymbolRow(SymbolList(), {zr::edit::kSymbolLine, zr::StyleCodeFromPosition(position), {}},
                               names[position]);
    m_sizeEdit = new QLineEdit(this);
    m_spacingEdit = new QLineEdit(this);
    m_lengthEdit = new QLineEdit(this);
    m_internalEdit = new QLineEdit(this);
    m_sizeEdit->setToolTip(Tr("Line width in millimetres", "线宽（毫米）"));
    m_colorButton = MakeColorButton();
    LayOut(Tr("Line Symbol List", "线符号列表"),
           {{Tr("Line Size", "线宽"), m_sizeEdit},
            {Tr("Line Color", "线颜色"), m_colorButton},
            {Tr("Symbol Spacing", "符号间距"), m_spacingEdit},
            {Tr("Symbol Length", "符号长度"), m_lengthEdit},
            {Tr("Symbol Internal Spacing", "符号内部间距"), m_internalEdit}},
           Tr("Apply this line style to every line of the layer", "将此线型用于图层的所有线"));
    resize(620, 360);
    m_colorButton->SetColor(static_cast<std::uint32_t>(m_color));
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnPickColor(); });
}

int CDlgLineAllEdit::FeatureCount(const zr::model::CBaseGroup& layer) const { return layer.GetCurveCount(); }

// Takes the first curve that exists, stepping over null entries; without one, the members and
// controls stay as they are. For the size, a curve of type -2 with width 0.3 and decoration scale
// 1.5 shows 0.3, while the same curve with type 5 shows 1.5.
void CDlgLineAllEdit::ShowFirstFeature(const zr::model::CBaseGroup& layer)
{
    const zr::model::D2CurveFeature* curve = nullptr;
    for (int i = 0; !curve && i < layer.GetCurveCount(); ++i)
        curve = layer.GetCurve(i);
    if (!curve)
        return;
    m_lineType = curve->lineType;
    // A dash style is as wide as its width; any other type is drawn at its
    // second width.
    m_size = curve->lineType < 0 ? curve->lineWidth : curve->decorationScale;
    m_color = curve->color;
    m_spacing = curve->symbolSpacing;
    m_length = curve->symbolLength;
    m_internal = curve->symbolInternalSpacing;
    m_sizeEdit->setText(zr::edit::StrippedNumber(m_size));
    m_spacingEdit->setText(zr::edit::StrippedNumber(m_spacing));
    m_lengthEdit->setText(zr::edit::StrippedNumber(m_length));
    m_internalEdit->setText(zr::edit::StrippedNumber(m_internal));
    m_colorButton->SetColor(static_cast<std::uint32_t>(m_color));
    SelectCode(m_lineType);
}

// The colour has no edit to read back: m_color holds the current choice, which is why ReadInputs
// leaves it out.
void CDlgLineAllEdit::OnPickColor() { PickColor(m_color, m_colorButton, false); }

void CDlgLineAllEdit::AddChecks()
{
    for (QLineEdit* edit : {m_sizeEdit, m_spacingEdit, m_lengthEdit, m_internalEdit})
        AddCheckEditBox(edit, kPositiveReal, true);
}

// Relies on the checks from AddChecks for the edits' content; nothing is tested here.
void CDlgLineAllEdit::ReadInputs(int code)
{
    m_lineType = code;
    m_size = zr::edit::ReadNumber(m_sizeEdit->text());
    m_spacing = zr::edit::ReadNumber(m_spacingEdit->text());
    m_length = zr::edit::ReadNumber(m_lengthEdit->text());
    m_internal = zr::edit::ReadNumber(m_internalEdit->text());
}

// Handles the half-open range from `from` up to but not including `to`, so consecutive ranges can
// share a bound without styling a curve twice. The caller keeps the range within FeatureCount.
void CDlgLineAllEdit::Restyle(zr::model::CBaseGroup& layer, int from, int to)
{
    for (int i = from; i < to; ++i) {
        zr::model::D2CurveFeature* curve = layer.GetCurve(i);
        if (!curve)
            continue;
        curve->lineType = m_lineType;
        // One size goes into both widths, so ShowFirstFeature finds it again whichever of the two
        // the type makes it read. A curve with 0.3 and 1.5 that gets size 2 ends with 2 in both,
        // and the earlier difference is gone.
        curve->lineWidth = m_size;
        curve->decorationScale = m_size;
        curve->color = m_color;
        curve->symbolSpacing = m_spacing;
        curve->symbolLength = m_length;
        curve->symbolInternalSpacing = m_internal;
    }
}

QString CDlgLineAllEdit::ProgressText() const { return Tr("Edit Line Symbol...", "编辑线符号..."); }
