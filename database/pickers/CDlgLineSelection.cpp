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

CDlgLineSelection::CDlgLineSelection(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Line Selection", "测线选择"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ SelectLines"));
    auto makeList = [this]() {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setMinimumSize(150, 260);
        return list;
    };
    m_unselected = makeList();
    m_selected = makeList();
    auto makeButton = [this](const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setFixedWidth(40);
        return b;
    };
    QPushButton* add = makeButton(QStringLiteral(">"), Lang("Select the marked lines", "选择标记的测线"));
    QPushButton* remove = makeButton(QStringLiteral("<"), Lang("Unselect the marked lines", "取消选择标记的测线"));
    QPushButton* addAll = makeButton(QStringLiteral(">>"), Lang("Select all lines", "选择全部测线"));
    QPushButton* removeAll = makeButton(QStringLiteral("<<"), Lang("Unselect all lines", "取消选择全部测线"));
    connect(add, &QPushButton::clicked, this, &CDlgLineSelection::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDlgLineSelection::OnRemove);
    connect(addAll, &QPushButton::clicked, this, &CDlgLineSelection::OnAddAll);
    connect(removeAll, &QPushButton::clicked, this, &CDlgLineSelection::OnRemoveAll);

    auto* grid = new QGridLayout;
    auto* l1 = new QLabel(Lang("Unselected", "未选测线"), this);
    l1->setBuddy(m_unselected);
    auto* l2 = new QLabel(Lang("Selected", "已选测线"), this);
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
    adjustSize();
}

void CDlgLineSelection::showEvent(QShowEvent* event)
{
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

void CDlgLineSelection::moveItems(QListWidget* from, QListWidget* to, bool all)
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

void CDlgLineSelection::OnAdd()
{
    moveItems(m_unselected, m_selected, false);
}

void CDlgLineSelection::OnRemove()
{
    moveItems(m_selected, m_unselected, false);
}

void CDlgLineSelection::OnAddAll()
{
    moveItems(m_unselected, m_selected, true);
}

void CDlgLineSelection::OnRemoveAll()
{
    moveItems(m_selected, m_unselected, true);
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
    for (int r = 0; r < m_selected->count(); ++r)
        m_lines.push_back(m_selected->item(r)->data(Qt::UserRole).toInt());
    QDialog::accept();
    return true;
}
