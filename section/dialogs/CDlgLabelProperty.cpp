/*
 * Fills, shows and reads back the twelve texts and the style of a title block, through one table
 * that pairs each edit with a MapLabelInfo field. The constructor builds the controls empty;
 * OnInitDialog must follow once m_pGroup is set, to load the item and apply the style rule. OK
 * turns the edits back into a MapLabelInfo and passes it with the style and the marked rectangle
 * to SetSectionLabel, which serves both creating and editing.
 */
#include "section/dialogs/CDlgLabelProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/items/CMapLabel.h"
#include "map/model/Geometry.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionSurroundItems.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

namespace zr::section {

namespace {

// The twelve texts in MapLabelInfo's order: caption, and whether "Simple"
// leaves the edit enabled.
struct LabelText {
    const char* english;
    const char* chinese;
    // A pointer to member, so OnInitDialog and Texts reach the same field through one entry and
    // cannot drift apart.
    QString MapLabelInfo::*field;
    bool simple;
};
// The position ties three arrays together: entry 1, Map Name, uses id kTextIds[1], 1704, and the
// edit m_texts[1]. Reordering this table means reordering the ids too.
const std::array<LabelText, CDlgLabelProperty::kTextCount> kLabelTexts = {{
    {"Unit", "单位", &MapLabelInfo::company, false},
    {"Map Name", "图名", &MapLabelInfo::mapName, true},
    {"Drafter", "拟编", &MapLabelInfo::cartographer, false},
    {"Reviewer", "审核", &MapLabelInfo::examiner, false},
    {"Computer Graphics", "计算机制图", &MapLabelInfo::mapper, false},
    {"Director", "负责", &MapLabelInfo::principal, false},
    {"Main Engineer", "主任工程师", &MapLabelInfo::engineer, false},
    {"Map No.", "图号", &MapLabelInfo::mapId, true},
    {"Order", "顺序号", &MapLabelInfo::subId, true},
    {"Scale Bar", "比例尺", &MapLabelInfo::scale, false},
    {"Drawing Date", "制图日期", &MapLabelInfo::date, false},
    {"Source of Information", "资料来源", &MapLabelInfo::dataSource, false},
}};

// Both numbers serve as item data and as list positions, so OnInitDialog has to add Simple first
// and Standard second.
constexpr int kStyleSimple = 0;
constexpr int kStyleStandard = 1;

} // namespace

CDlgLabelProperty::CDlgLabelProperty(int mode, QWidget* parent) : SectionSurroundDialog(mode, parent)
{
    setWindowTitle(Tr("Label Properties", "图签属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SynthesisMapFolder\\SynthesisMapLabelProperty.htm"));

    m_style = new QComboBox(this);
    SetControlId(m_style, kStyleList);
    m_style->setToolTip(Tr("Simple: map name, map number and order only", "简单：仅图名、图号和顺序号"));
    auto* styleRow = new QHBoxLayout;
    auto* styleLabel = new QLabel(Tr("Style", "样式"), this);
    styleLabel->setBuddy(m_style);
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(m_style, 1);

    // Two columns of caption and edit, the texts in table order.
    auto* grid = new QGridLayout;
    // Rounded up so an odd count still fits two columns; twelve texts give 6 rows, and entry 7
    // lands in row 1, column 2.
    const int rows = (kTextCount + 1) / 2;
    for (int i = 0; i < kTextCount; ++i) {
        auto* edit = new QLineEdit(this);
        SetControlId(edit, kTextIds[static_cast<std::size_t>(i)]);
        edit->setMinimumWidth(140);
        const LabelText& t = kLabelTexts[static_cast<std::size_t>(i)];
        auto* caption = new QLabel(Tr(t.english, t.chinese), this);
        caption->setBuddy(edit);
        const int row = i % rows;
        const int column = (i / rows) * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
        m_texts[static_cast<std::size_t>(i)] = edit;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(styleRow);
    layout->addLayout(grid);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Draw the title block on the map", "在图上绘制图签")));

    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int) { OnStyleChange(); });
}

CDlgLabelProperty::~CDlgLabelProperty() = default;

void CDlgLabelProperty::OnInitDialog()
{
    // Clearing and refilling the list would fire currentIndexChanged; with signals blocked, the
    // style rule runs once, through the direct call at the end.
    const QSignalBlocker block(m_style);
    m_style->clear();
    m_style->addItem(Tr("Simple", "简单"), kStyleSimple);
    m_style->addItem(Tr("Standard", "标准"), kStyleStandard);
    m_style->setCurrentIndex(kStyleSimple);
    for (QLineEdit* edit : m_texts)
        edit->clear();
    if (m_pGroup) {
        for (std::size_t i = 0; i < m_texts.size(); ++i)
            m_texts[i]->setText(m_pGroup->Info.*kLabelTexts[i].field);
        // Any style other than the compact one draws the full block.
        m_style->setCurrentIndex(m_pGroup->Style == 0 ? kStyleSimple : kStyleStandard);
    }
    OnStyleChange();
}

void CDlgLabelProperty::OnStyleChange()
{
    const bool standard = m_style->currentIndex() == kStyleStandard;
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        m_texts[i]->setEnabled(standard || kLabelTexts[i].simple);
}

MapLabelInfo CDlgLabelProperty::Texts() const
{
    MapLabelInfo info;
    // Disabled edits are read as well, so saving under Simple does not lose the other nine texts.
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        info.*kLabelTexts[i].field = m_texts[i]->text();
    return info;
}

bool CDlgLabelProperty::OnBnClickedOk()
{
    if (!m_pSecMap)
        return false;
    // An empty selection, index -1, counts as Simple.
    const int style = m_style->currentIndex() == kStyleStandard ? kStyleStandard : kStyleSimple;
    std::optional<zr::model::D2DBox> rect;
    if (!MarkedRectangle(rect))
        return false;
    // In create mode a null item is passed whatever m_pGroup holds, in edit mode the item itself.
    zr::items::CMapLabel* edited = m_nMode == kModeEdit ? m_pGroup : nullptr;
    if (m_nMode == kModeEdit && !edited)
        return true;
    // An item that went meanwhile: the dialog closes with nothing changed.
    m_pGroup = SetSectionLabel(*m_pSecMap, m_pDoc, edited, rect, Texts(), style);
    // m_pGroup now holds what the call returned, and Finish runs only when that is an item.
    if (m_pGroup)
        Finish();
    return true;
}

} // namespace zr::section
