/*
 * Holds one region style in m_symbol and moves it between polygons, controls and layer. ShowSymbol
 * sets the member and the controls together, colour picks update the member at once, and
 * ReadInputs adds the fill style and border style. ApplySymbol then writes the member to a
 * polygon, for a whole layer through Restyle or for one polygon through ApplyToFeature. The two
 * dialogs at the end add little beyond a title and their way of loading and applying.
 */
#include "map/dialogs/symboledit/CDlgRegionSymbolEdit.h"

#include "map/dialogs/MapDialogText.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"

#include <QComboBox>
#include <QPushButton>
#include <QString>

#include <cstdint>

using zr::mapdlg::Tr;

namespace zr::symboledit {

namespace {

const QString kRegionHelp =
    QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\AreaSymbolProperties.htm");

// The values must follow the field order of PolygonSymbol. Three of them are colours, so a swapped
// pair would compile and show up only on the map.
edit::PolygonSymbol RegionSymbolOf(const model::D2PolygonFeature& polygon)
{
    return {polygon.fillStyle, polygon.lineColor, polygon.fillColor, polygon.borderColor, polygon.borderStyle};
}

} // namespace

// Index 0 gives 0 and index 3 gives -3. An index outside the list, such as the -1 of a box with no
// selection, gives -1, the same style as index 1.
int BorderStyleFromIndex(int index) { return index >= 0 && index <= kLineStyleCount ? -index : -1; }

// Style 0 gives 0 and -3 gives 3. Here -1 means no entry: a positive style, or one below
// -kLineStyleCount, leaves the box without a selection.
int BorderIndexFromStyle(int style) { return style <= 0 && style >= -kLineStyleCount ? -style : -1; }

CDlgRegionSymbolEdit::CDlgRegionSymbolEdit(QWidget* parent, const QString& title)
    : CDlgSymbolEdit(parent, title, kRegionHelp)
{
    // One fill style is offered, and its name is the same in every language.
    edit::AddSymbolRow(SymbolList(), {edit::kSymbolFill, -1, {}}, QStringLiteral("Polygon"));
    m_lineButton = MakeColorButton();
    m_fillButton = MakeColorButton();
    m_borderButton = MakeColorButton();
    m_borderBox = new QComboBox(this);
    // "None" has to come first, so that each line type's index is its style code with the sign
    // changed, as the two conversions above assume.
    m_borderBox->addItem(Tr("None", "无"));
    m_borderBox->addItems(LineStyleNames());
    m_borderBox->setToolTip(Tr("The line type of the border", "边框的线型"));
    m_borderBox->setCurrentIndex(1);
    LayOut(Tr("Regions Symbol List", "面符号列表"),
           {{Tr("Line Color", "线颜色"), m_lineButton},
            {Tr("Fill Color", "填充颜色"), m_fillButton},
            {Tr("Border Color", "边框颜色"), m_borderButton},
            {Tr("Border Style", "边框样式"), m_borderBox}},
           Tr("Apply this region symbol", "采用此面符号"));
    resize(560, 340);
    m_lineButton->SetColor(static_cast<std::uint32_t>(m_symbol.lineColor));
    m_fillButton->SetColor(static_cast<std::uint32_t>(m_symbol.fillColor));
    m_borderButton->SetColor(static_cast<std::uint32_t>(m_symbol.borderColor));
    connect(m_lineButton, &QPushButton::clicked, this, [this] { OnPickColor(0); });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { OnPickColor(1); });
    connect(m_borderButton, &QPushButton::clicked, this, [this] { OnPickColor(2); });
}

// Any number other than 0, 1 or 2 is ignored.
void CDlgRegionSymbolEdit::OnPickColor(int which)
{
    switch (which) {
    case 0: PickColor(m_symbol.lineColor, m_lineButton, true); return;
    case 1: PickColor(m_symbol.fillColor, m_fillButton, true); return;
    case 2: PickColor(m_symbol.borderColor, m_borderButton, true); return;
    default: return;
    }
}

