/*
 * Shows the shared format list held in ProcessTools::m_zrDataFormat and edits it in place.
 * Clicking a row copies that format into the inputs. The three action buttons work from the
 * inputs, change the shared list, save it and rebuild the rows. Modify and Delete find their
 * format by the name in the edit box, not by the selected row. m_position carries the chosen list
 * position across rebuilds. The part lists depend on the type, so the type has to be set and the
 * lists rebuilt before a part can be selected.
 */
#include "database/formats/CDlgDataFormatManage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/formats/ZrFormatKeys.h"
#include "libs/dialogex/CZrListCtrl.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// Part codes offered per type, "None" first.
std::vector<int> PartsOfType(int type)
{
    switch (type) {
    case ZR_FMT_DATE: return {0, 1, 2, 3, 4, 5};
    case ZR_FMT_TIME: return {0, 6, 7, 8};
    case ZR_FMT_LONLAT: return {0, 9, 10, 11};
    // Also reached with -1, which BuildPartLists passes when no type is chosen; the part lists
    // then stay empty.
    default: return {};
    }
}

// The label of a part code. The shared word table keeps the stored English
// labels of the month and year parts ("Moth(4)" for the four-digit year);
// the user is shown what they mean. Parts are told apart by code, never by
// label.
QString PartLabel(int code)
{
    if (zr::IsEnglish()) {
        switch (code) {
        case ZR_PART_YEAR4: return QStringLiteral("Year(4)");
        case ZR_PART_MONTH2: return QStringLiteral("Month(2)");
        case ZR_PART_MONTH_NAME: return QStringLiteral("Month(English)");
        case ZR_PART_ARC_MINUTE: return QStringLiteral("Arc minute(2)");
        case ZR_PART_ARC_SECOND: return QStringLiteral("Arc second(2)");
        default: break;
        }
    }
    // Codes without an override above, and every code when the language is not English, take their
    // label from the shared table.
    return zr::DateTimePartName(code);
}

void Tell(QWidget* parent, const char* english, const char* chinese)
{
    zr::ZrMessageBox::Info(Lang(english, chinese), QStringLiteral("Tip!"), parent);
}

} // namespace

