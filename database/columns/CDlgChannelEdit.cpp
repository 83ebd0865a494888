/*
 * Builds the column editing form, loads it from one column of the current line and writes the
 * edited values back to the database. ReadColumn fills a Fields record and SetColumn puts it into
 * the controls; SetColumn has to run before OK, as it also stores the old name and array label by
 * which apply finds its targets. OK passes through accept and OnOK to apply, which finishes its
 * name checks before the first write, so a refused name leaves the database unchanged. With an
 * array label set, the edit covers the whole array instead of one column.
 */
#include "database/columns/CDlgChannelEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "database/formats/CDlgDataFormatManage.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// The name of an array element from the new array name: the element keeps
// its bracketed tail ("OLD[3]" -> "NEW[3]"); an element without brackets
// gets its place in the array.
QString ElementName(const QString& arrayName, const QString& elementName, int place)
{
    // The last bracket decides, so "A[1][3]" under the new name "B" becomes "B[3]".
    const int bracket = elementName.lastIndexOf(QLatin1Char('['));
    // place counts from 0 but the written number from 1: the first element "OLD" becomes "NEW[1]".
    if (bracket < 0)
        return arrayName + QStringLiteral("[%1]").arg(place + 1);
    return arrayName + elementName.mid(bracket);
}

// Text that is empty, not a number or too large for an int gives the fallback; limiting the range
// is left to the caller.
int ReadInt(const QLineEdit* edit, int fallback)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

CDlgChannelEdit::CDlgChannelEdit(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Edit Column", "编辑数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ColumnEdit.htm"));

    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call moves on to the next grid row. A field without an
    // extra widget also spans the third grid column.
    auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    m_nameLabel = new QLabel(Lang("Column Name", "数据列名"), this);
    m_name = new QLineEdit(this);
    addRow(m_nameLabel, m_name);
    m_type = new QComboBox(this);
    m_type->addItems({Lang("Value", "数值"), Lang("String", "字符串")});
    // The type is for display: the combo stays disabled and apply does not write it.
    m_type->setEnabled(false);
    addRow(new QLabel(Lang("Data Type", "数据类型"), this), m_type);
    m_unit = new QLineEdit(this);
    addRow(new QLabel(Lang("Data Unit", "数据单位"), this), m_unit);
    m_decimals = new QLineEdit(this);
    // The validator restricts typing but not setText, which is one reason why apply clamps the
    // number again.
    m_decimals->setValidator(new QIntValidator(0, kMaxDecimals, m_decimals));
    addRow(new QLabel(Lang("Decimal Places", "小数位数"), this), m_decimals);
    m_format = new QComboBox(this);
    m_addFormat = new QPushButton(Lang("Add", "添加"), this);
    m_addFormat->setToolTip(Lang("Manage the date, time and longitude/latitude formats",
                                 "管理日期、时间和经纬度格式"));
    addRow(new QLabel(Lang("Display Data Format", "显示数据格式"), this), m_format, m_addFormat);
    m_array = new QLineEdit(this);
    m_array->setReadOnly(true);
    addRow(new QLabel(Lang("Belonging Array", "所属数组"), this), m_array);
    m_basePoint = new QLineEdit(this);
    m_basePoint->setValidator(new QIntValidator(0, 2147483647, m_basePoint));
    addRow(new QLabel(Lang("Base Point", "基点"), this), m_basePoint);
    m_increment = new QLineEdit(this);
    m_increment->setValidator(new QIntValidator(0, 2147483647, m_increment));
    addRow(new QLabel(Lang("Increment", "增量"), this), m_increment);
    m_currentOnly = new QCheckBox(Lang("The base point and increment are only applied to the current line",
                                       "基点和增量只应用于当前测线"),
                                  this);
    grid->addWidget(m_currentOnly, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));
    connect(m_addFormat, &QPushButton::clicked, this, &CDlgChannelEdit::OnAddFormat);

    zr::FillFormatCombo(*m_format, 0);
    setMinimumWidth(460);
    adjustSize();
}