// Replaces the whole held symbol before touching the controls, so the member and what is shown
// agree afterwards.
void CDlgRegionSymbolEdit::ShowSymbol(const edit::PolygonSymbol& symbol)
{
    m_symbol = symbol;
    SelectCode(symbol.fillStyle);
    m_lineButton->SetColor(static_cast<std::uint32_t>(symbol.lineColor));
    m_fillButton->SetColor(static_cast<std::uint32_t>(symbol.fillColor));
    m_borderButton->SetColor(static_cast<std::uint32_t>(symbol.borderColor));
    m_borderBox->setCurrentIndex(BorderIndexFromStyle(symbol.borderStyle));
}

void CDlgRegionSymbolEdit::ApplySymbol(model::D2PolygonFeature& polygon) const
{
    // The fill style goes through the polygon's setter, which may have its own say, while the
    // other four fields are assigned directly.
    polygon.SetFillStyle(m_symbol.fillStyle);
    polygon.lineColor = m_symbol.lineColor;
    polygon.fillColor = m_symbol.fillColor;
    polygon.borderColor = m_symbol.borderColor;
    polygon.borderStyle = m_symbol.borderStyle;
}

int CDlgRegionSymbolEdit::FeatureCount(const model::CBaseGroup& layer) const { return layer.GetPolygonCount(); }

// Null entries are passed over; a layer without a usable polygon leaves the symbol untouched.
void CDlgRegionSymbolEdit::ShowFirstFeature(const model::CBaseGroup& layer)
{
    for (int i = 0; i < layer.GetPolygonCount(); ++i)
        if (const model::D2PolygonFeature* polygon = layer.GetPolygon(i)) {
            ShowSymbol(RegionSymbolOf(*polygon));
            return;
        }
}

// A border style the list lacks leaves the box with no selection and empty text, which is the
// state this check looks for.
void CDlgRegionSymbolEdit::AddChecks() { AddCheckComboBox(m_borderBox, kTextNotEmpty, true); }

// Colours are not read here because OnPickColor has already stored them in m_symbol.
void CDlgRegionSymbolEdit::ReadInputs(int code)
{
    m_symbol.fillStyle = code;
    m_symbol.borderStyle = BorderStyleFromIndex(m_borderBox->currentIndex());
}

// Covers `from` up to but not including `to`, and skips null polygons.
void CDlgRegionSymbolEdit::Restyle(model::CBaseGroup& layer, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (model::D2PolygonFeature* polygon = layer.GetPolygon(i))
            ApplySymbol(*polygon);
}

QString CDlgRegionSymbolEdit::ProgressText() const { return Tr("Edit Region Symbol...", "编辑面符号..."); }

} // namespace zr::symboledit

CDlgPolygonAllEdit::CDlgPolygonAllEdit(QWidget* parent)
    : CDlgRegionSymbolEdit(parent, Tr("Regions Symbol Editing", "面符号编辑"))
{
}

CDlgPolygonProperty::CDlgPolygonProperty(QWidget* parent)
    : CDlgRegionSymbolEdit(parent, Tr("Regions Symbol Properties", "面符号属性"))
{
    // The base constructor colours the buttons but selects no fill row and puts the border box on
    // index 1. This call brings the row and the box in line with the default symbol too.
    ShowSymbol(m_symbol);
}

// Copies the style out of the polygon and keeps no reference to it, so the polygon may go away
// while the dialog is open.
void CDlgPolygonProperty::LoadFromFeature(const zr::model::D2PolygonFeature& polygon)
{
    ShowSymbol(zr::symboledit::RegionSymbolOf(polygon));
}

// Writes the held symbol, so a fill or border style chosen in the controls must have passed
// through ReadInputs first.
void CDlgPolygonProperty::ApplyToFeature(zr::model::D2PolygonFeature& polygon) const { ApplySymbol(polygon); }
