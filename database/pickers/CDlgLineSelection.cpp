/*
 * Lets the user build an ordered list of lines: the preset goes to Selected in its own order, the
 * remaining lines to Unselected in the database's sort order. Filling waits for the first show
 * because the caller sets Lines() after construction. Items carry the line index in Qt::UserRole,
 * and OnOK reads them back from top to bottom.
 */
#include "database/pickers/CDlgLineSelection.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgLineSelection::CDlgLineSelection(ZrDataBase* db, QWidget* parent)
    : CDualListDialog({Lang("Unselected", "未选测线"), Lang("Selected", "已选测线"),
                       Lang("Select the marked lines", "选择标记的测线"),
                       Lang("Unselect the marked lines", "取消选择标记的测线"), Lang("Select all lines", "选择全部测线"),
                       Lang("Unselect all lines", "取消选择全部测线")},
                      260, parent),
      m_db(db)
{
    setWindowTitle(Lang("Line Selection", "测线选择"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ SelectLines"));
    adjustSize();
}

void CDlgLineSelection::showEvent(QShowEvent* event)
{
    // A later show must not refill the lists, which would throw away the user's moves.
    if (!m_filled)
        InitLists();
    CZoralDialogEx::showEvent(event);
}

void CDlgLineSelection::addLine(QListWidget* list, int line)
{
    auto* item = new QListWidgetItem(m_db->GetLineFullName(line));
    item->setData(Qt::UserRole, line);
    list->addItem(item);
}

void CDlgLineSelection::InitLists()
{
    m_filled = true;
    m_unselected->clear();
    m_selected->clear();
    if (!m_db)
        return;
    m_db->ReSortLine();
    const int count = m_db->GetLineCount();
    // One flag per line, indexed by line index and not by sort position. The max keeps a negative
    // count from becoming a huge size.
    std::vector<char> preset(static_cast<size_t>(std::max(count, 0)), 0);
    // Indices that name no line are dropped; a repeated one stays repeated.
    for (int line : m_lines) {
        if (line < 0 || line >= count)
            continue;
        preset[static_cast<size_t>(line)] = 1;
        addLine(m_selected, line);
    }
    for (int i = 0; i < count; ++i) {
        const int line = m_db->GetSortLineIndex(i);
        if (line >= 0 && line < count && !preset[static_cast<size_t>(line)])
            addLine(m_unselected, line);
    }
}

void CDlgLineSelection::accept()
{
    OnOK();
}

bool CDlgLineSelection::OnOK()
{
    if (m_selected->count() == 0) {
        zr::ZrMessageBox::Info(Lang("Please select a line!", "请选择测线！"), QStringLiteral("Tip!"), this);
        return false;
    }
    m_lines.clear();
    // Not sorted: the row order is part of the result.
    for (int r = 0; r < m_selected->count(); ++r)
        m_lines.push_back(m_selected->item(r)->data(Qt::UserRole).toInt());
    QDialog::accept();
    return true;
}
