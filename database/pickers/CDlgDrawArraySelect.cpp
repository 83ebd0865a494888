/*
 * Fills the two lists of the dual-list base with the current line's channels that carry one array
 * label, and turns the Selected list back into channel indices on OK. Each item keeps its channel
 * index in Qt::UserRole, which the base copies when an item moves, so the name is only for
 * display. m_columns holds the preset until OnOK replaces it, and Choose hands it out only after
 * an accepted run.
 */
#include "database/pickers/CDlgDrawArraySelect.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgDrawArraySelect::CDlgDrawArraySelect(ZrDataBase* db, std::vector<int> chosen, const QString& arrayLabel,
                                         QWidget* parent)
    : CDualListDialog({Lang("Unselected", "未选数据列"), Lang("Selected", "已选数据列"),
                       Lang("Select the marked columns", "选择标记的数据列"),
                       Lang("Unselect the marked columns", "取消选择标记的数据列"),
                       Lang("Select all columns", "选择全部数据列"), Lang("Unselect all columns", "取消选择全部数据列")},
                      240, parent),
      m_db(db), m_columns(std::move(chosen)), m_label(arrayLabel)
{
    setWindowTitle(Lang("Select Column for Drawing", "选择绘图数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::ElectricalFolder\\ArraySelectionTool.htm"));
    fillLists();
    adjustSize();
}

bool CDlgDrawArraySelect::Choose(ZrDataBase* db, const QString& arrayLabel, std::vector<int>& chosen,
                                 QWidget* parent)
{
    if (arrayLabel.isEmpty())
        return false;
    // The dialog works on a copy of chosen, so Cancel cannot alter the caller's vector.
    CDlgDrawArraySelect dlg(db, chosen, arrayLabel, parent);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    chosen = dlg.ColumnIndex();
    return true;
}

QString CDlgDrawArraySelect::NothingSelectedText()
{
    return QStringLiteral("Please select at least one column of data!");
}

void CDlgDrawArraySelect::fillLists()
{
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    // Plain columns have an empty label: they are no array's elements.
    if (!line || m_label.isEmpty())
        return;
    // The elements in column order; each is listed once however often the
    // preset names it.
    std::vector<int> preset = m_columns;
    // binary_search below needs ascending order; sorting a copy leaves m_columns as the caller
    // gave it.
    std::sort(preset.begin(), preset.end());
    const int count = line->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        ZrChannel* ch = line->GetChannel(i);
        if (!ch || ch->GetChannelArrayLabel().compare(m_label, Qt::CaseInsensitive) != 0)
            continue;
        auto* item = new QListWidgetItem(ch->GetChannelName());
        item->setData(Qt::UserRole, i);
        // The loop runs over channels, not over the preset: with elements 3, 5 and 7 and a preset
        // of {7, 3, 7}, Selected gets 3 and 7 and Unselected gets 5.
        const bool chosen = std::binary_search(preset.begin(), preset.end(), i);
        (chosen ? m_selected : m_unselected)->addItem(item);
    }
}

void CDlgDrawArraySelect::accept()
{
    // Closing is left to OnOK, which calls QDialog::accept by its qualified name; a plain accept()
    // there would come back here without end.
    OnOK();
}

bool CDlgDrawArraySelect::OnOK()
{
    if (m_selected->count() == 0) {
        // The same English text in every language setting.
        zr::ZrMessageBox::Show(NothingSelectedText(), QStringLiteral("Select Column"), QMessageBox::Ok,
                               QMessageBox::Critical, this);
        return false;
    }
    m_columns.clear();
    for (int r = 0; r < m_selected->count(); ++r)
        m_columns.push_back(m_selected->item(r)->data(Qt::UserRole).toInt());
    // The display order is the user's; callers draw in column order.
    std::sort(m_columns.begin(), m_columns.end());
    // unique drops only neighbouring equals, so it has to follow the sort.
    m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());
    QDialog::accept();
    return true;
}
