/*
 * Collects the entries for turning a survey's meter readings into gravity through a calibration
 * table, and checks them before it closes. The constructor builds the rows from the proposed
 * parameters, fills the table's column boxes through fillTableColumns() and connects the signals
 * last, so the first filling triggers none of the handlers. Choosing another table refills its two
 * column boxes; choosing another reading column renames the output until the user types a name.
 * Accepting goes through accept() into OnOK(), and Params() then gives the entries. No column is
 * written here.
 */
#include "processing/dialogs/reference/CDlgMeterCalibration.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"

using zr::Lang;
using namespace zr::proc;

namespace {

enum : int {
    kCbIdTable = 1201,
    kCbIdTableReading,
    kCbIdTableValue,
    kCbIdReading,
    kCbIdOutput,
    kCbIdScope,
};

// Refills the box with the numeric columns of `db`, or leaves it empty for a null `db`. A
// `current` that is not among them gives index -1, no choice, which OnOK() refuses.
void CbFill(QComboBox* combo, ZrDataBase* db, const QString& current)
{
    combo->clear();
    zrtool::ColumnComboOptions options;
    options.numericOnly = true;
    if (db)
        zrtool::FillColumnCombo(combo, db, options);
    combo->setCurrentIndex(combo->findText(current));
}

} // namespace

CDlgMeterCalibration::CDlgMeterCalibration(ZrDataBase* db, std::vector<ZrDataBase*> tables,
                                           const CalibrationParams& p, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tables(std::move(tables))
{
    setWindowTitle(CalibrationTitle());
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call takes the next grid row through `row++`, so the order of the calls is the order of
    // the rows on screen.
    const auto combo = [&](const QString& label, int id, const QString& tip) {
        return zrtool::AddComboRow(this, grid, row++, label, id, tip, 22);
    };
    m_table = combo(Lang("Calibration table", "标定表"), kCbIdTable,
                    Lang("The open database holding the meter's calibration table; read only",
                         "存放仪器标定表的已打开数据库；只读"));
    for (ZrDataBase* t : m_tables)
        m_table->addItem(t->GetDbName(), t->GetDbPath());
    // Adding the first item to an empty combo box selects it. This line replaces that with the
    // proposed table, matched by path, or with no choice (-1) if that table is not open.
    m_table->setCurrentIndex(m_table->findData(p.table));
    m_tableReading = combo(Lang("Table reading column", "标定表读数列"), kCbIdTableReading,
                           Lang("The counter readings of the table", "标定表的计数器读数"));
    m_tableValue = combo(Lang("Table value column (mGal)", "标定表重力值列（毫伽）"), kCbIdTableValue,
                         Lang("The milligals of each table reading", "每个读数对应的毫伽值"));
    m_reading = combo(Lang("Reading column", "读数列"), kCbIdReading,
                      Lang("The survey's meter readings; readings outside the table give null",
                           "测量的仪器读数；超出标定表范围的读数为空值"));
    CbFill(m_reading, m_db, p.reading);
    m_output = new QLineEdit(p.output, this);
    zrtool::AddFormRow(grid, row++, Lang("Output column", "输出列"), m_output, kCbIdOutput,
                       Lang("Column receiving the gravity in mGal; an existing column is overwritten",
                            "存放重力值（毫伽）的列；已有的列将被覆盖"),
                       this);
    m_scope = combo(Lang("Lines", "测线"), kCbIdScope, Lang("The lines converted", "要转换的测线"));
    zrtool::FillScopeCombo(m_scope, false, p.scope);

    auto* buttons = zrtool::MakeToolButtons(
        this, Lang("Convert the readings and write the output column", "转换读数并写入输出列"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    fillTableColumns();
    m_tableReading->setCurrentIndex(m_tableReading->findText(p.tableReading));
    m_tableValue->setCurrentIndex(m_tableValue->findText(p.tableValue));
    // The output name follows the reading column only while it is empty or still the derived one.
    // A name of the user's own, say from an earlier run, is kept.
    m_autoOutput = p.output.isEmpty() || p.output == CalibrationOutputName(p);
    connect(m_table, &QComboBox::currentIndexChanged, this, [this] { fillTableColumns(); });
    // textEdited fires for typing but not for setText(), so the renaming below does not switch
    // itself off.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    connect(m_reading, &QComboBox::currentIndexChanged, this, [this] {
        if (m_autoOutput)
            m_output->setText(CalibrationOutputName(Params()));
    });
    adjustSize();
    setMinimumWidth(qMax(width(), 440));
}

// The items were added in the order of m_tables, so the box's index is also the index into the
// vector. With no table chosen both column boxes become empty. A column chosen before stays chosen
// if the new table has one of the same name, since currentText() returns its own string before the
// box is cleared.
void CDlgMeterCalibration::fillTableColumns()
{
    const int i = m_table->currentIndex();
    ZrDataBase* t = i >= 0 && i < int(m_tables.size()) ? m_tables[std::size_t(i)] : nullptr;
    CbFill(m_tableReading, t, m_tableReading->currentText());
    CbFill(m_tableValue, t, m_tableValue->currentText());
}

// The table is identified by the path stored with its item, not by the name shown. A box without a
// choice gives an empty string, or -1 for the scope.
CalibrationParams CDlgMeterCalibration::Params() const
{
    CalibrationParams p;
    p.table = m_table->currentData().toString();
    p.tableReading = m_tableReading->currentText();
    p.tableValue = m_tableValue->currentText();
    p.reading = m_reading->currentText();
    p.output = m_output->text().trimmed();
    p.scope = m_scope->currentIndex();
    return p;
}

void CDlgMeterCalibration::accept()
{
    OnOK();
}

// Checks from the top row down and stops at the first bad entry, with the focus on it, the dialog
// still open and false returned.
bool CDlgMeterCalibration::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        field->setFocus();
        return false;
    };
    if (m_table->currentIndex() < 0)
        return refuse(Lang("Please choose the calibration table's database.", "请选择标定表数据库。"), m_table);
    if (m_tableReading->currentIndex() < 0 || m_tableValue->currentIndex() < 0)
        return refuse(Lang("Please choose the table's reading and value columns.", "请选择标定表的读数列和重力值列。"),
                      m_tableReading->currentIndex() < 0 ? m_tableReading : m_tableValue);
    if (m_reading->currentIndex() < 0)
        return refuse(Lang("Please choose the reading column.", "请选择读数列。"), m_reading);
    if (m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // done() and not accept(), because accept() is overridden to call this method and would
    // recurse without end.
    done(QDialog::Accepted);
    return true;
}