CDlgDataFormatManage::CDlgDataFormatManage(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Data Format Management", "数据格式管理"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\DataFormatManagement.htm"));

    m_list = new CZrListCtrl(this);
    m_list->InsertColumn(0, Lang("Format Name", "格式名称"), Qt::AlignCenter, 150);
    m_list->InsertColumn(1, Lang("Format Type", "格式类型"), Qt::AlignCenter, 80);
    m_list->InsertColumn(2, Lang("Format Example", "格式示例"), Qt::AlignCenter, 150);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setRootIsDecorated(false);
    m_list->EnableToolTips(true);

    auto* group = new QGroupBox(Lang("Data Format Parameters", "数据格式参数"), this);
    auto* grid = new QGridLayout(group);
    m_name = new QLineEdit(group);
    auto* nameLabel = new QLabel(Lang("Format Name", "格式名称"), group);
    nameLabel->setBuddy(m_name);
    m_type = new QComboBox(group);
    auto* typeLabel = new QLabel(Lang("Format Type", "格式类型"), group);
    typeLabel->setBuddy(m_type);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 5);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_type, 1, 1, 1, 5);
    auto* partLabel = new QLabel(Lang("Data Format", "数据格式"), group);
    grid->addWidget(partLabel, 2, 0);
    const char* partNames[3][2] = {{"First part", "第一部分"}, {"Second part", "第二部分"}, {"Third part", "第三部分"}};
    // Parts take grid columns 1, 3 and 5 and separators columns 2 and 4, which is why the name and
    // type fields above span five columns. Three parts have only two gaps, so the last one gets no
    // separator edit.
    for (int i = 0; i < 3; ++i) {
        m_parts[i] = new QComboBox(group);
        m_parts[i]->setAccessibleName(Lang(partNames[i][0], partNames[i][1]));
        m_parts[i]->setMinimumContentsLength(8);
        grid->addWidget(m_parts[i], 2, 1 + 2 * i);
        if (i < 2) {
            m_seps[i] = new QLineEdit(QStringLiteral("/"), group);
            m_seps[i]->setMaximumWidth(40);
            m_seps[i]->setToolTip(Lang("Text written between the parts", "写在两部分之间的分隔符"));
            grid->addWidget(m_seps[i], 2, 2 + 2 * i);
        }
    }
    // One label stands for all three part lists but can have only one buddy, so it leads to the
    // first.
    partLabel->setBuddy(m_parts[0]);

    m_new = new QPushButton(Lang("New", "新建"), this);
    m_new->setToolTip(Lang("Add a format with these parameters", "以这些参数新建格式"));
    m_modify = new QPushButton(Lang("Modify", "修改"), this);
    m_modify->setToolTip(Lang("Change the format of this name", "修改该名称的格式"));
    m_delete = new QPushButton(Lang("Delete", "删除"), this);
    m_delete->setToolTip(Lang("Delete the format of this name", "删除该名称的格式"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    box->button(QDialogButtonBox::Ok)->setText(Lang("OK", "确定"));
    box->button(QDialogButtonBox::Ok)->setToolTip(Lang("Close; the changes are saved", "关闭；修改已保存"));
    box->button(QDialogButtonBox::Cancel)->setText(Lang("Cancel", "取消"));
    box->button(QDialogButtonBox::Cancel)->setToolTip(
        Lang("Close; changes already made stay saved", "关闭；已做的修改仍保留"));
    box->button(QDialogButtonBox::Help)->setText(Lang("Help", "帮助"));
    box->button(QDialogButtonBox::Help)->setToolTip(Lang("Show the help of this dialog (F1)", "显示本对话框的帮助（F1）"));
    // The action role keeps these three buttons from emitting accepted or rejected, so the dialog
    // stays open after each of them.
    box->addButton(m_new, QDialogButtonBox::ActionRole);
    box->addButton(m_modify, QDialogButtonBox::ActionRole);
    box->addButton(m_delete, QDialogButtonBox::ActionRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);
    connect(m_new, &QPushButton::clicked, this, &CDlgDataFormatManage::OnNew);
    connect(m_modify, &QPushButton::clicked, this, &CDlgDataFormatManage::OnModify);
    connect(m_delete, &QPushButton::clicked, this, &CDlgDataFormatManage::OnDelete);
    // The clicked item is not passed on; -1 makes OnRowClicked take the row from the list's
    // selection mark.
    connect(m_list, &QTreeWidget::itemClicked, this, [this]() { OnRowClicked(-1); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(group);
    layout->addWidget(box);

    // Each item carries its type code as data, so the code is read from the item and neither label
    // nor order matters.
    for (int code : {ZR_FMT_DATE, ZR_FMT_TIME, ZR_FMT_LONLAT})
        m_type->addItem(zr::DataFormatTypeName(code), code);
    m_type->setCurrentIndex(0);
    RefreshList();
    // Needs the type chosen above, and has to come before the SelectPart calls, which can only
    // pick codes already in the lists.
    BuildPartLists();
    SelectPart(0, ZR_PART_YEAR4);
    SelectPart(1, ZR_PART_MONTH2);
    SelectPart(2, ZR_PART_DAY2);
    // Connected only after the initial fill; earlier, adding the first type item would already
    // have run OnTypeChanged. From here on a change of type clears the three default parts.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CDlgDataFormatManage::OnTypeChanged);
    resize(520, 460);
}

QString CDlgDataFormatManage::ExampleText(int position)
{
    const std::optional<DataFormat> f = ProcessTools::m_zrDataFormat.GetDataFormat(position);
    double value = 0.0;
    QString text;
    // A position without a format gives -1 and so keeps the value 0 and the empty text.
    switch (f ? f->type : -1) {
    case ZR_FMT_DATE: value = 2018.9972677595629; text = QStringLiteral("2018/12/31"); break;
    // The value is in decimal hours: 23 + 59/60 + 1/3600 = 23.983611, which is 23:59:01.
    case ZR_FMT_TIME: value = 23.983611; text = QStringLiteral("23:59:01"); break;
    // In decimal degrees, 30 + 20/60 + 10/3600 = 30.336111, that is 30 degrees 20 minutes 10
    // seconds.
    case ZR_FMT_LONLAT: value = 30.336111; break;
    default: break;
    }
    ProcessTools::FormatVal2Str(position, 0, value, text);
    return text;
}

void CDlgDataFormatManage::RefreshList()
{
    m_list->DeleteAllItems();
    const std::vector<DataFormat> formats = ProcessTools::m_zrDataFormat.GetAllFormats();
    // The first kHiddenCount positions get no row, so row = position - kHiddenCount. If two were
    // hidden, position 5 would stand in row 3. The position is stored as item data so that a click
    // can get it back.
    for (int p = ZrDataFormat::kHiddenCount; p < static_cast<int>(formats.size()); ++p) {
        const int row = m_list->InsertItem(p - ZrDataFormat::kHiddenCount, formats[static_cast<size_t>(p)].name);
        m_list->SetItemText(row, 1, zr::DataFormatTypeName(formats[static_cast<size_t>(p)].type));
        m_list->SetItemText(row, 2, ExampleText(p));
        m_list->SetItemData(row, p);
    }
    // Deleting the items dropped the selection, so it is set again from m_position. A position
    // that is hidden, past the end or still -1 leaves no row marked. The input fields are not
    // touched here.
    if (m_position >= ZrDataFormat::kHiddenCount && m_position < static_cast<int>(formats.size())) {
        const int row = m_position - ZrDataFormat::kHiddenCount;
        m_list->SetSelectionMark(row);
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            m_list->scrollToItem(item);
    } else {
        m_list->SetSelectionMark(-1);
    }
}

void CDlgDataFormatManage::BuildPartLists()
{
    const int type = m_type->currentIndex() >= 0 ? m_type->currentData().toInt() : -1;
    for (QComboBox* combo : m_parts) {
        combo->clear();
        for (int code : PartsOfType(type))
            combo->addItem(PartLabel(code), code);
        // Adding the first item to an empty combo box selects it, which would show "None" as if
        // the user had picked it. Resetting to -1 leaves each part open until SelectPart or the
        // user chooses.
        combo->setCurrentIndex(-1);
    }
}

void CDlgDataFormatManage::SelectPart(int i, int code)
{
    if (i < 0 || i > 2)
        return;
    const int row = m_parts[i]->findData(code);
    // A code the list does not hold leaves the selection as it was; right after BuildPartLists
    // that means no selection.
    if (row >= 0)
        m_parts[i]->setCurrentIndex(row);
}

void CDlgDataFormatManage::SelectType(int code)
{
    const int row = m_type->findData(code);
    if (row >= 0)
        m_type->setCurrentIndex(row);
}

void CDlgDataFormatManage::OnTypeChanged()
{
    BuildPartLists();
}

void CDlgDataFormatManage::OnRowClicked(int row)
{
    if (row < 0)
        row = m_list->GetSelectionMark();
    if (row < 0 || row >= m_list->GetItemCount())
        return;
    m_position = static_cast<int>(m_list->GetItemData(row));
    const std::optional<DataFormat> f = ProcessTools::m_zrDataFormat.GetDataFormat(m_position);
    if (!f)
        return;
    m_name->setText(f->name);
    {
        // Without the blocker a changed type would run OnTypeChanged and build the part lists
        // twice. The explicit call below is needed in either case, since it also clears the parts
        // of the previous row when the type stays the same.
        const QSignalBlocker block(m_type);
        SelectType(f->type);
    }
    BuildPartLists();
    SelectPart(0, f->part1);
    SelectPart(1, f->part2);
    SelectPart(2, f->part3);
    m_seps[0]->setText(f->sep1);
    m_seps[1]->setText(f->sep2);
    // Built-in formats can be viewed but not changed, so both buttons follow the clicked row.
    const bool user = !ZrDataFormat::IsBuiltIn(m_position);
    m_modify->setEnabled(user);
    m_delete->setEnabled(user);
}

bool CDlgDataFormatManage::ReadInputs(DataFormat& format)
{
    // The check set is shared with OnDelete, so each button first empties it and then adds the
    // controls it needs.
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    AddCheckComboBox(m_type, kTextNotEmpty, true);
    for (QComboBox* combo : m_parts)
        AddCheckComboBox(combo, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    format.name = m_name->text();
    format.type = m_type->currentData().toInt();
    format.part1 = m_parts[0]->currentData().toInt();
    format.part2 = m_parts[1]->currentData().toInt();
    format.part3 = m_parts[2]->currentData().toInt();
    format.sep1 = m_seps[0]->text();
    format.sep2 = m_seps[1]->text();
    // All three parts must differ, and this includes "None" (code 0), so at most one part can be
    // left out: 1, 2, 0 passes while 1, 0, 0 is refused. By this point `format` is already filled,
    // so callers must drop it when the result is false.
    if (format.part1 == format.part2 || format.part1 == format.part3 || format.part2 == format.part3) {
        Tell(this, "The format is entered incorrectly!", "格式输入有误！");
        return false;
    }
    return true;
}

// A failed save does not undo the change in the shared list, so the callers refresh the rows
// whatever the result.
bool CDlgDataFormatManage::SaveList()
{
    if (ProcessTools::m_zrDataFormat.Save())
        return true;
    Tell(this, "The data formats could not be saved; the change holds until the program ends.",
         "数据格式无法保存；此修改只在本次运行中有效。");
    return false;
}

void CDlgDataFormatManage::OnNew()
{
    DataFormat format;
    if (!ReadInputs(format))
        return;
    // Names identify formats in Modify and Delete, so a duplicate is refused before Add is tried,
    // with a message of its own.
    if (ProcessTools::m_zrDataFormat.GetDataFormat(format.name)) {
        Tell(this, "The format name already exists!", "格式名称已存在！");
        return;
    }
    if (!ProcessTools::m_zrDataFormat.Add(std::make_unique<DataFormat>(format))) {
        Tell(this, "The format is entered incorrectly!", "格式输入有误！");
        return;
    }
    SaveList();
    // A new format goes to the end of the list, so its position is count - 1; RefreshList then
    // marks its row.
    m_position = ProcessTools::m_zrDataFormat.GetDataFormatCount() - 1;
    RefreshList();
}

void CDlgDataFormatManage::OnModify()
{
    DataFormat format;
    if (!ReadInputs(format))
        return;
    // The name is the key here, so this button cannot rename a format: typing another existing
    // name changes that other format instead.
    const int position = ProcessTools::m_zrDataFormat.GetDataFormatIndex(format.name);
    if (position < 0) {
        Tell(this, "The format name does not exist!", "格式名称不存在！");
        return;
    }
    // Disabling the button on a row click is not enough, because the name can be edited afterwards
    // to that of a built-in format.
    if (ZrDataFormat::IsBuiltIn(position)) {
        Tell(this, "A built-in format cannot be changed.", "内置格式不能修改。");
        return;
    }
    if (!ProcessTools::m_zrDataFormat.Modify(format.name, format)) {
        Tell(this, "The format is entered incorrectly!", "格式输入有误！");
        return;
    }
    SaveList();
    RefreshList();
}

void CDlgDataFormatManage::OnDelete()
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    const QString name = m_name->text();
    // Looked up before the deletion, because afterwards the name no longer leads to a position,
    // and NotifyFormatDeleted needs the old one. If user formats stand at 20 and 21 and 20 is
    // deleted, columns on 20 go to 0 and columns on 21 go to 20.
    const int position = ProcessTools::m_zrDataFormat.GetDataFormatIndex(name);
    if (position < 0) {
        Tell(this, "The format name does not exist!", "格式名称不存在！");
        return;
    }
    if (ZrDataFormat::IsBuiltIn(position)) {
        Tell(this, "A built-in format cannot be deleted.", "内置格式不能删除。");
        return;
    }
    // When the list refuses the deletion, nothing has moved, so the columns must not be remapped.
    if (!ProcessTools::m_zrDataFormat.Delete(name))
        return;
    // Columns of open databases keep their formats (and lose only this one).
    zr::NotifyFormatDeleted(position);
    SaveList();
    const int count = ProcessTools::m_zrDataFormat.GetDataFormatCount();
    if (count < m_position)
        m_position = count;
    RefreshList();
}
