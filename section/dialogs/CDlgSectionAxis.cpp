/*
 * Builds an axis property form in code, copies the fields of a section axis into it, and on OK
 * writes them back and rebuilds the axis. The constructor only makes and arranges the controls;
 * OnInitDialog must run after the caller has set m_pGroup, since it fills the lists and then
 * selects from the axis. Texts and list choices live in the widgets, while the four colours live
 * in the m_clr fields that the colour buttons mirror. OnBnClickedOk checks the inputs, records the
 * undo step and then changes the copy held by the page, so m_pGroup may point to another object
 * afterwards.
 */
#include "section/dialogs/CDlgSectionAxis.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrText.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionAxis.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <memory>

using zr::section::CSectionAxis;
using zr::section::Tr;

namespace {

QString AxisNumber(double value) { return zr::FormatTrimmed(value, 3); }

// The result carries no sign of a failed parse. OnBnClickedOk therefore reads through this only
// after CheckControlSet has passed.
double AxisValue(const QLineEdit* edit)
{
    double value = 0.0;
    zr::ParseDouble(edit->text().trimmed(), value);
    return value;
}

// Guards against stored values that have no entry: in a list of three, 2 is kept while 3 or -1
// falls back to entry 0. The list must be filled first, because with a count of 0 no index is in
// range.
void SelectClamped(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

// A label, its control and (when given) a colour button on one row.
void AddRow(QGridLayout* rows, int row, const QString& text, QWidget* control, QWidget* extra = nullptr)
{
    // The controls arrive as children of the dialog. Adding them to the grid of a group box makes
    // Qt move them, and this label, into that box.
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    rows->addWidget(label, row, 0);
    rows->addWidget(control, row, 1);
    if (extra)
        rows->addWidget(extra, row, 2);
}

} // namespace

// The lists stay empty and no values are shown until OnInitDialog. Qt's parent chain deletes the
// controls, so the member pointers do not own them.
CDlgSectionAxis::CDlgSectionAxis(QWidget* parent) : CZoralDialogEx(parent)
{
    // The Y wording is only a starting value; OnInitDialog sets the title and the help page again
    // from the axis's kind.
    setWindowTitle(Tr("Y Axis Properties", "Y轴属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionVerticalAxisProperty.htm"));

    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        return e;
    };
    auto list = [this](int id) {
        auto* l = new QComboBox(this);
        SetControlId(l, id);
        return l;
    };
    auto colour = [this](int id, const QString& tip) {
        auto* b = new zr::ZrColorButton(this);
        SetControlId(b, id);
        b->setMinimumWidth(80);
        b->setToolTip(tip);
        return b;
    };
    m_title = edit(kTitleEdit);
    m_titleLocation = list(kTitleLocationList);
    m_titleSize = edit(kTitleSizeEdit);
    m_tickPosition = list(kTickPositionList);
    m_tickColor = colour(kTickColorButton, Tr("Tick Mark Color", "刻度线颜色"));
    m_tickWeight = edit(kTickWeightEdit);
    m_refLineType = list(kRefLineTypeList);
    m_refLineColor = colour(kRefLineColorButton, Tr("Reference Line Color", "参考线颜色"));
    m_refLineWeight = edit(kRefLineWeightEdit);
    m_labelOffset = edit(kLabelOffsetEdit);
    m_labelOffset->setToolTip(Tr("Distance between the frame and the labels (cm)", "边框与标注之间的距离（厘米）"));
    m_labelColor = colour(kLabelColorButton, Tr("Label Color", "标注颜色"));
    m_labelSize = edit(kLabelSizeEdit);
    m_labelSpacing = edit(kLabelSpacingEdit);
    m_labelSpacing->setToolTip(Tr("Interval between labelled ticks, in data units", "标注刻度的间隔（数据单位）"));
    m_meshDisplay = list(kMeshDisplayList);
    m_meshLength = edit(kMeshLengthEdit);
    // Shown for information only: OnInitDialog fills it from MeshModuleLength and OnBnClickedOk
    // does not read it back.
    m_meshLength->setReadOnly(true);
    m_meshColor = colour(kMeshColorButton, Tr("Color of Mesh Module", "网格模数颜色"));
    m_meshWeight = edit(kMeshWeightEdit);

