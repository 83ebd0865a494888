/*
 * Edits the line settings of one curve through a set of member values. LoadFromFeature copies the
 * curve into the members and ShowValues puts them into the controls. OnOK checks the controls and
 * reads them back, and ApplyToFeature writes the members to a curve. Typed numbers and the
 * selected row therefore reach a curve only after OnOK has returned true, while a picked colour
 * goes into its member at once.
 */
#include "map/dialogs/edit/CDlgLineProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/EditDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/Feature.h"
#include "map/model/LineTypes.h"
#include "map/model/MapDrawContext.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {

// A value of 0.05 shows as 0.050000 and 0.1234567 as 0.123457. OK reads this text back, so digits
// beyond the sixth decimal are not kept.
QString SixDecimals(double v) { return QString::asprintf("%f", v); }

} // namespace

CDlgLineProperty::CDlgLineProperty(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Line Symbol Properties", "线符号属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LineSymbolProperties.htm"));

    m_list = zr::edit::MakeSymbolList(this);
    m_list->setAccessibleName(Tr("Line Symbol List", "线符号列表"));
    // Types are added from the highest number down, with both ends of the range included.
    for (int type = zr::model::kLastDialogLineType; type >= zr::model::kFirstDialogLineType; --type)
        zr::edit::AddSymbolRow(m_list, {zr::edit::kSymbolLine, type, {}}, zr::model::LineTypeName(type));
    m_sizeEdit = new QLineEdit(this);
    m_spacingEdit = new QLineEdit(this);
    m_lengthEdit = new QLineEdit(this);
    m_internalEdit = new QLineEdit(this);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setMinimumWidth(96);
    m_sizeEdit->setToolTip(Tr("Line width in millimetres", "线宽（毫米）"));

    zr::edit::LayOutSymbolDialog(this, m_list,
                                 {{Tr("Line Size", "线宽"), m_sizeEdit},
                                  {Tr("Line Color", "线颜色"), m_colorButton},
                                  {Tr("Symbol Spacing", "符号间距"), m_spacingEdit},
                                  {Tr("Symbol Length", "符号长度"), m_lengthEdit},
                                  {Tr("Symbol Internal Spacing", "符号内部间距"), m_internalEdit}},
                                 Tr("Apply this line style", "采用此线型"));
    resize(580, 340);

    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnPickColor(); });
    // Has to follow the creation of the controls, since it writes to them. Until a curve is loaded
    // they show the member defaults, such as size 0.05 and spacing 100.
    ShowValues();
}

void CDlgLineProperty::LoadFromFeature(const zr::model::D2CurveFeature& curve)
{
    m_lineType = curve.lineType;
    // Zero falls on the ornament side: type -1 takes lineWidth, type 0 takes decorationScale.
    m_size = curve.lineType < 0 ? curve.lineWidth : curve.decorationScale;
    m_color = curve.color;
    m_spacing = curve.symbolSpacing;
    m_length = curve.symbolLength;
    m_internal = curve.symbolInternalSpacing;
    ShowValues();
}

void CDlgLineProperty::ShowValues()
{
    m_sizeEdit->setText(SixDecimals(m_size));
    m_spacingEdit->setText(SixDecimals(m_spacing));
    m_lengthEdit->setText(SixDecimals(m_length));
    m_internalEdit->setText(SixDecimals(m_internal));
    m_colorButton->SetColor(static_cast<std::uint32_t>(m_color));
    zr::edit::SelectSymbolCode(m_list, m_lineType);
}

void CDlgLineProperty::OnPickColor()
{
    // A cancelled picker leaves both the member and the button as they were. OnOK does not read
    // the button, so m_color has to be set here.
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(zr::model::ColorRefToQColor(m_color), chosen, this))
        return;
    m_color = zr::model::QColorToColorRef(chosen);
    m_colorButton->SetColor(static_cast<std::uint32_t>(m_color));
}

bool CDlgLineProperty::OnOK()
{
    // The set is rebuilt on each try, so a second OK does not add the four boxes to those of the
    // first.
    ClearCheckSet();
    for (QLineEdit* edit : {m_sizeEdit, m_spacingEdit, m_lengthEdit, m_internalEdit})
        AddCheckEditBox(edit, kPositiveReal, true);
    if (!CheckControlSet())
        return false;
    // The selection is tested before the members below are written, so a refused OK leaves the
    // type and the numbers as they were. A loaded type without a row has no selection, and the
    // user must pick a row before OK succeeds.
    zr::edit::SymbolEntry entry;
    if (!zr::edit::SelectedSymbol(m_list, entry)) {
        zr::ZrMessageBox::Show(Tr("No symbol selected", "未选择符号"));
        return false;
    }
    m_lineType = entry.code;
    m_size = zr::edit::ReadNumber(m_sizeEdit->text());
    m_spacing = zr::edit::ReadNumber(m_spacingEdit->text());
    m_length = zr::edit::ReadNumber(m_lengthEdit->text());
    m_internal = zr::edit::ReadNumber(m_internalEdit->text());
    return true;
}

void CDlgLineProperty::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

void CDlgLineProperty::ApplyToFeature(zr::model::D2CurveFeature& curve) const
{
    curve.lineType = m_lineType;
    curve.lineWidth = m_size;
    curve.decorationScale = m_size;
    curve.color = m_color;
    curve.symbolSpacing = m_spacing;
    curve.symbolLength = m_length;
    curve.symbolInternalSpacing = m_internal;
}
