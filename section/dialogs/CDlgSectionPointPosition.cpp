/*
 * Lets the user choose which survey line supplies a section's measuring points and how their
 * symbols and labels look. OnInitDialog shows the record m_PointParam, taken from the layer when
 * m_pGroup is set, and OnSelchangeDatabase refills the line and column lists for the chosen
 * database. On OK, accept runs OnBnClickedOk, which checks the controls, writes them back into
 * m_PointParam and has ApplyToLayer rebuild the layer. m_openDatabases and m_pGroup must be set
 * before OnInitDialog, since it reads both.
 */
#include "section/dialogs/CDlgSectionPointPosition.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionPointPosition.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <initializer_list>

using zr::section::Tr;

namespace {

QLabel* PointRowLabel(const QString& text, QWidget* field, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(field);
    return label;
}

// The record packs a color with red in the lowest byte, then green, then blue: 33023 (0x0080FF)
// gives red 255, green 128, blue 0.
QColor PointQColor(std::int32_t colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Inverse of PointQColor: red 255, green 128, blue 0 becomes 32768 + 255 = 33023. Alpha is
// dropped.
std::int32_t PointColorRef(const QColor& c)
{
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

// Selects entry `index` when the list has one; otherwise the selection stays.
void SelectEntryIfPresent(QComboBox* list, int index)
{
    // A stored index can exceed the present list, for instance when the database now shown has
    // fewer columns.
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

} // namespace

CDlgSectionPointPosition::CDlgSectionPointPosition(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Point Location", "测点位置"));
    SetHelpPath(QString());

    const auto makeList = [this](int id) {
        auto* list = new QComboBox(this);
        SetControlId(list, id);
        return list;
    };
    const auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        return edit;
    };
    const auto makeColor = [this](int id) {
        auto* button = new zr::ZrColorButton(this);
        SetControlId(button, id);
        button->setMinimumWidth(80);
        return button;
    };
    m_database = makeList(kDatabaseList);
    m_line = makeList(kLineList);
    m_x = makeList(kXList);
    m_y = makeList(kYCombo);
    m_y->setEditable(true);
    // An entry's position in this list is its channel index, so a typed number must not become an
    // entry of its own.
    m_y->setInsertPolicy(QComboBox::NoInsert);
    m_y->setToolTip(Tr("A column, or a number every point takes as its Y",
                       "选择列，或输入所有测点共用的Y值"));
    m_relief = makeList(kReliefList);
    m_pointType = makeList(kPointTypeList);
    m_displayLabel = makeList(kDisplayLabelList);
    m_labelChannel = makeList(kLabelChannelList);
    m_pointColor = makeColor(kPointColorButton);
    m_labelColor = makeColor(kLabelColorButton);
    m_pointSize = makeEdit(kPointSizeEdit);
    m_labelSize = makeEdit(kLabelSizeEdit);
    m_labelAngle = makeEdit(kLabelAngleEdit);
    m_labelXOffset = makeEdit(kLabelXOffsetEdit);
    m_labelYOffset = makeEdit(kLabelYOffsetEdit);

    auto* rows = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* field) {
        rows->addWidget(PointRowLabel(text, field, this), row, 0);
        rows->addWidget(field, row, 1);
        ++row;
    };
    addRow(Tr("Database", "数据库"), m_database);
    addRow(Tr("Line", "测线"), m_line);
    addRow(Tr("X Column", "X列"), m_x);
    addRow(Tr("Y Column", "Y列"), m_y);
    addRow(Tr("Relief Column", "地形列"), m_relief);
    addRow(Tr("Point Type", "点类型"), m_pointType);
    addRow(Tr("Point Color", "点颜色"), m_pointColor);
    addRow(Tr("Point Size", "点大小"), m_pointSize);
    addRow(Tr("Display Label", "显示标注"), m_displayLabel);
    addRow(Tr("Label Colnum", "标注列"), m_labelChannel);
    addRow(Tr("Label Color", "标注颜色"), m_labelColor);
    addRow(Tr("Label Size", "标注大小"), m_labelSize);
    addRow(Tr("Label Angle", "标注角度"), m_labelAngle);
    addRow(Tr("Horizontal Offset", "水平偏移"), m_labelXOffset);
    addRow(Tr("Vertical Offset", "垂直偏移"), m_labelYOffset);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Use these point locations", "使用此测点位置设置"),
                                              QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    setMinimumWidth(360);

    // Selections the program makes (opening, refilling) are not the user's.
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_displayLabel, &QComboBox::activated, this, [this] { OnSelchangeDisplayLabel(); });
    connect(m_pointColor, &QPushButton::clicked, this, [this] { OnPointColor(); });
    connect(m_labelColor, &QPushButton::clicked, this, [this] { OnLabelColor(); });
}

