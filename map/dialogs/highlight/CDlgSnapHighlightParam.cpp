/*
 * Edits the highlight settings of a line-path layer through a plain copy of them. From reads the
 * layer into a SnapHighlightParams, SetParams spreads that over the controls, OnOK gathers the
 * controls back, and ApplyTo writes the result to a layer. The dialog itself never touches the
 * layer, so cancelling needs no undo. The colour is the exception among the fields: it lives in
 * m_params and is updated as soon as it is chosen, while the others stay in their controls until
 * OK.
 */
#include "map/dialogs/highlight/CDlgSnapHighlightParam.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/MapDrawContext.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QColor>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


using zr::mapdlg::Tr;

namespace zr::highlight {

// The layer keeps its switches as numbers, where anything but 0 counts as on. The colour is cast
// from signed to unsigned with its bits unchanged.
SnapHighlightParams SnapHighlightParams::From(const items::CLinePathPlot& layer)
{
    SnapHighlightParams p;
    p.showHighlight = layer.ShowHighlight != 0;
    p.highlightColor = std::uint32_t(layer.HighlightColor);
    p.highlightWeight = layer.HighlightWeight;
    p.showLabel = layer.ShowLabel != 0;
    p.showDatabaseName = layer.ShowDatabaseName != 0;
    p.showLineName = layer.ShowLineName != 0;
    p.showCoordinates = layer.ShowCoordinates != 0;
    p.showFiducial = layer.ShowFiducial != 0;
    return p;
}

// Reverse of From, and a new setting must be added to both. Switches come back as 0 or 1, so a
// layer value of 5 read by From returns as 1.
void SnapHighlightParams::ApplyTo(items::CLinePathPlot& layer) const
{
    layer.ShowHighlight = showHighlight ? 1 : 0;
    layer.HighlightColor = std::int32_t(highlightColor);
    layer.HighlightWeight = highlightWeight;
    layer.ShowLabel = showLabel ? 1 : 0;
    layer.ShowDatabaseName = showDatabaseName ? 1 : 0;
    layer.ShowLineName = showLineName ? 1 : 0;
    layer.ShowCoordinates = showCoordinates ? 1 : 0;
    layer.ShowFiducial = showFiducial ? 1 : 0;
}

// "4" gives 4, "0" stays 0 and "-3" becomes 1, so the result is never negative. There is no upper
// limit of its own here.
int ParseHighlightWeight(const QString& text)
{
    const int weight = zr::Atoi(text);
    return weight < 0 ? 1 : weight;
}

CDlgSnapHighlightParam::CDlgSnapHighlightParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Set Highlighted Parameters", "设置高亮参数"));

    m_layer = new QLineEdit(this);
    m_layer->setReadOnly(true);
    m_layer->setToolTip(Tr("The line layer the linkage follows", "联动所跟随的测线图层"));
    m_showHighlight = new QCheckBox(Tr("Display Highlight?", "显示高亮?"), this);
    m_color = new ZrColorButton(this);
    m_color->setToolTip(Tr("Colour of the highlighted line", "高亮测线的颜色"));
    m_weight = new QLineEdit(this);
    m_weight->setToolTip(Tr("Width of the highlighted line in pixels", "高亮测线的宽度（像素）"));
    m_showLabel = new QCheckBox(Tr("Display the Label?", "显示标注?"), this);
    m_showDatabaseName = new QCheckBox(Tr("Display the Database Name?", "显示数据库名称?"), this);
    m_showLineName = new QCheckBox(Tr("Display the Line Name?", "显示测线名称?"), this);
    m_showCoordinates = new QCheckBox(Tr("Display Coordinates?", "显示坐标?"), this);
    m_showFiducial = new QCheckBox(Tr("Display the Fiducial of the Points?", "显示点的序号?"), this);

    auto* form = new QFormLayout;
    // Lets the edit boxes widen with the dialog.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    mapdlg::AddFormRow(*form, this, Tr("Lines Layer", "测线图层"), m_layer);
    form->addRow(m_showHighlight);
    mapdlg::AddFormRow(*form, this, Tr("Highlight Color", "高亮颜色"), m_color);
    mapdlg::AddFormRow(*form, this, Tr("Highlight Weight", "高亮线宽"), m_weight);
    for (QCheckBox* box : {m_showLabel, m_showDatabaseName, m_showLineName, m_showCoordinates, m_showFiducial})
        form->addRow(box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Use these settings", "使用这些设置"),
                                              QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    setMinimumWidth(360);

    connect(m_color, &QPushButton::clicked, this, [this] { OnHighlightColor(); });
    // Has to come after the controls are created, because SetParams writes to them. It shows the
    // default settings until the caller passes those of a layer.
    SetParams(m_params);
}

void CDlgSnapHighlightParam::SetLayerName(const QString& name)
{
    m_layer->setText(name);
}

// Keeps the whole set as well as filling the controls, because the colour chosen later and the
// result of Params() both come from m_params.
void CDlgSnapHighlightParam::SetParams(const SnapHighlightParams& params)
{
    m_params = params;
    m_weight->setText(QString::number(params.highlightWeight));
    m_color->SetColor(params.highlightColor);
    m_showHighlight->setChecked(params.showHighlight);
    m_showLabel->setChecked(params.showLabel);
    m_showDatabaseName->setChecked(params.showDatabaseName);
    m_showLineName->setChecked(params.showLineName);
    m_showCoordinates->setChecked(params.showCoordinates);
    m_showFiducial->setChecked(params.showFiducial);
}

// Starts the chooser on the working colour. A cancelled chooser leaves both the colour and the
// button as they were. The new colour enters m_params at once, even if the dialog is then
// cancelled, so Params() should be read only after OK.
void CDlgSnapHighlightParam::OnHighlightColor()
{
    QColor chosen;
    if (!ZrColorPicker::GetColor(model::ColorRefToQColor(std::int32_t(m_params.highlightColor)), chosen, this))
        return;
    m_params.highlightColor = std::uint32_t(model::QColorToColorRef(chosen));
    m_color->SetColor(m_params.highlightColor);
}

// Collects what the controls hold. The colour is missing here on purpose of the design above:
// m_params already has it. No input is refused, since the weight parser turns any text into a
// usable number.
bool CDlgSnapHighlightParam::OnOK()
{
    m_params.showHighlight = m_showHighlight->isChecked();
    m_params.showLabel = m_showLabel->isChecked();
    m_params.showDatabaseName = m_showDatabaseName->isChecked();
    m_params.showLineName = m_showLineName->isChecked();
    m_params.showCoordinates = m_showCoordinates->isChecked();
    m_params.showFiducial = m_showFiducial->isChecked();
    m_params.highlightWeight = ParseHighlightWeight(m_weight->text());
    return true;
}

// The controls are read before the base class closes the dialog, so a handler of the result finds
// Params() complete.
void CDlgSnapHighlightParam::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

} // namespace zr::highlight
