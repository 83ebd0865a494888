// "Collar Parameters" and the helpers both style dialogs share.
#include "scene3d/drillholes/dialogs/CDlg3DDHHeadParam.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace zr::scene3d::drillholes {

// Builds the collar style dialog, which edits a private copy of five style fields, and the small
// widget helpers used to lay out its form. The order of calls matters: TakeFrom loads the fields,
// OnInitDialog shows them, the user edits, OnOK validates and stores the typed values, and PutInto
// hands them back. The constructor makes the widgets but leaves them without values until
// OnInitDialog runs. Picked colours go straight into the fields, whereas the symbol and the two
// sizes wait for OnOK.
QString StyleNumberText(double value) { return zr::FormatTrimmed(value, 3); }

QStringList DrillLabelFontFaces()
{
    // "Arial" has one name in both languages. The other seven follow in the same order in either
    // branch, so an index means the same face in both languages.
    QStringList faces{QStringLiteral("Arial")};
    if (zr::IsEnglish())
        faces << QStringLiteral("FangSong") << QStringLiteral("SimHei") << QStringLiteral("KaiTi")
              << QStringLiteral("LiSu") << QStringLiteral("Microsoft YaHei") << QStringLiteral("YouYuan")
              << QStringLiteral("SimSun");
    else
        faces << QStringLiteral("仿宋") << QStringLiteral("黑体") << QStringLiteral("楷体") << QStringLiteral("隶书")
              << QStringLiteral("微软雅黑") << QStringLiteral("幼圆") << QStringLiteral("宋体");
    return faces;
}

QLineEdit* MakeStyleNumberEdit(QWidget* owner, const QString& tip, int id)
{
    // The owner becomes the Qt parent and deletes the box. No validator is attached, so the text
    // may be anything until the dialog checks it on OK.
    auto* edit = new QLineEdit(owner);
    edit->setToolTip(tip);
    edit->setMinimumWidth(120);
    CZoralDialogEx::SetControlId(edit, id);
    return edit;
}

zr::ZrColorButton* MakeStyleColorButton(QWidget* owner, const QString& tip, int id)
{
    auto* button = new zr::ZrColorButton(owner);
    button->setToolTip(tip);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // open the colour picker instead of confirming the dialog.
    button->setAutoDefault(false);
    button->setMinimumWidth(120);
    CZoralDialogEx::SetControlId(button, id);
    return button;
}

void AddStyleRow(QFormLayout* form, const QString& label, QWidget* field)
{
    // The label takes the field's own parent, so the field should already have one. The buddy link
    // lets a mnemonic in the label move the focus to the field.
    auto* text = new QLabel(label, field->parentWidget());
    text->setBuddy(field);
    form->addRow(text, field);
}

} // namespace zr::scene3d::drillholes

using zr::scene3d::drillholes::AddStyleRow;
using zr::scene3d::drillholes::MakeStyleColorButton;
using zr::scene3d::drillholes::MakeStyleNumberEdit;


CDlg3DDHHeadParam::CDlg3DDHHeadParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Collar Parameters", "孔口参数"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\CollarSetting.htm"));
    m_symbol = new QComboBox(this);
    m_symbol->setToolTip(Tr("The symbol drawn at each collar and hole bottom", "孔口和孔底的符号"));
    SetControlId(m_symbol, kSymbol);
    m_symbolSize = MakeStyleNumberEdit(this, Tr("The symbol's diameter in map units", "符号直径（地图单位）"), kSymbolSize);
    m_symbolColor = MakeStyleColorButton(this, Tr("Choose the symbol's colour", "选择符号颜色"), kSymbolColor);
    m_labelSize = MakeStyleNumberEdit(this, Tr("The height of the hole ID and total depth labels in pixels",
                                          "孔号和终孔深度标注的高度（像素）"),
                                 kLabelSize);
    m_labelColor = MakeStyleColorButton(this, Tr("Choose the labels' colour", "选择标注颜色"), kLabelColor);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddStyleRow(form, Tr("Collar Symbol", "孔口符号"), m_symbol);
    AddStyleRow(form, Tr("Collar Symbol Size(m)", "孔口符号大小(米)"), m_symbolSize);
    AddStyleRow(form, Tr("Collar Symbol Color", "孔口符号颜色"), m_symbolColor);
    AddStyleRow(form, Tr("Collar Label Size", "孔口标注大小"), m_labelSize);
    AddStyleRow(form, Tr("Collar Label Color", "孔口标注颜色"), m_labelColor);
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Use this collar style", "使用此孔口样式"), [this] { OnOK(); });
    // Passing the dialog to this layout installs it as the top-level one.
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);

    connect(m_symbolColor, &QPushButton::clicked, this, [this] { OnSymbolColor(); });
    connect(m_labelColor, &QPushButton::clicked, this, [this] { OnLabelColor(); });
}

