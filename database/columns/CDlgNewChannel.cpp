/*
 * Collects the properties of a new column and hands them over as plain results, without creating
 * the column itself. The constructor builds the form with defaults, OnOK checks the input and
 * copies it into the result members, and the caller reads those after the dialog has closed with
 * OK.
 */
#include "database/columns/CDlgNewChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "database/columns/CDlgChannelEdit.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgNewChannel::CDlgNewChannel(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Add/Insert Column", "添加/插入数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\NewColumn.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so the order of the calls sets the order of the rows.
    auto addRow = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_name = new QLineEdit(this);
    addRow(Lang("Column Name", "数据列名"), m_name);
    m_type = new QComboBox(this);
    m_type->addItems({Lang("Value", "数值"), Lang("String", "字符串")});
    m_type->setCurrentIndex(0);
    addRow(Lang("Data Type", "数据类型"), m_type);
    m_protect = new QCheckBox(this);
    m_protect->setToolTip(Lang("A protected column cannot be edited", "受保护的数据列不能编辑"));
    addRow(Lang("Protect", "保护"), m_protect);
    m_unit = new QLineEdit(this);
    addRow(Lang("Unit", "单位"), m_unit);
    m_decimals = new QLineEdit(QStringLiteral("2"), this);
    // Shares its upper limit with the edit dialog, so a new column cannot start with more decimals
    // than can be edited later.
    m_decimals->setValidator(new QIntValidator(0, CDlgChannelEdit::kMaxDecimals, m_decimals));
    addRow(Lang("Decimal Places", "小数位数"), m_decimals);
    m_format = new QComboBox(this);
    zr::FillFormatCombo(*m_format, 0);
    addRow(Lang("Data Format", "数据格式"), m_format);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));
    setMinimumWidth(340);
    adjustSize();
}

// Sends confirmation through OnOK, which closes by the qualified QDialog::accept and so does not
// re-enter this override.
void CDlgNewChannel::accept()
{
    OnOK();
}

// A failed check returns false with the dialog still open and the result members unchanged.
bool CDlgNewChannel::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    AddCheckComboBox(m_type, kInteger, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckComboBox(m_format, kInteger, true);
    if (!CheckControlSet())
        return false;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        zr::ZrMessageBox::Info(Lang("Please enter the channel name!", "请输入数据列名！"), QStringLiteral("Tip!"), this);
        return false;
    }
    // Columns belong to every line: the name is checked against the
    // database, also when it has no line yet.
    if (m_db && m_db->ExistChannelName(name)) {
        zr::ZrMessageBox::Info(Lang("%1 already exists!", "%1 已存在！").arg(name), QStringLiteral("Tip!"), this);
        return false;
    }
    // Results are copied only once all checks have passed, and the stored name is the trimmed one
    // that was tested for duplicates.
    m_resultName = name;
    m_resultType = m_type->currentIndex();
    m_resultProtect = m_protect->isChecked();
    m_resultUnit = m_unit->text();
    // toInt gives 0 for text it cannot read, and the clamp bounds the rest: 20 becomes 15.
    m_resultDecimals = std::clamp(m_decimals->text().trimmed().toInt(), 0, CDlgChannelEdit::kMaxDecimals);
    m_resultFormat = zr::SelectedFormat(*m_format, 0);
    QDialog::accept();
    return true;
}
