/*
 * Asks for a row count and keeps it for the caller, who reads Rows() after the dialog closes with
 * OK. OnOK checks the box in two stages, first as an integer field and then against the range, and
 * stores the number only once both pass.
 */
#include "database/tools/columns/delete/CDlgGridInsertRow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/text/ZrText.h"

using zr::Lang;

CDlgGridInsertRow::CDlgGridInsertRow(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Number of Inserted Rows", "插入行数"));
    // Wide enough for the caption to read.
    setMinimumWidth(300);
    auto* grid = new QGridLayout;
    m_edit = new QLineEdit(QStringLiteral("1"), this);
    zrcoledit::AddRow(this, grid, Lang("Number of Rows:", "行数："), m_edit, 2225,
                      Lang("Rows of missing values put in at the current row (1 to 1000000)",
                           "在当前行处插入的空行数（1到1000000）"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    // The last argument, false, leaves out the Help button.
    box->addWidget(zrcoledit::MakeButtons(this, Lang("Insert the rows", "插入这些行"), false));
}

QString CDlgGridInsertRow::RangeText()
{
    return Lang("Please enter a number of rows from 1 to %1!", "请输入1到%1之间的行数！").arg(kMaxRows);
}

void CDlgGridInsertRow::accept()
{
    OnOK();
}

bool CDlgGridInsertRow::OnOK()
{
    // The check set is rebuilt at each OK, so a retry after a refusal starts from a cleared set.
    ClearCheckSet();
    AddCheckEditBox(m_edit, kInteger, true);
    if (!CheckControlSet())
        return false;
    int rows = 0;
    // The range is tested only if parsing succeeded. 1 and 1000000 pass, while 0 and 1000001 are
    // refused with the text selected for retyping; m_rows then keeps its earlier value.
    if (!zr::ParseInt(m_edit->text(), rows) || rows < 1 || rows > kMaxRows) {
        zrtool::ToolMessage(RangeText(), this);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    m_rows = rows;
    done(QDialog::Accepted);
    return true;
}
