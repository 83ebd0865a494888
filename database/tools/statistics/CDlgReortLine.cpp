/*
 * Lets the user pick a column and a file name, then has DatabaseProcessor write the report and
 * opens the result. Both constructors store the database before build(), because build() fills the
 * column list from it. Confirming the dialog goes through accept() to OnOK(), which checks the
 * inputs in order, asks for the path and writes. Any refusal before the write returns false and
 * leaves the dialog open.
 */
#include "database/tools/statistics/CDlgReortLine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// The view doubles as parent when none is given. A null view leaves m_db null, and OnOK() then
// returns false at once.
CDlgReortLine::CDlgReortLine(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgReortLine::CDlgReortLine(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

void CDlgReortLine::build()
{
    setWindowTitle(Lang("Line/Column Statistical Report", "测线/数据列统计报告"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\LineColumnStatisticsReport.htm"));
    auto* grid = new QGridLayout;
    m_column = new QComboBox(this);
    m_column->setMinimumContentsLength(18);
    m_column->setToolTip(Lang("The column reported per line", "按测线统计的数据列"));
    SetControlId(m_column, 1301);
    m_file = new QLineEdit(QStringLiteral("Statistical Report.txt"), this);
    m_file->setToolTip(Lang("Name of the report file", "报告文件名"));
    SetControlId(m_file, 1414);
    auto* l1 = new QLabel(Lang("Statistical Column", "统计数据列"), this);
    auto* l2 = new QLabel(Lang("Save File", "保存文件"), this);
    l1->setBuddy(m_column);
    l2->setBuddy(m_file);
    grid->addWidget(l1, 0, 0, Qt::AlignRight);
    grid->addWidget(m_column, 0, 1);
    grid->addWidget(l2, 1, 0, Qt::AlignRight);
    grid->addWidget(m_file, 1, 1);
    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the report and open it", "生成报告并打开"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Lang("Close", "关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
    zrtool::FillColumnCombo(m_column, m_db);
    // Selects the first column; -1 on an empty list is what OnOK() later refuses with a message.
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
}

// Routes confirmation through the checks instead of closing directly. OnOK() closes with the
// qualified QDialog::accept(), since a plain accept() would come back here and recurse.
void CDlgReortLine::accept()
{
    OnOK();
}

bool CDlgReortLine::OnOK()
{
    if (!m_db)
        return false;
    const QString file = m_file->text().trimmed();
    if (file.isEmpty()) {
        zrtool::ToolMessage(Lang("Please output the save file name!", "请输入保存文件名！"), this);
        return false;
    }
    const QString column = m_column->currentText();
    if (m_column->currentIndex() < 0 || column.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify a column of data!", "请指定数据列！"), this);
        return false;
    }
    const QString folder = ProcessTools::m_strProjectDir;
    // The picker starts in the project folder when one is set, otherwise with the bare file name.
    QString start = folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
    QString path = zr::ZrFilePicker::GetSaveFileName(Lang("Save As", "另存为"), start,
                                                     Lang("text (*.txt)", "文本 (*.txt)"), nullptr);
    if (path.isEmpty())
        return false;
    // Only a name without any suffix gets one: "report" becomes "report.txt", while "report.dat"
    // and "line.5" stay as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    DatabaseProcessor processor(m_db);
    if (processor.WriteColumnLineReport(path, column) == 1) {
        // The path is kept and the dialog closed before the report is opened.
        m_written = path;
        QDialog::accept();
        zrstat::OpenReport(path);
        return true;
    }
    zrtool::ToolMessage(Lang("Unable to generate file!", "无法生成文件！"), this);
    QDialog::accept();
    return true;
}
