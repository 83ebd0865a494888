/*
 * Lets the user pick one array label of the current line and the lines to cover. The constructor
 * fills both lists, and OnOK() checks the choices, stores them and closes the dialog. The stored
 * label and scope are meant to be read after acceptance; before that they hold their defaults or
 * an unfinished choice.
 */
#include "database/tools/stats/CDlgSelectArray.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/stats/ZrReportStatistics.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

CDlgSelectArray::CDlgSelectArray(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Select Array", "选择阵列"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\StatisticalTools(Array).htm"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // The combo is passed as a reference to the member pointer, so each call also sets m_array or
    // m_lines. Both rows must exist before the lists are filled below.
    const auto addRow = [&](int row, const QString& text, QComboBox*& combo, int id, const QString& tip) {
        combo = new QComboBox(this);
        combo->setMinimumContentsLength(18);
        combo->setToolTip(tip);
        SetControlId(combo, id);
        auto* label = new QLabel(text, this);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
    };
    addRow(0, Lang("Array Name", "阵列名称"), m_array, kIdArrayName,
           Lang("The array whose element columns are gathered", "要统计其全部单元列的阵列"));
    addRow(1, Lang("Line Selection", "测线选择"), m_lines, kIdLineSelection,
           Lang("The lines the statistics run over", "参与统计的测线"));

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Gather the statistics of the array", "统计所选阵列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                            Lang("Close without statistics", "不统计并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Each label once, in column order; two spellings of a label are two
    // entries.
    if (ZrLine* line = m_db ? m_db->GetCurLine() : nullptr) {
        // Several columns can carry the same array label, so a label may turn up once per element.
        // Labels "", "EM", "EM", "em" give the two entries "EM" and "em".
        QStringList seen;
        for (int c = 0; c < line->GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            const QString label = ch ? ch->GetChannelArrayLabel() : QString();
            if (label.isEmpty() || seen.contains(label, Qt::CaseSensitive))
                continue;
            seen << label;
            m_array->addItem(label);
        }
    }
    // With no labelled column the index is -1, which OnOK() reports as a missing array.
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
    // The entries are added in scope order from the first scope on, so an entry's index is its
    // scope value. OnOK() stores the index as the scope; inserting or sorting entries would break
    // that.
    for (int scope = zr::kStatScopeCurrentLine; scope <= zr::kStatScopeAllLines; ++scope)
        m_lines->addItem(zr::StatScopeText(scope));
    m_lines->setCurrentIndex(0);
}

// Sends the dialog's normal acceptance through the checks in OnOK().
void CDlgSelectArray::accept()
{
    OnOK();
}

bool CDlgSelectArray::OnOK()
{
    if (m_array->currentIndex() < 0) {
        zrtool::ToolMessage(Lang("Please select the array name!", "请选择阵列名称！"), this);
        return false;
    }
    m_label = m_array->currentText();
    if (m_lines->currentIndex() < 0) {
        zrtool::ToolMessage(Lang("Please selectline!", "请选择测线！"), this);
        return false;
    }
    m_scope = m_lines->currentIndex();
    // Ends the dialog with done() because accept() is overridden to call this method and would
    // recurse.
    done(QDialog::Accepted);
    return true;
}
