/*
 * Computes the statistics of a column or array, shows them in read-only fields and saves them as
 * text. The constructor only builds empty fields; the database and the input must be set before
 * OnInitDialog(), which runs the computation and copies the result into the fields.
 * RunReportStatistic() keeps that order and enters the modal loop only when the computation was
 * not cancelled. Saving works from the stored result, not from the fields.
 */
#include "database/tools/stats/CDlgReportStatistic.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/stats/ZrStatisticsFile.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgReportStatistic::CDlgReportStatistic(QWidget* parent)
    : CZoralDialogEx(parent), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Statistical Tool", "统计工具"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\StatisticalTools.htm"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // This label is the only one kept, because its text depends on the mode: OnInitDialog()
    // replaces it with the result's label, for a column or for an array.
    addField(grid, row++, Lang("Column Name", "列名称"), kIdColumnName, &m_nameLabel);
    // The label gets an id of its own so that FieldText() can return it, which is why that method
    // handles labels as well as line edits.
    SetControlId(m_nameLabel, kIdLabel);
    addField(grid, row++, Lang("Line Number", "测线"), kIdLineNumber);
    addField(grid, row++, Lang("Data Point Number", "数据点范围"), kIdPointNumber);
    addField(grid, row++, Lang("Total Number of Data Points", "数据点总数"), kIdTotal);
    addField(grid, row++, Lang("Number of Nulls", "空值个数"), kIdNulls);
    addField(grid, row++, Lang("Maximum", "最大值"), kIdMaximum);
    addField(grid, row++, Lang("Minimum", "最小值"), kIdMinimum);
    addField(grid, row++, Lang("Mean", "平均值"), kIdMean);
    addField(grid, row++, Lang("Standard Deviation", "标准差"), kIdStdDev);
    addField(grid, row++, Lang("Arithmetic Sum", "算术和"), kIdSum);

    auto* buttons = zrtool::MakeCloseSaveButtons(this, Lang("Close the statistics", "关闭统计结果"), kIdOk,
                                                 Lang("Save the statistics as a text file", "将统计结果保存为文本文件"),
                                                 kIdSave, [this] { OnSave(); });

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
    box->setSizeConstraint(QLayout::SetMinimumSize);
}

QLineEdit* CDlgReportStatistic::addField(QGridLayout* grid, int row, const QString& label, int id, QLabel** labelOut)
{
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 28);
    SetControlId(edit, id);
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    // Only a caller that has to change the label later passes a pointer here.
    if (labelOut)
        *labelOut = text;
    return edit;
}

QString CDlgReportStatistic::FieldText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return QString();
}

bool CDlgReportStatistic::OnInitDialog()
{
    // Without a database the dialog still opens, with empty fields and a default result.
    if (!m_db)
        return true;
    // The computation fills a local result, so a cancel halfway leaves m_result as it was and no
    // partial figures can be saved.
    zr::ZrReportStatResult result;
    if (!zr::ComputeReportStatistic(m_db, m_input, m_progress, result)) {
        // Cancelled: the tool ends at once.
        setResult(QDialog::Accepted);
        return false;
    }
    m_result = result;
    const auto set = [this](int id, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
            edit->setText(text);
            edit->setCursorPosition(0);
            // The tooltip gives the whole text when a name or number is wider than the field.
            edit->setToolTip(text);
        }
    };
    m_nameLabel->setText(result.labelText);
    set(kIdColumnName, result.columnName);
    set(kIdLineNumber, result.lineText);
    set(kIdPointNumber, result.rangeText);
    set(kIdTotal, QString::number(result.total));
    set(kIdNulls, QString::number(result.nulls));
    set(kIdMaximum, result.maximumText);
    set(kIdMinimum, result.minimumText);
    set(kIdMean, result.meanText);
    set(kIdStdDev, result.stdDevText);
    set(kIdSum, result.sumText);
    return true;
}

bool CDlgReportStatistic::OnSave()
{
    const QString path = zr::AskStatisticsSavePath(Lang("Save Statistical Report", "保存统计报告"),
                                                   QStringLiteral("Statistical Report.txt"), nullptr);
    if (path.isEmpty())
        return false;
    // The report also names the database path, which no field shows, so the stored result is
    // needed here.
    return zr::WriteStatisticsFile(path, zr::ReportStatisticText(m_result), this);
}

namespace zr {

int RunReportStatistic(CDlgReportStatistic& dialog)
{
    // The modal loop is never entered after a cancel, so the code is returned directly; it matches
    // the one OnInitDialog() set on the dialog.
    if (!dialog.OnInitDialog())
        return QDialog::Accepted;
    return ZrModalDialog::Run(dialog);
}

} // namespace zr
