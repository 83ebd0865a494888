/*
 * Edits one label style through six fields and hands it back only when the input passes the
 * checks. SetStyle copies the style into m_style and spreads it over the controls. The colour has
 * no text to read back, so OnPickColor changes it in m_style at once, while OnOK moves the other
 * five values there after checking them all. CDlgContourCustom takes the result through Style()
 * when the dialog was accepted.
 */
#include "map/dialogs/contour/CDlgContourLabelSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourLevelSuggest.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>

using zr::mapdlg::Tr;

CDlgContourLabelSet::CDlgContourLabelSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Label Setting", "标注设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ContoursFolder\\LabelSetting.htm"));

    m_size = new QLineEdit(this);
    m_font = new QFontComboBox(this);
    m_color = new zr::ZrColorButton(this);
    m_bold = new QComboBox(this);
    // The position is the meaning: SetStyle and OnOK both take index 1 as bold.
    m_bold->addItems({Tr("Don't Bold", "不加粗"), Tr("Bold", "加粗")});
    m_decimals = new QLineEdit(this);
    m_direction = new QComboBox(this);
    // The index is stored as the style's direction number, 0 to 3, so reordering these texts would
    // change the meaning of saved styles.
    m_direction->addItems({Tr("Up Gradient", "沿梯度向上"), Tr("Up on Map", "图面向上"),
                           Tr("Up Gradient, Straight", "沿梯度向上，直排"), Tr("Up on Map, Straight", "图面向上，直排")});
    m_size->setToolTip(Tr("Height of the label text, in millimetres", "标注文字的高度（毫米）"));
    m_font->setToolTip(Tr("Font of the labels", "标注的字体"));
    m_color->setToolTip(Tr("Colour of the labels", "标注的颜色"));
    m_bold->setToolTip(Tr("Whether the labels are bold", "标注是否加粗"));
    m_decimals->setToolTip(Tr("Decimal places of the level values written", "标注数值的小数位数"));
    m_direction->setToolTip(Tr("How the labels turn along the lines: with the line's direction, or kept upright on "
                               "the map; character by character or as one straight text",
                               "标注沿等值线的方向：随线的走向，或在图面上保持正向；逐字排列或整体直排"));
    m_color->setMinimumWidth(96);
    SetControlId(m_size, 1963);
    SetControlId(m_font, 1964);
    SetControlId(m_color, 1965);
    SetControlId(m_bold, 1966);
    SetControlId(m_decimals, 1967);
    SetControlId(m_direction, 1968);

    auto* form = new QFormLayout;
    auto row = [this, form](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(Tr("Label Size(mm)", "标注大小(毫米)"), m_size);
    row(Tr("Label Font", "标注字体"), m_font);
    row(Tr("Label Color", "标注颜色"), m_color);
    row(Tr("Label Bold", "标注加粗"), m_bold);
    row(Tr("Label Decimal Places", "标注小数位数"), m_decimals);
    row(Tr("Drawing Direction of Label", "标注绘制方向"), m_direction);

    connect(m_color, &QPushButton::clicked, this, [this] { OnPickColor(); });

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Keep these label settings", "采用这些标注设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    // Shows the initial m_style, so controls and style agree even when no caller sets a style.
    SetStyle(m_style);
}

void CDlgContourLabelSet::SetStyle(const LabelStyle& style)
{
    m_style = style;
    m_size->setText(zr::contour::TrimmedNumber(style.size, 6));
    // The first font whose name begins with the stored one; none: empty.
    int index = -1;
    // Ignores case and compares only the beginning, so a stored "arial" fits "Arial" as well as
    // "Arial Black", and the earlier entry wins. An empty name skips the loop, as every font name
    // begins with the empty string.
    for (int i = 0; i < m_font->count() && !style.font.isEmpty(); ++i) {
        if (m_font->itemText(i).startsWith(style.font, Qt::CaseInsensitive)) {
            index = i;
            break;
        }
    }
    m_font->setCurrentIndex(index);
    // Clears the text an editable box may still show, so the not-empty check in OnOK asks for a
    // font.
    if (index < 0)
        m_font->setEditText(QString());
    m_bold->setCurrentIndex(style.bold ? 1 : 0);
    m_decimals->setText(QString::number(style.decimals));
    // A direction outside the list, such as 4, selects nothing instead of a wrong entry.
    m_direction->setCurrentIndex(style.direction >= 0 && style.direction < m_direction->count() ? style.direction
                                                                                                   : -1);
    ShowColor();
}

// The style keeps the colour as a signed number and the button takes an unsigned one; the cast
// keeps the same 32 bits.
void CDlgContourLabelSet::ShowColor() { m_color->SetColor(static_cast<std::uint32_t>(m_style.color)); }

void CDlgContourLabelSet::OnPickColor()
{
    // The choice goes into a separate variable, so a cancelled picker leaves the style's colour
    // alone.
    std::uint32_t picked = 0;
    if (!zr::PickColorWithClear(static_cast<std::uint32_t>(m_style.color), picked, this))
        return;
    m_style.color = static_cast<std::int32_t>(picked);
    ShowColor();
}

bool CDlgContourLabelSet::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_size, kPositiveReal, true);
    AddCheckComboBox(m_font, kTextNotEmpty, true);
    AddCheckComboBox(m_bold, kTextNotEmpty, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckComboBox(m_direction, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int decimals = m_decimals->text().trimmed().toInt();
    // -1 is a whole number too, so the sign gets its own test and message. It stands before the
    // first assignment to m_style, so a refusal leaves those five fields unchanged.
    if (decimals < 0) {
        zr::ZrMessageBox::Show(Tr("The number of decimal places must be an integer greater than or equal to 0!",
                                  "小数位数必须是大于或等于0的整数！"),
                               windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    m_style.size = m_size->text().trimmed().toDouble();
    m_style.font = m_font->currentText();
    m_style.bold = m_bold->currentIndex() == 1;
    m_style.decimals = decimals;
    m_style.direction = m_direction->currentIndex();
    return true;
}

// The base class closes the dialog, and it is reached only when OnOK has stored the values;
// otherwise the dialog stays open with the input as typed.
void CDlgContourLabelSet::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
