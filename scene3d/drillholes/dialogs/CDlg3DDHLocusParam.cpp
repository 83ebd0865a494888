// "Traces Parameters".
#include "scene3d/drillholes/dialogs/CDlg3DDHLocusParam.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHHeadParam.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;
using zr::scene3d::drillholes::StyleNumberText;

using zr::scene3d::drillholes::AddStyleRow;
using zr::scene3d::drillholes::MakeStyleColorButton;
using zr::scene3d::drillholes::MakeStyleNumberEdit;

// Only builds the empty controls and wires them. Values travel in a fixed order: TakeFrom fills
// the members, OnInitDialog shows them, OnOK reads the controls back into the members, and PutInto
// hands the members to the caller.
CDlg3DDHLocusParam::CDlg3DDHLocusParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Traces Parameters", "轨迹参数"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\TracesSetting.htm"));
    m_locusWidth = MakeStyleNumberEdit(this, Tr("The diameter of the trace tubes in map units", "轨迹管直径（地图单位）"),
                                  kLocusWidth);
    m_locusColor = MakeStyleColorButton(this, Tr("Choose the traces' colour", "选择轨迹颜色"), kLocusColor);
    m_labelOffset = MakeStyleNumberEdit(
        this, Tr("How far right of its tick a depth label stands, in pixels", "深度标注与刻度的水平距离（像素）"),
        kLabelOffset);
    m_depthLabelSize =
        MakeStyleNumberEdit(this, Tr("The height of the depth labels in pixels", "深度标注的高度（像素）"), kDepthLabelSize);
    m_depthLabelColor = MakeStyleColorButton(this, Tr("Choose the depth labels' colour", "选择深度标注颜色"),
                                        kDepthLabelColor);
    m_labelFont = new QComboBox(this);
    m_labelFont->setToolTip(Tr("The font of the labels", "标注字体"));
    SetControlId(m_labelFont, kLabelFont);
    m_scaleSpace = MakeStyleNumberEdit(this, Tr("The depth between two ticks along the hole", "沿孔刻度的深度间隔"),
                                  kScaleSpace);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddStyleRow(form, Tr("Trace Line Thickness(m)", "轨迹线粗细(米)"), m_locusWidth);
    AddStyleRow(form, Tr("Trace Line Color", "轨迹线颜色"), m_locusColor);
    AddStyleRow(form, Tr("Depth Label Offset", "深度标注偏移"), m_labelOffset);
    AddStyleRow(form, Tr("Depth Label Size", "深度标注大小"), m_depthLabelSize);
    AddStyleRow(form, Tr("Depth Label Color", "深度标注颜色"), m_depthLabelColor);
    AddStyleRow(form, Tr("Depth Label Font", "深度标注字体"), m_labelFont);
    AddStyleRow(form, Tr("Depth Label Interval", "深度标注间隔"), m_scaleSpace);
    // The bool that OnOK returns is dropped here: a refused input keeps the dialog open simply
    // because accept() is not reached.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Use this trace style", "使用此轨迹样式"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);

    connect(m_locusColor, &QPushButton::clicked, this, [this] { OnLocusColor(); });
    connect(m_depthLabelColor, &QPushButton::clicked, this, [this] { OnDepthLabelColor(); });
}

CDlg3DDHLocusParam::~CDlg3DDHLocusParam() = default;

// Fills the members only and touches no control, so it has to run before OnInitDialog for the
// values to be seen.
void CDlg3DDHLocusParam::TakeFrom(const zr::scene3d::drillholes::DHLocusParam& style)
{
    LocusWidth = style.LocusWidth;
    clrLocus = style.clrLocus;
    LabelOffset = style.LabelOffset;
    DepthLabelSize = style.DepthLabelSize;
    clrDepthLabel = style.clrDepthLabel;
    LabelFont = style.LabelFont;
    ScaleSpace = style.ScaleSpace;
}

// Reads the members, not the controls: text still being typed is not included until OnOK has taken
// it over, while a picked colour is already in its member.
void CDlg3DDHLocusParam::PutInto(zr::scene3d::drillholes::DHLocusParam& style) const
{
    style.LocusWidth = LocusWidth;
    style.clrLocus = clrLocus;
    style.LabelOffset = LabelOffset;
    style.DepthLabelSize = DepthLabelSize;
    style.clrDepthLabel = clrDepthLabel;
    style.LabelFont = LabelFont;
    style.ScaleSpace = ScaleSpace;
}

// Shows the members in the controls. It can run again after another TakeFrom, because each text is
// replaced and the font list is emptied before it is filled.
void CDlg3DDHLocusParam::OnInitDialog()
{
    m_locusWidth->setText(StyleNumberText(LocusWidth));
    m_labelOffset->setText(StyleNumberText(LabelOffset));
    m_depthLabelSize->setText(StyleNumberText(DepthLabelSize));
    m_scaleSpace->setText(StyleNumberText(ScaleSpace));
    m_locusColor->SetColor(clrLocus);
    m_depthLabelColor->SetColor(clrDepthLabel);
    m_labelFont->clear();
    m_labelFont->addItems(zr::scene3d::drillholes::DrillLabelFontFaces());
    // A face saved under the other language is not offered: the list stays
    // without a choice, and OK asks for one.
    int chosen = -1;
    // The loop ends at the first face that matches, ignoring case, so a stored "arial" selects
    // "Arial".
    for (int i = 0; i < m_labelFont->count() && chosen < 0; ++i)
        if (m_labelFont->itemText(i).compare(LabelFont, Qt::CaseInsensitive) == 0)
            chosen = i;
    // Set even when chosen is -1: Qt makes the first entry current when items are added to an
    // empty list, and that would pass for the user's choice.
    m_labelFont->setCurrentIndex(chosen);
}

// The member is both the starting colour and the place the pick is written to; the button is
// recoloured only when the call reports a pick.
void CDlg3DDHLocusParam::OnLocusColor()
{
    if (zr::PickPlainColorRef(clrLocus, clrLocus, this))
        m_locusColor->SetColor(clrLocus);
}

void CDlg3DDHLocusParam::OnDepthLabelColor()
{
    if (zr::PickPlainColorRef(clrDepthLabel, clrDepthLabel, this))
        m_depthLabelColor->SetColor(clrDepthLabel);
}

// Checks first and writes afterwards, so a refused input leaves the number and font members as
// they were. The two colours are not read here, since their handlers have already stored them.
bool CDlg3DDHLocusParam::OnOK()
{
    // The set is built anew on each OK; entries left from an earlier refused attempt would
    // otherwise be there a second time.
    ClearCheckSet();
    AddCheckEditBox(m_locusWidth, kPositiveReal, true);
    AddCheckEditBox(m_depthLabelSize, kPositiveReal, true);
    AddCheckEditBox(m_scaleSpace, kPositiveReal, true);
    AddCheckComboBox(m_labelFont, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // From here on nothing returns early, so the number and font members change together.
    LocusWidth = zr::Atof(m_locusWidth->text());
    // The offset is free: a text that is no number places the labels at 0.
    LabelOffset = zr::Atof(m_labelOffset->text());
    DepthLabelSize = zr::Atof(m_depthLabelSize->text());
    ScaleSpace = zr::Atof(m_scaleSpace->text());
    LabelFont = m_labelFont->currentText();
    accept();
    return true;
}