    auto* title = new QGroupBox(Tr("Title", "标题"), this);
    auto* titleRows = new QGridLayout(title);
    AddRow(titleRows, 0, Tr("Title", "标题"), m_title);
    AddRow(titleRows, 1, Tr("Title Location", "标题位置"), m_titleLocation);
    AddRow(titleRows, 2, Tr("Title Size", "标题大小"), m_titleSize);

    auto* lines = new QGroupBox(Tr("Tick Marks and Reference Lines", "刻度线与参考线"), this);
    auto* lineRows = new QGridLayout(lines);
    AddRow(lineRows, 0, Tr("Tick Mark Position", "刻度线位置"), m_tickPosition, m_tickColor);
    AddRow(lineRows, 1, Tr("Tick Mark Weight", "刻度线宽度"), m_tickWeight);
    AddRow(lineRows, 2, Tr("Reference Line Type", "参考线线型"), m_refLineType, m_refLineColor);
    AddRow(lineRows, 3, Tr("Reference Line Weight", "参考线宽度"), m_refLineWeight);

    auto* labels = new QGroupBox(Tr("Labels", "标注"), this);
    auto* labelRows = new QGridLayout(labels);
    AddRow(labelRows, 0, Tr("Label Offset", "标注偏移"), m_labelOffset, m_labelColor);
    AddRow(labelRows, 1, Tr("Label Size", "标注大小"), m_labelSize);
    AddRow(labelRows, 2, Tr("Label Spacing", "标注间隔"), m_labelSpacing);

    auto* mesh = new QGroupBox(Tr("Mesh Module", "网格模数"), this);
    auto* meshRows = new QGridLayout(mesh);
    AddRow(meshRows, 0, Tr("Display Module of Mesh", "网格模数显示"), m_meshDisplay, m_meshColor);
    // Laid out by hand instead of through AddRow because the label itself must be kept:
    // OnInitDialog switches its text between X and Y, and it has a control number of its own.
    m_meshLengthLabel = new QLabel(Tr("X Mesh Mold Length", "X网格模长"), mesh);
    SetControlId(m_meshLengthLabel, kMeshLengthLabel);
    m_meshLengthLabel->setBuddy(m_meshLength);
    meshRows->addWidget(m_meshLengthLabel, 1, 0);
    meshRows->addWidget(m_meshLength, 1, 1);
    AddRow(meshRows, 2, Tr("Weight of Mesh Module", "网格模数线宽"), m_meshWeight);

    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* box : {title, lines, labels, mesh})
        layout->addWidget(box);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Rebuild the axis", "重建坐标轴")));

    connect(m_tickColor, &QPushButton::clicked, this, [this] { OnTickColor(); });
    connect(m_refLineColor, &QPushButton::clicked, this, [this] { OnRefLineColor(); });
    connect(m_labelColor, &QPushButton::clicked, this, [this] { OnLabelColor(); });
    connect(m_meshColor, &QPushButton::clicked, this, [this] { OnMeshColor(); });
}

CDlgSectionAxis::~CDlgSectionAxis() = default;

