/*
 * Builds and runs the dialog that rounds one column into another. The constructor fills the combos
 * and restores the last settings; OnOK then checks the places, the input column, its format and
 * the output name, in that order, before anything in the database is touched. After that a tool
 * run covers adding the output column, copying the format and the rounding by DatabaseProcessor,
 * with progress reported through a stepper. Settings are saved and the view refreshed only when
 * the run completes.
 */
#include "database/tools/columns/convert/CDlgSetDecimal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/convert/ZrDecimalRounding.h"
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// The progress starts as the global one; SetProgress can replace it until OnOK builds its stepper
// from it.
CDlgSetDecimal::CDlgSetDecimal(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgSetDecimal::build()
{
    setWindowTitle(Lang("Decimal Places Setting", "小数位数设置"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SetNumberOfDecimalPlaces.htm"));
    auto* grid = new QGridLayout;
    m_input = zrcolcopy::NewColumnCombo(this, false);
    m_output = zrcolcopy::NewColumnCombo(this, true);
    m_places = zrcolcopy::NewNumberEdit(this, QStringLiteral("0"));
    m_places->setValidator(new QIntValidator(m_places));
    m_mode = zrcolcopy::NewColumnCombo(this, false);
    zrcolcopy::AddFormRow(grid, Lang("Input Column", "输入数据列"), m_input,
                          Lang("The column rounded on the selected lines", "在选中测线上取舍的数据列"), 1387);
    zrcolcopy::AddFormRow(grid, Lang("Output Column", "输出数据列"), m_output,
                          Lang("The column that receives the rounded values", "接收取舍结果的数据列"), 1418);
    zrcolcopy::AddFormRow(grid, Lang("Decimal Places", "小数位数"), m_places,
                          Lang("Number of decimal places kept, 0 to 9", "保留的小数位数，0 到 9"), 2449);
    zrcolcopy::AddFormRow(grid, Lang("Decimal Places Setting", "取舍方式"), m_mode,
                          Lang("How the last kept place is rounded", "最后一位小数的取舍方式"), 2448);
    // The order of these items is part of the logic: OnOK passes the index on as the rounding
    // mode, so 0, 1 and 2 must stay in step with kRounding, kRoundUp and kRoundDown.
    m_mode->addItem(Lang("Rounding", "四舍五入"));
    m_mode->addItem(Lang("Round up", "向上取整"));
    m_mode->addItem(Lang("Round down", "向下取整"));
    m_mode->setCurrentIndex(0);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Round the column on the selected lines",
                                                    "在选中测线上取舍数据列")));

    if (zrtool::FillColumnCombo(m_input, m_db) > 0)
        m_input->setCurrentIndex(0);
    zrtool::FillColumnCombo(m_output, m_db);
    m_output->setCurrentIndex(-1);
    // This is real edit text, not a placeholder: unless the user or a restored setting replaces
    // it, OnOK takes it as the output name.
    m_output->setEditText(Lang("Output Column", "输出数据列"));
    // Loading comes last because stored positions and texts are put into combos that must already
    // hold their entries, and because it overrides the defaults set above.
    loadSettings();
}

void CDlgSetDecimal::loadSettings()
{
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("SetDecimal"));
    settings.RestoreIndex(m_input, QStringLiteral("InputChannel"));
    settings.RestoreText(static_cast<QWidget*>(m_places), QStringLiteral("DecimalDigit"));
    settings.RestoreIndex(m_mode, QStringLiteral("DecimalType"));
    settings.RestoreText(m_output, QStringLiteral("OutputChannel"));
}

void CDlgSetDecimal::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("SetDecimal"));
    // The input column and the mode are stored as list positions, the output as text, matching
    // RestoreIndex and RestoreText in loadSettings. Keys and kinds must be changed in both methods
    // together.
    settings.WriteIndex(QStringLiteral("InputChannel"), m_input->currentIndex());
    // Stores the number parsed from the box, as OnOK uses it, rather than the raw text.
    settings.Write(QStringLiteral("DecimalDigit"),
                   QString::asprintf("%d", static_cast<int>(zrcolcopy::LeadingInteger(m_places->text()))));
    settings.WriteIndex(QStringLiteral("DecimalType"), m_mode->currentIndex());
    settings.Write(QStringLiteral("OutputChannel"), m_output->currentText());
    settings.Save();
}