CDlg3DDHHeadParam::~CDlg3DDHHeadParam() = default;

// Touches the fields only; the widgets show the new values after OnInitDialog.
void CDlg3DDHHeadParam::TakeFrom(const zr::scene3d::drillholes::DHLocusParam& style)
{
    Symbol = style.Symbol;
    SymbolSize = style.SymbolSize;
    clrSymbol = style.clrSymbol;
    LabelSize = style.LabelSize;
    clrLabel = style.clrLabel;
}

// Call this only after OK: a picked colour is already in the fields even when the dialog is then
// cancelled.
void CDlg3DDHHeadParam::PutInto(zr::scene3d::drillholes::DHLocusParam& style) const
{
    style.Symbol = Symbol;
    style.SymbolSize = SymbolSize;
    style.clrSymbol = clrSymbol;
    style.LabelSize = LabelSize;
    style.clrLabel = clrLabel;
}

void CDlg3DDHHeadParam::OnInitDialog()
{
    // Clearing first lets the dialog be initialised again without doubling the entries. The
    // position of an entry is the stored Symbol value: 0 no display, 1 circular, 2 square, 3
    // triangle.
    m_symbol->clear();
    m_symbol->addItems({Tr("No Display", "不显示"), Tr("Circular", "圆形"), Tr("Square", "方形"),
                        Tr("Triangle", "三角形")});
    // A stored value outside the list, such as 4, leaves nothing chosen rather than a wrong
    // symbol.
    m_symbol->setCurrentIndex(Symbol >= 0 && Symbol < m_symbol->count() ? Symbol : -1);
    // OnOK reads these texts back, so a size is kept to three decimals: 2.2504 is shown, and then
    // stored, as 2.25.
    m_symbolSize->setText(zr::scene3d::drillholes::StyleNumberText(SymbolSize));
    m_labelSize->setText(zr::scene3d::drillholes::StyleNumberText(LabelSize));
    m_symbolColor->SetColor(clrSymbol);
    m_labelColor->SetColor(clrLabel);
}

void CDlg3DDHHeadParam::OnSymbolColor()
{
    if (zr::PickPlainColorRef(clrSymbol, clrSymbol, this))
        m_symbolColor->SetColor(clrSymbol);
}

void CDlg3DDHHeadParam::OnLabelColor()
{
    if (zr::PickPlainColorRef(clrLabel, clrLabel, this))
        m_labelColor->SetColor(clrLabel);
}

bool CDlg3DDHHeadParam::OnOK()
{
    // The checks are registered anew on each attempt, so a failed OK does not leave its set behind
    // for the next one.
    ClearCheckSet();
    AddCheckComboBox(m_symbol, kTextNotEmpty, true);
    AddCheckEditBox(m_symbolSize, kPositiveReal, true);
    AddCheckEditBox(m_labelSize, kPositiveReal, true);
    if (!CheckControlSet())
        return false;
    // Reached only when the checks have passed, so a refused OK leaves these three fields as they
    // were.
    Symbol = m_symbol->currentIndex();
    SymbolSize = zr::Atof(m_symbolSize->text());
    LabelSize = zr::Atof(m_labelSize->text());
    accept();
    return true;
}