// Clearing the lists first lets this be called again without doubling the entries. The default
// choices are made before the axis is tested, so each list shows a valid entry even without one.
void CDlgSectionAxis::OnInitDialog()
{
    for (QComboBox* list : {m_titleLocation, m_tickPosition, m_refLineType, m_meshDisplay})
        list->clear();
    // The third place puts the title at the far end of the axis.
    m_titleLocation->addItems({Tr("Start", "起点"), Tr("Mid", "中间"), Tr("End", "终点")});
    // The order of the entries is part of the data: TickMode is the position itself, so 0, 1 and 2
    // mean None, Inside and Outside. TitlePosition and MeshDisplay work the same way, and
    // reordering a list would change what existing axes show.
    m_tickPosition->addItems({Tr("None", "无"), Tr("Inside", "内侧"), Tr("Outside", "外侧")});
    // None has to come first, so that the first line style lands on position 1. The sign change on
    // loading and on OK relies on this.
    m_refLineType->addItem(Tr("None", "无"));
    m_refLineType->addItems(zr::LineStyleNames());
    m_meshDisplay->addItems({Tr("No Display", "不显示"), Tr("Logarithmic Display", "对数显示")});
    m_titleLocation->setCurrentIndex(1);
    m_tickPosition->setCurrentIndex(0);
    m_refLineType->setCurrentIndex(0);
    m_meshDisplay->setCurrentIndex(0);
    if (!m_pGroup)
        return;

    const CSectionAxis& axis = *m_pGroup;
    // Any kind other than kHorizontalAxis is presented as a Y axis.
    const bool horizontal = axis.AxisKind == CSectionAxis::kHorizontalAxis;
    setWindowTitle(horizontal ? Tr("X Axis Properties", "X轴属性") : Tr("Y Axis Properties", "Y轴属性"));
    SetHelpPath(horizontal
                    ? QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionHorizontalAxisProperty.htm")
                    : QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionVerticalAxisProperty.htm"));
    m_meshLengthLabel->setText(horizontal ? Tr("X Mesh mold Length", "X网格模长")
                                          : Tr("Y Mesh mold Length", "Y网格模长"));

    m_title->setText(axis.Title);
    SelectClamped(m_titleLocation, axis.TitlePosition);
    m_titleSize->setText(AxisNumber(axis.TitleSize));
    SelectClamped(m_tickPosition, axis.TickMode);
    m_tickWeight->setText(AxisNumber(axis.AxisLineWidth));
    // Stored as minus the list position: 0 none, -1 .. -6 the line styles.
    SelectClamped(m_refLineType, -axis.RefLineType);
    m_refLineWeight->setText(AxisNumber(axis.RefLineWidth));
    m_labelOffset->setText(AxisNumber(axis.LabelOffset));
    m_labelSize->setText(AxisNumber(axis.LabelSize));
    m_labelSpacing->setText(AxisNumber(axis.TickStep));
    SelectClamped(m_meshDisplay, axis.MeshDisplay);
    m_meshLength->setText(AxisNumber(axis.MeshModuleLength));
    m_meshWeight->setText(AxisNumber(axis.MeshLineWidth));
    // These are working copies: the colour buttons change only them, and the axis gets them on OK.
    // The axis stores signed values, and the casts in both directions keep the same 32 bits.
    m_clrTick = static_cast<std::uint32_t>(axis.AxisColor);
    m_clrRefLine = static_cast<std::uint32_t>(axis.RefLineColor);
    m_clrLabel = static_cast<std::uint32_t>(axis.LabelColor);
    m_clrMesh = static_cast<std::uint32_t>(axis.MeshColor);
    m_tickColor->SetColor(m_clrTick);
    m_refLineColor->SetColor(m_clrRefLine);
    m_labelColor->SetColor(m_clrLabel);
    m_meshColor->SetColor(m_clrMesh);

    // Mesh settings can be edited only when the axis has mesh positions; OnBnClickedOk repeats
    // this test. The casts below are needed because a braced list in a range loop must have one
    // element type.
    const bool hasMesh = !axis.MeshPositions.empty();
    for (QWidget* control : {static_cast<QWidget*>(m_meshDisplay), static_cast<QWidget*>(m_meshColor),
                             static_cast<QWidget*>(m_meshWeight)})
        control->setEnabled(hasMesh);
    // Hand-placed ticks have no interval to edit.
    m_labelSpacing->setEnabled(axis.AutoTicks != 0);
}

// The color argument refers to one of the m_clr fields. When the chooser returns false nothing is
// changed, so the field and its button stay in step.
void CDlgSectionAxis::PickColor(std::uint32_t& color, zr::ZrColorButton* button)
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(zr::model::ColorRefToQColor(static_cast<std::int32_t>(color)), chosen, this))
        return;
    color = static_cast<std::uint32_t>(zr::model::QColorToColorRef(chosen));
    button->SetColor(color);
}

void CDlgSectionAxis::OnTickColor() { PickColor(m_clrTick, m_tickColor); }
void CDlgSectionAxis::OnRefLineColor() { PickColor(m_clrRefLine, m_refLineColor); }
void CDlgSectionAxis::OnLabelColor() { PickColor(m_clrLabel, m_labelColor); }
void CDlgSectionAxis::OnMeshColor() { PickColor(m_clrMesh, m_meshColor); }