CDlgSectionPointPosition::~CDlgSectionPointPosition() = default;

QString CDlgSectionPointPosition::ShownNumber(double value)
{
    return zr::FormatTrimmed(value, 6);
}

void CDlgSectionPointPosition::OnInitDialog()
{
    using zr::section::kPointNullValue;
    // With a layer, its own record replaces whatever m_PointParam held; without one, the values
    // already in m_PointParam are shown.
    if (m_pGroup)
        m_PointParam = m_pGroup->PointParam;
    const zr::section::PointPositionParam& p = m_PointParam;

    m_database->clear();
    // OnSelchangeDatabase returns early for the database already in m_pDataBase, so without this
    // reset a second opening would not refill the line and column lists.
    m_pDataBase = nullptr;
    int chosen = -1;
    for (ZrDataBase* db : m_openDatabases) {
        if (!db)
            continue;
        // The pointer travels as item data because skipped null entries make list positions differ
        // from those in m_openDatabases. OnSelchangeDatabase casts it back from void*, so it has
        // to be stored as exactly that type.
        m_database->addItem(db->GetDbName(), QVariant::fromValue(static_cast<void*>(db)));
        // The first database with the recorded path wins, whatever the letter case.
        if (chosen < 0 && db->GetDbPath().compare(p.strDBPath, Qt::CaseInsensitive) == 0)
            chosen = m_database->count() - 1;
    }
    // An unknown path falls back to the first open database; with none open, nothing is selected.
    m_database->setCurrentIndex(m_database->count() > 0 ? (chosen >= 0 ? chosen : 0) : -1);
    // Setting the index in code does not emit activated, so the handler is called directly. It
    // must come before the selections below, because it clears and refills the lists they act on.
    OnSelchangeDatabase();

    if (p.nLine != -1) {
        // nLine is the database's line index while the list is in sorted order, so the entry is
        // found by its data. If the line is gone, the first entry stays selected.
        const int at = m_line->findData(p.nLine);
        if (at >= 0)
            m_line->setCurrentIndex(at);
    }
    if (p.nXIndex != -1)
        SelectEntryIfPresent(m_x, p.nXIndex);
    // Y is either a column or one number for all points. The number counts only when nYIndex is -1
    // and dYValue is not the null value; when neither is recorded, the database's own Y column
    // stays selected.
    if (p.nYIndex == -1 && p.dYValue != kPointNullValue)
        m_y->setEditText(ShownNumber(p.dYValue));
    else if (p.nYIndex != -1)
        SelectEntryIfPresent(m_y, p.nYIndex);
    // Entry 0 is "(Null)", so channel 2 is entry 3.
    if (p.nSurferIndex != -1)
        SelectEntryIfPresent(m_relief, p.nSurferIndex + 1);

    // Point types are stored as negative numbers starting at -1: -1 is entry 0 and -3 is entry 2.
    m_pointType->clear();
    m_pointType->addItems(zr::PointSymbolNames());
    // A record without a shape of its own shows the inverted triangle.
    m_pointType->setCurrentIndex(p.nPointType == 0 ? 6 : -p.nPointType - 1);

    m_pointColor->SetColor(static_cast<std::uint32_t>(p.clrPoint));
    m_labelColor->SetColor(static_cast<std::uint32_t>(p.clrAnnote));

    m_displayLabel->clear();
    m_displayLabel->addItem(Tr("No Display", "不显示"));
    m_displayLabel->addItem(Tr("Display", "显示"));
    m_displayLabel->setCurrentIndex(p.bShowAnnote != 0 ? 1 : 0);
    if (p.nAnnoteChannel != -1)
        SelectEntryIfPresent(m_labelChannel, p.nAnnoteChannel);

    m_pointSize->setText(ShownNumber(p.dPointSize));
    m_labelSize->setText(ShownNumber(p.dAnnoteSize));
    m_labelAngle->setText(ShownNumber(p.dAnnoteAngle));
    m_labelXOffset->setText(ShownNumber(p.dAnnoteXOffset));
    m_labelYOffset->setText(ShownNumber(p.dAnnoteYOffset));
    // Brings the label controls' enabled state in line with the selection just made in code, which
    // emitted no activated signal.
    OnSelchangeDisplayLabel();
}