// Works from the current line and leaves fields untouched when it returns false, since all checks
// come before the first assignment.
bool CDlgChannelEdit::ReadColumn(ZrDataBase& db, int column, Fields& fields)
{
    ZrLine* line = db.GetCurLine();
    if (!line || column < 0 || column >= line->GetChannelCount())
        return false;
    ZrChannel* ch = line->GetChannel(column);
    if (!ch)
        return false;
    fields.arrayLabel = ch->GetChannelArrayLabel();
    fields.name = ch->GetChannelName();
    // For an array element the dialog edits the array's name, so "GAM[2]" is shown as "GAM". A
    // column without an array label keeps its brackets, because there they are part of its own
    // name.
    if (!fields.arrayLabel.trimmed().isEmpty()) {
        const int bracket = fields.name.lastIndexOf(QLatin1Char('['));
        if (bracket >= 0)
            fields.name = fields.name.left(bracket);
    }
    fields.dataType = ch->GetChannelDataStyle() == 0 ? 0 : 1;
    fields.unit = ch->GetChannelUnit();
    fields.decimals = ch->GetChannelDecimals();
    fields.format = ch->GetChannelFormat();
    // The start is stored from 0 and shown from 1, so a stored 0 appears as 1 and apply subtracts
    // 1 again. The largest int is passed on as it is, because adding 1 would overflow.
    const int fid = ch->GetChannelFidStart();
    fields.basePoint = fid < 2147483647 ? fid + 1 : fid;
    fields.increment = ch->GetChannelIncrement();
    return true;
}

// Besides filling the controls, this stores the state apply depends on: the old name finds a
// single column and tells whether a rename is wanted, and the array label switches to array mode.
void CDlgChannelEdit::SetColumn(const Fields& fields)
{
    m_oldName = fields.name;
    m_arrayLabel = fields.arrayLabel;
    m_oldFormat = fields.format;
    m_name->setText(fields.name);
    m_nameLabel->setText(fields.arrayLabel.trimmed().isEmpty() ? Lang("Column Name", "数据列名")
                                                               : Lang("Array Name", "数组名"));
    m_type->setCurrentIndex(fields.dataType == 1 ? 1 : 0);
    m_unit->setText(fields.unit);
    m_decimals->setText(QString::number(fields.decimals));
    zr::FillFormatCombo(*m_format, fields.format);
    // For a text column the format can be seen but not changed; apply still writes back whatever
    // the combo holds.
    m_format->setEnabled(fields.dataType != 1);
    m_array->setText(fields.arrayLabel);
    m_basePoint->setText(QString::number(fields.basePoint));
    m_increment->setText(QString::number(fields.increment));
    m_currentOnly->setChecked(false);
}

void CDlgChannelEdit::RefillFormats()
{
    zr::FillFormatCombo(*m_format, zr::SelectedFormat(*m_format, -1));
}

void CDlgChannelEdit::OnAddFormat()
{
    CDlgDataFormatManage manager(nullptr);
    // The list is rebuilt only when the manager closes with OK; after a cancel the combo is left
    // alone.
    if (zr::ZrModalDialog::Run(manager) == QDialog::Accepted)
        RefillFormats();
}

// Overrides the dialog's own accept so that confirming runs the checks first. OnOK then calls
// QDialog::accept by its qualified name; a plain accept() would come back here without end.
void CDlgChannelEdit::accept()
{
    OnOK();
}

bool CDlgChannelEdit::OnOK()
{
    // OnOK may run several times while the dialog stays open, so the set of checks is rebuilt from
    // empty on each attempt.
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckEditBox(m_basePoint, kInteger, true);
    AddCheckEditBox(m_increment, kInteger, true);
    if (!CheckControlSet())
        return false;
    if (!apply())
        return false;
    QDialog::accept();
    return true;
}