// A failed check returns before the axis, the history or the document is touched. After that the
// order is edit scope, undo record, field writes, rebuild and modified flag.
bool CDlgSectionAxis::OnBnClickedOk()
{
    // Worked out once from the axis as it was opened, so the checks here and the writes further
    // down agree even after m_pGroup has moved to the copy.
    const bool hasMesh = m_pGroup && !m_pGroup->MeshPositions.empty();
    // Starts from an empty set, so a second OK after a refused one does not add to the earlier
    // checks.
    ClearCheckSet();
    AddCheckComboBox(m_titleLocation, kTextNotEmpty, true);
    AddCheckComboBox(m_tickPosition, kTextNotEmpty, true);
    AddCheckComboBox(m_refLineType, kTextNotEmpty, true);
    AddCheckEditBox(m_titleSize, kPositiveReal, true);
    AddCheckEditBox(m_tickWeight, kPositiveReal, true);
    AddCheckEditBox(m_refLineWeight, kPositiveReal, true);
    AddCheckEditBox(m_labelSize, kPositiveReal, true);
    // A disabled interval keeps what the axis holds: it is not read either.
    if (m_labelSpacing->isEnabled())
        AddCheckEditBox(m_labelSpacing, kPositiveReal, true);
    // Checked as a plain real number, not as a positive one like the sizes, so a negative distance
    // is accepted.
    AddCheckEditBox(m_labelOffset, kReal, true);
    if (hasMesh) {
        AddCheckComboBox(m_meshDisplay, kTextNotEmpty, true);
        AddCheckEditBox(m_meshWeight, kPositiveReal, true);
    }
    if (!CheckControlSet())
        return false;
    if (!m_pGroup)
        return true;

    // The cast gives null when the owner is not a section map page. The axis is then changed in
    // place, without an undo record.
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner());
    // Held through a pointer because it is opened only when there is a document. It lives until
    // the function returns, so the rebuild and the modified flag both fall inside it.
    std::unique_ptr<zr::MapEditScope> scope;
    if (m_pDoc)
        scope = std::make_unique<zr::MapEditScope>(m_pDoc);
    if (zr::model::CSecHTYStack* history = page ? page->GetHistory() : nullptr) {
        // The page gets a copy in the axis's place; the axis as it was stays
        // with the undo record. The copy is the one to change.
        const QString name = m_pGroup->name;
        const int viewId = m_pGroup->GetViewId();
        // Must come before any field is written, or the undo record would hold the new values.
        // Afterwards the old pointer belongs to that record, so the copy is looked up by the name
        // and view number saved above.
        history->RecordEditGroup(m_pGroup);
        m_pGroup = dynamic_cast<CSectionAxis*>(page->FindGroupInView(name, viewId));
        if (!m_pGroup)
            return true;
    }
    // Bound only after the lookup, so it is the copy when the page has a history and the original
    // axis otherwise.
    CSectionAxis& axis = *m_pGroup;
    axis.Title = m_title->text();
    axis.TitlePosition = m_titleLocation->currentIndex();
    axis.TitleSize = AxisValue(m_titleSize);
    axis.TickMode = m_tickPosition->currentIndex();
    axis.AxisColor = static_cast<std::int32_t>(m_clrTick);
    axis.AxisLineWidth = AxisValue(m_tickWeight);
    // Position 3 is stored as -3, which OnInitDialog turns back into 3; position 0 stays 0. A
    // positive stored value would become negative there and show as None.
    axis.RefLineType = -m_refLineType->currentIndex();
    axis.RefLineColor = static_cast<std::int32_t>(m_clrRefLine);
    axis.RefLineWidth = AxisValue(m_refLineWeight);
    axis.LabelOffset = AxisValue(m_labelOffset);
    axis.LabelColor = static_cast<std::int32_t>(m_clrLabel);
    axis.LabelSize = AxisValue(m_labelSize);
    if (m_labelSpacing->isEnabled())
        axis.TickStep = AxisValue(m_labelSpacing);
    // Without mesh positions these controls were disabled and not checked, so the axis keeps the
    // mesh settings it has.
    if (hasMesh) {
        axis.MeshDisplay = m_meshDisplay->currentIndex();
        axis.MeshColor = static_cast<std::int32_t>(m_clrMesh);
        axis.MeshLineWidth = AxisValue(m_meshWeight);
    }
    // Runs after the last field is set; an earlier call would build the axis from a mixture of old
    // and new values.
    axis.Rebuild();
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
    return true;
}

// The base accept, which closes the dialog, is reached only when the OK handler returns true. A
// refused input therefore leaves the dialog open with what was typed.
void CDlgSectionAxis::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}
