/*
 * Edits the text settings of contour labels: size, font, colour, bold, decimals and direction. The
 * constructor builds the controls and shows the members' initial values at once, so a caller that
 * sets members afterwards has to call OnInitDialog again. The colour is held in m_nLabelColor and
 * changes as soon as it is picked, while the other members change only when OnBnClickedOk has
 * passed its checks. Values from kLineColor upwards are no colour but mean that a label follows
 * its line.
 */
#include "section/dialogs/CDlgSecContourLabelSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace zr::section {

namespace {

// Red goes into the lowest byte, so pure blue gives 0xFF0000. LabelFromRgb is the inverse.
std::uint32_t LabelToRgb(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

QColor LabelFromRgb(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

} // namespace

// The position in this list is the value kept in m_nLabelType, 0 to 3, so reordering the texts
// would change the meaning of existing settings.
QStringList ContourLabelMethodTexts()
{
    return {Tr("Up Gradient", "沿梯度向上"), Tr("Up on Map", "图面向上"), Tr("Up Gradient, Straight", "沿梯度向上，直排"),
            Tr("Up on Map, Straight", "图面向上，直排")};
}

CDlgSecContourLabelSet::CDlgSecContourLabelSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Label Settings", "标注设置"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\RedrawMeshLines.htm"));

    m_size = new QLineEdit(this);
    m_font = new QFontComboBox(this);
    m_color = new zr::ZrColorButton(this);
    m_bold = new QComboBox(this);
    // The order matters: the index is stored as m_nLabelBold, 0 for no and 1 for yes.
    m_bold->addItems({Tr("No", "否"), Tr("Yes", "是")});
    m_decimal = new QLineEdit(this);
    m_method = new QComboBox(this);
    m_method->addItems(ContourLabelMethodTexts());
    SetControlId(m_size, kSize);
    SetControlId(m_font, kFont);
    SetControlId(m_color, kColor);
    SetControlId(m_bold, kBold);
    SetControlId(m_decimal, kDecimal);
    SetControlId(m_method, kMethod);
    m_size->setToolTip(Tr("Height of the label text, in millimetres", "标注文字的高度（毫米）"));
    m_font->setToolTip(Tr("Font of the labels", "标注的字体"));
    m_color->setToolTip(Tr("Colour of the labels; \"Contour Color\": each label takes the colour of its line",
                           "标注的颜色；“等值线颜色”：标注采用所在等值线的颜色"));
    m_bold->setToolTip(Tr("Whether the labels are bold", "标注是否加粗"));
    m_decimal->setToolTip(Tr("Decimal places of the level values written; a negative number counts as 0",
                             "标注数值的小数位数；负数按 0 计"));
    m_method->setToolTip(Tr("How the labels turn along the lines: with the line's direction, or kept upright on "
                            "the page; character by character or as one straight text",
                            "标注沿等值线的方向：随线的走向，或在图面上保持正向；逐字排列或整体直排"));
    m_color->setMinimumWidth(120);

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
    row(Tr("Label Decimal Places", "标注小数位数"), m_decimal);
    row(Tr("Labeling Method", "标注方式"), m_method);

    connect(m_color, &QPushButton::clicked, this, [this] { OnLabelColor(); });

    QDialogButtonBox* buttons = zrtool::MakeToolButtons(this, Tr("Keep these label settings", "采用这些标注设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    OnInitDialog();
}

CDlgSecContourLabelSet::~CDlgSecContourLabelSet() = default;

void CDlgSecContourLabelSet::OnInitDialog()
{
    m_size->setText(zr::FormatTrimmed(m_dLabelSize));
    // The first face whose name begins with the stored one.
    int face = -1;
    // An empty name would be a prefix of every face and select the first one, so the loop does not
    // run for it. A stored "Sans" selects the first face that starts with it, such as "Sans
    // Serif".
    for (int i = 0; i < m_font->count() && !m_strLabelFont.isEmpty(); ++i) {
        if (m_font->itemText(i).startsWith(m_strLabelFont, Qt::CaseInsensitive)) {
            face = i;
            break;
        }
    }
    // Comes before setEditText, because selecting -1 clears the edit text of the list.
    m_font->setCurrentIndex(face);
    // A face this computer lacks keeps its name: the labels fall back to a
    // similar face when drawn, and the name goes on with the layer.
    if (face < 0)
        m_font->setEditText(m_strLabelFont);
    m_bold->setCurrentIndex(m_nLabelBold != 0 ? 1 : 0);
    m_decimal->setText(QString::number(m_nLabelDecimal));
    // A type outside the list shows no method, and OK then leaves the stored type as it is.
    m_method->setCurrentIndex(m_nLabelType >= 0 && m_nLabelType < m_method->count() ? m_nLabelType : -1);
    ShowColor();
}

void CDlgSecContourLabelSet::ShowColor()
{
    m_color->SetColor(static_cast<std::uint32_t>(m_nLabelColor));
    // Compared as unsigned, so a negative colour such as -1 becomes a very large number and also
    // counts as following the line.
    if (static_cast<std::uint32_t>(m_nLabelColor) >= static_cast<std::uint32_t>(kLineColor))
        m_color->setText(Tr("Contour Color", "等值线颜色"));
}

void CDlgSecContourLabelSet::OnLabelColor()
{
    const auto current = static_cast<std::uint32_t>(m_nLabelColor);
    // The follow-the-line value is no real colour, so the chooser opens on white instead.
    const QColor initial = current >= static_cast<std::uint32_t>(kLineColor) ? QColor(Qt::white) : LabelFromRgb(current);
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(initial, chosen, this) || !chosen.isValid())
        return;
    std::uint32_t picked = LabelToRgb(chosen);
    // White is also what the chooser starts on for labels that follow their line, so a plain
    // confirmation there is ambiguous. Yes keeps white, No stores kLineColor.
    if (picked == 0xFFFFFF
        && !zr::ZrMessageBox::AskYesNo(Tr("The color you choose is white(Yes) or follow contour color(No)?",
                                          "您选择的颜色是白色(是)还是跟随等值线颜色(否)？"),
                                       windowTitle(), this))
        picked = static_cast<std::uint32_t>(kLineColor);
    m_nLabelColor = static_cast<std::int32_t>(picked);
    ShowColor();
}

// The method list is not among the checks, since it may rightly be blank. After a failed check the
// dialog stays open and these members keep their values.
void CDlgSecContourLabelSet::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckEditBox(m_size, kPositiveReal, true);
    AddCheckComboBox(m_font, kTextNotEmpty, true);
    AddCheckComboBox(m_bold, kTextNotEmpty, true);
    AddCheckEditBox(m_decimal, kInteger, true);
    if (!CheckControlSet())
        return;
    m_dLabelSize = zr::Atof(m_size->text().trimmed());
    // Takes the text, not an index, so a face that is not installed keeps its name.
    m_strLabelFont = m_font->currentText();
    m_nLabelBold = m_bold->currentIndex();
    // A typed -2 is stored as 0.
    m_nLabelDecimal = std::max(0, zr::Atoi(m_decimal->text().trimmed()));
    if (m_method->currentIndex() >= 0)
        m_nLabelType = m_method->currentIndex();
    // Closes through done() because accept() leads back to this method and would recurse without
    // end.
    done(QDialog::Accepted);
}

void CDlgSecContourLabelSet::accept() { OnBnClickedOk(); }

} // namespace zr::section