void CDlgSectionPointPosition::OnSelchangeDatabase()
{
    const int at = m_database->currentIndex();
    if (at < 0)
        return;
    auto* db = static_cast<ZrDataBase*>(m_database->itemData(at).value<void*>());
    // Picking the same database again keeps the line and columns already chosen.
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    for (QComboBox* list : {m_line, m_x, m_y, m_relief, m_labelChannel})
        list->clear();
    m_y->setEditText(QString());

    // The loop below walks the lines by sorted position, so the sorting comes first. Each entry
    // carries the line's index as data, since its position in the list says nothing about that
    // index.
    db->ReSortLine();
    const int lines = db->GetLineCount();
    for (int position = 0; position < lines; ++position) {
        const int index = db->GetSortLineIndex(position);
        m_line->addItem(db->GetLineFullName(index), index);
    }
    m_line->setCurrentIndex(m_line->count() > 0 ? 0 : -1);

    // The columns are those of the database's current line.
    ZrLine* line = db->GetCurLine();
    // Without a current line the column lists stay empty.
    if (!line)
        return;
    m_relief->addItem(QStringLiteral("(Null)"));
    const int channels = line->GetChannelCount();
    for (int i = 0; i < channels; ++i) {
        // A missing channel still gets an entry, with an empty name, so that entry positions keep
        // matching channel indices.
        const ZrChannel* channel = line->GetChannel(i);
        const QString name = channel ? channel->GetChannelName() : QString();
        for (QComboBox* list : {m_x, m_y, m_relief, m_labelChannel})
            list->addItem(name);
    }
    const int xIndex = db->GetXIndex();
    const int yIndex = db->GetYIndex();
    // An X or Y index outside this line's channels leaves the list without a selection.
    m_x->setCurrentIndex(xIndex >= 0 && xIndex < channels ? xIndex : -1);
    m_y->setCurrentIndex(yIndex >= 0 && yIndex < channels ? yIndex : -1);
    // Labels default to the first channel that is neither X nor Y: with X = 0 and Y = 1 that is
    // channel 2. If there is no such channel, the result is -1 and nothing is selected.
    int label = -1;
    for (int i = 0; i < channels && label < 0; ++i) {
        if (i != xIndex && i != yIndex)
            label = i;
    }
    m_labelChannel->setCurrentIndex(label);
    m_relief->setCurrentIndex(0);
}

void CDlgSectionPointPosition::OnSelchangeDisplayLabel()
{
    const int at = m_displayLabel->currentIndex();
    if (at < 0)
        return;
    const bool show = at == 1;
    for (QWidget* control : std::initializer_list<QWidget*>{m_labelChannel, m_labelColor, m_labelSize, m_labelAngle,
                                                            m_labelXOffset, m_labelYOffset})
        control->setEnabled(show);
}

void CDlgSectionPointPosition::OnPointColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(PointQColor(m_PointParam.clrPoint), chosen, this))
        return;
    // The pick goes into the record at once, and OnBnClickedOk does not read the color buttons.
    // The layer receives it only through ApplyToLayer.
    m_PointParam.clrPoint = PointColorRef(chosen);
    m_pointColor->SetColor(static_cast<std::uint32_t>(m_PointParam.clrPoint));
}

void CDlgSectionPointPosition::OnLabelColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(PointQColor(m_PointParam.clrAnnote), chosen, this))
        return;
    m_PointParam.clrAnnote = PointColorRef(chosen);
    m_labelColor->SetColor(static_cast<std::uint32_t>(m_PointParam.clrAnnote));
}

