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

namespace {

// Moves the highlighted items (or all) of `from` to the end of `to`, in
// list order, keeping their text and column index.
void MoveArrayItems(QListWidget* from, QListWidget* to, bool all)
{
    std::vector<int> rows;
    for (int r = 0; r < from->count(); ++r)
        if (all || from->item(r)->isSelected())
            rows.push_back(r);
    for (int r : rows) {
        auto* copy = new QListWidgetItem(from->item(r)->text());
        copy->setData(Qt::UserRole, from->item(r)->data(Qt::UserRole));
        to->addItem(copy);
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

} // namespace

CDlgDrawArraySelect::CDlgDrawArraySelect(ZrDataBase* db, std::vector<int> chosen, const QString& arrayLabel,
                                         QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_columns(std::move(chosen)), m_label(arrayLabel)
{
    setWindowTitle(Lang("Select Column for Drawing", "选择绘图数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::ElectricalFolder\\ArraySelectionTool.htm"));
    auto makeList = [this]() {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(150, 240);
        return list;
    };
    m_unselected = makeList();
    m_selected = makeList();
    auto makeButton = [this](const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setFixedWidth(40);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = makeButton(QStringLiteral(">"), Lang("Select the marked columns", "选择标记的数据列"));
    QPushButton* remove =
        makeButton(QStringLiteral("<"), Lang("Unselect the marked columns", "取消选择标记的数据列"));
    QPushButton* addAll = makeButton(QStringLiteral(">>"), Lang("Select all columns", "选择全部数据列"));
    QPushButton* removeAll =
        makeButton(QStringLiteral("<<"), Lang("Unselect all columns", "取消选择全部数据列"));
    connect(add, &QPushButton::clicked, this, &CDlgDrawArraySelect::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDlgDrawArraySelect::OnRemove);
    connect(addAll, &QPushButton::clicked, this, &CDlgDrawArraySelect::OnAddAll);
    connect(removeAll, &QPushButton::clicked, this, &CDlgDrawArraySelect::OnRemoveAll);

    auto* grid = new QGridLayout;
    auto* l1 = new QLabel(Lang("Unselected", "未选数据列"), this);
    l1->setBuddy(m_unselected);
    auto* l2 = new QLabel(Lang("Selected", "已选数据列"), this);
    l2->setBuddy(m_selected);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(l2, 0, 2);
    grid->addWidget(m_unselected, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add, remove, addAll, removeAll})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));
    fillLists();
    adjustSize();
}

bool CDlgDrawArraySelect::Choose(ZrDataBase* db, const QString& arrayLabel, std::vector<int>& chosen,
                                 QWidget* parent)
{
    if (arrayLabel.isEmpty())
        return false;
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
    std::sort(preset.begin(), preset.end());
    const int count = line->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        ZrChannel* ch = line->GetChannel(i);
        if (!ch || ch->GetChannelArrayLabel().compare(m_label, Qt::CaseInsensitive) != 0)
            continue;
        auto* item = new QListWidgetItem(ch->GetChannelName());
        item->setData(Qt::UserRole, i);
        const bool chosen = std::binary_search(preset.begin(), preset.end(), i);
        (chosen ? m_selected : m_unselected)->addItem(item);
    }
}

void CDlgDrawArraySelect::OnAdd()
{
    MoveArrayItems(m_unselected, m_selected, false);
}

void CDlgDrawArraySelect::OnRemove()
{
    MoveArrayItems(m_selected, m_unselected, false);
}

void CDlgDrawArraySelect::OnAddAll()
{
    MoveArrayItems(m_unselected, m_selected, true);
}

void CDlgDrawArraySelect::OnRemoveAll()
{
    MoveArrayItems(m_selected, m_unselected, true);
}

void CDlgDrawArraySelect::accept()
{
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
    m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());
    QDialog::accept();
    return true;
}