void CDlgSetDecimal::accept()
{
    // The base accept is not called, because it would close the dialog even on refused input; OnOK
    // closes it through done().
    OnOK();
}

bool CDlgSetDecimal::OnOK()
{
    // Cleared on each attempt, so WasCancelled speaks of the latest one only.
    m_cancelled = false;
    if (!m_db)
        return false;
    // Kept as long long until both limits are checked; the later cast to int then only sees 0 to
    // 9. The validator on the box sets no range of its own, so -1 or 12 can be typed and is caught
    // here.
    const long long places = zrcolcopy::LeadingInteger(m_places->text());
    if (places < 0) {
        zr::ZrMessageBox::Show(Lang("The number of decimal places cannot be negative!", "小数位数不能为负数！"),
                               QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    if (places > zrdecimal::kMaxDecimalPlaces) {
        zr::ZrMessageBox::Show(Lang("The number of decimal places cannot be greater than 9!", "小数位数不能大于 9！"),
                               QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    ZrLine* line = m_db->GetCurLine();
    const int input = zrtool::CurrentColumn(m_input);
    ZrChannel* in = line ? line->GetChannel(input) : nullptr;
    if (!in) {
        zrtool::ToolMessage(Lang("Please select the input column!", "请选择输入数据列！"), this);
        return false;
    }
    // No selection (-1) counts as mode 0, rounding half away from zero.
    const int mode = m_mode->currentIndex() < 0 ? 0 : m_mode->currentIndex();
    const int format = in->GetChannelFormat();
    const std::optional<DataFormat> record = ProcessTools::m_zrDataFormat.GetDataFormat(format);
    // A format position without a record is treated as a plain number.
    const int type = record ? record->type : ZR_FMT_NORMAL;
    // RoundDecimalValue returns dates unchanged, so a run on one would only copy the column.
    if (type == ZR_FMT_DATE) {
        zrtool::ToolMessage(
            Lang("The current selection is a date column, please reselect!", "当前选择的是日期数据列，请重新选择！"),
            this);
        return false;
    }
    const QString text = m_output->currentText();
    int output = -1;
    // Looks the typed name up in the list without regard to case and stops at the first entry that
    // yields a column. Typing "depth" with "Depth" listed therefore leads to the overwrite
    // question, not to a new column.
    for (int i = 0; i < m_output->count() && output < 0; ++i)
        if (m_output->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            output = zrtool::ColumnOfEntry(m_output, i);
    if (output >= 0) {
        if (zr::ZrMessageBox::Show(Lang("Column already exists.Whether to overwrite it?", "数据列已存在，是否覆盖？"),
                                   Lang("Tip!", "提示！"), QMessageBox::Ok | QMessageBox::Cancel,
                                   QMessageBox::Question, this) != QMessageBox::Ok)
            return false;
        if (zrtool::RefuseProtectedColumns(*m_db, {output}, this))
            return false;
    } else {
        // The name is not in the list, but the database may still know it; such a column must pass
        // the protection check too, before AddChannel is given its name.
        const int existing = m_db->GetChannelIndex(text);
        if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
            return false;
    }

    // Every refusal that needs only checks lies above this line; from here on the database
    // changes, so each exit has to end the run.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    if (output < 0) {
        output = m_db->AddChannel(text, 0, 1);
        if (output < 0) {
            run.Cancel();
            return false;
        }
    }
    // The output takes the input's format, so rounded times and angles are still read as times and
    // angles.
    m_db->SetChannelFormat(output, format);
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Set the number of decimal places...", "设置小数位数..."));
    DatabaseProcessor processor(m_db, &stepper);
    const int result = processor.SetDecimalPlaces(input, output, static_cast<int>(places), mode, type);
    // Only a processor result of 1 counts as success. EndToolSteps settles the run, and its
    // answer, not the raw result, decides what follows.
    const bool completed = zrtool::EndToolSteps(run, stepper, result == 1);
    if (completed) {
        saveSettings();
        zrtool::RefreshAfterTool(m_view, m_db);
    } else {
        m_cancelled = true;
    }
    // The dialog closes as accepted even when the run did not complete; callers tell the two apart
    // with WasCancelled.
    done(QDialog::Accepted);
    return true;
}