bool CDlgSectionPointPosition::OnBnClickedOk()
{
    const bool display = m_displayLabel->currentIndex() == 1;
    // "Y Column" takes a listed column (any letter case) or a number.
    const QString yText = m_y->currentText();
    // Column names are tried before numbers, so the text 100 selects a column named "100" if there
    // is one and otherwise means Y = 100. The first matching name wins.
    int yEntry = -1;
    for (int i = 0; i < m_y->count() && yEntry < 0; ++i) {
        if (m_y->itemText(i).compare(yText, Qt::CaseInsensitive) == 0)
            yEntry = i;
    }

    // The set of checks depends on the Y text and on whether labels are shown, so it is built anew
    // on each OK.
    ClearCheckSet();
    for (QComboBox* list : {m_database, m_line, m_x, m_relief, m_pointType, m_displayLabel})
        AddCheckComboBox(list, kTextNotEmpty, true);
    AddCheckComboBox(m_y, yEntry >= 0 ? kTextNotEmpty : kReal, true);
    AddCheckEditBox(m_pointSize, kReal, true);
    // Label fields are checked only while labels are displayed; otherwise they are disabled and
    // the user could not correct them.
    if (display) {
        AddCheckComboBox(m_labelChannel, kTextNotEmpty, true);
        for (QLineEdit* edit : {m_labelSize, m_labelAngle, m_labelXOffset, m_labelYOffset})
            AddCheckEditBox(edit, kReal, true);
    }
    if (!CheckControlSet())
        return false;
    // ApplyToLayer dereferences m_pDataBase, so OK cannot go on without one.
    if (!m_pDataBase) {
        m_database->setCurrentIndex(-1);
        return false;
    }

    zr::section::PointPositionParam& p = m_PointParam;
    p.strDBPath = m_pDataBase->GetDbPath();
    p.nLine = m_line->currentData().toInt();
    p.nXIndex = m_x->currentIndex();
    if (yEntry >= 0) {
        p.nYIndex = yEntry;
    } else {
        // -1 marks the typed number as the Y source, which is how OnInitDialog recognizes it on
        // the next opening.
        p.nYIndex = -1;
        p.dYValue = zr::Atof(yText);
    }
    // Undoes the shift made by "(Null)": entry 0 gives -1 for no relief column, entry 3 gives
    // channel 2.
    p.nSurferIndex = m_relief->currentIndex() - 1;
    // Entry 0 becomes -1 and entry 6 becomes -7, so a record that came in with 0 and was shown as
    // entry 6 is stored as -7.
    p.nPointType = -1 - m_pointType->currentIndex();
    p.dPointSize = zr::Atof(m_pointSize->text());
    p.bShowAnnote = m_displayLabel->currentIndex();
    p.nAnnoteChannel = m_labelChannel->currentIndex();
    p.dAnnoteSize = zr::Atof(m_labelSize->text());
    p.dAnnoteAngle = zr::Atof(m_labelAngle->text());
    p.dAnnoteXOffset = zr::Atof(m_labelXOffset->text());
    p.dAnnoteYOffset = zr::Atof(m_labelYOffset->text());

    ApplyToLayer();
    return true;
}

void CDlgSectionPointPosition::ApplyToLayer()
{
    // Without a layer the result stays in m_PointParam for the caller to take.
    if (!m_pGroup)
        return;
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner());
    // A layer whose owner is no such page, or whose page has no history, is changed in place
    // without an undo record.
    zr::model::CSecHTYStack* history = page ? page->GetHistory() : nullptr;
    if (history) {
        // The page gets a copy in the layer's place; the layer as it was
        // stays with the undo record. The copy is the one to change.
        const QString name = m_pGroup->name;
        // Name and view are read before recording, because they are what finds the copy that then
        // stands in the layer's place.
        const int viewId = m_pGroup->GetViewId();
        history->RecordEditGroup(m_pGroup);
        m_pGroup = dynamic_cast<zr::section::CSectionPointPosition*>(page->FindGroupInView(name, viewId));
        if (!m_pGroup)
            return;
    }
    m_pGroup->PointParam = m_PointParam;
    m_pGroup->Rebuild(*m_pDataBase);
}

// The dialog closes only when OnBnClickedOk succeeds; after a failed check it stays open with the
// inputs as they are.
void CDlgSectionPointPosition::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}