// Validates and writes in two phases: every return of false lies before the first database change.
// Name, unit, decimals and format go through the database object, while the fiducials may be
// limited to the current line.
bool CDlgChannelEdit::apply()
{
    // Trimming comes first so that a name made of blanks counts as empty, and so that later
    // comparisons and writes use the same text.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        zr::ZrMessageBox::Info(Lang("Please enter the channel name!", "请输入数据列名！"), QStringLiteral("Tip!"), this);
        return false;
    }
    if (!m_db)
        return false;
    ZrLine* line = m_db->GetCurLine();
    if (!line)
        return false;
    const int decimals = std::clamp(ReadInt(m_decimals, 2), 0, kMaxDecimals);
    // Base point and increment are at least 1. An entered 0 becomes 1, which keeps the stored
    // start, basePoint - 1, from going negative.
    const int basePoint = std::max(1, ReadInt(m_basePoint, 1));
    const int increment = std::max(1, ReadInt(m_increment, 1));
    const QString unit = m_unit->text();
    const int format = zr::SelectedFormat(*m_format, m_oldFormat);
    const bool currentOnly = m_currentOnly->isChecked();
    const bool isArray = !m_arrayLabel.trimmed().isEmpty();
    const int count = line->GetChannelCount();

    // Writes start and increment for one column, either on the current line's channel alone or
    // through the database.
    auto fiducials = [&](int index) {
        if (currentOnly) {
            if (ZrChannel* ch = line->GetChannel(index)) {
                ch->SetChannelFidStart(basePoint - 1);
                ch->SetChannelIncrement(increment);
            }
        } else {
            m_db->SetChannelFidStart(index, basePoint - 1);
            m_db->SetChannelIncrement(index, increment);
        }
    };

    if (isArray) {
        // Indices are collected before anything is written, because the write loop changes the
        // very labels this search compares.
        std::vector<int> members;
        for (int i = 0; i < count; ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (ch && zr::SameName(ch->GetChannelArrayLabel(), m_arrayLabel))
                members.push_back(i);
        }
        if (name != m_oldName) {
            // A new array name must not match the label of a different array, or the two could no
            // longer be told apart by label. The edited array's own label is skipped.
            for (int i = 0; i < count; ++i) {
                ZrChannel* ch = line->GetChannel(i);
                const QString label = ch ? ch->GetChannelArrayLabel() : QString();
                if (!label.trimmed().isEmpty() && !zr::SameName(label, m_arrayLabel) && zr::SameName(label, name)) {
                    zr::ZrMessageBox::Info(
                        Lang("Array name %1 already exists, please choose another array name!",
                             "数组名 %1 已存在，请换一个数组名！")
                            .arg(name),
                        QStringLiteral("Tip!"), this);
                    return false;
                }
            }
            // The new element names must not be taken by a column outside the
            // array, or the rename would stop half way.
            for (size_t k = 0; k < members.size(); ++k) {
                const QString newName = ElementName(name, line->GetChannel(members[k])->GetChannelName(),
                                                    static_cast<int>(k));
                const int other = m_db->GetChannelIndex(newName);
                // A name held by another member of the same array is no conflict here, as that
                // member is being renamed too; only a holder outside the array stops the edit.
                if (other >= 0 && std::find(members.begin(), members.end(), other) == members.end()) {
                    zr::ZrMessageBox::Info(
                        Lang("Column name %1 already exists, please choose another channel name!",
                             "数据列名 %1 已存在，请换一个数据列名！")
                            .arg(newName),
                        QStringLiteral("Tip!"), this);
                    return false;
                }
            }
        }
        // Each new name is built from the element's current name just before it is overwritten, so
        // the tail survives: with the new name "MAG", "GAM[1]" and "GAM[2]" become "MAG[1]" and
        // "MAG[2]". Decimals, unit and format become equal across the array.
        for (size_t k = 0; k < members.size(); ++k) {
            const int index = members[k];
            const QString newName = ElementName(name, line->GetChannel(index)->GetChannelName(), static_cast<int>(k));
            m_db->SetChannelDecimals(index, decimals);
            m_db->SetChannelUnit(index, unit);
            m_db->SetChannelFormat(index, format);
            m_db->SetChannelName(index, newName);
            m_db->SetChannelArrayLabel(index, name);
            fiducials(index);
        }
    } else {
        if (name != m_oldName) {
            for (int i = 0; i < count; ++i) {
                ZrChannel* ch = line->GetChannel(i);
                if (ch && zr::SameName(ch->GetChannelName(), name)) {
                    zr::ZrMessageBox::Info(
                        Lang("Column name %1 already exists, please choose another channel name!",
                             "数据列名 %1 已存在，请换一个数据列名！")
                            .arg(name),
                        QStringLiteral("Tip!"), this);
                    return false;
                }
            }
        }
        // The dialog remembers the column by name and not by index, so its position is looked up
        // again here; the first match ends the loop.
        int index = -1;
        for (int i = 0; i < count && index < 0; ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (ch && zr::SameName(ch->GetChannelName(), m_oldName))
                index = i;
        }
        if (index < 0)
            return true;
        m_db->SetChannelDecimals(index, decimals);
        m_db->SetChannelUnit(index, unit);
        m_db->SetChannelFormat(index, format);
        m_db->SetChannelName(index, name);
        fiducials(index);
    }
    return true;
}
