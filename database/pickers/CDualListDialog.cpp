/*
 * Builds a dialog with two lists and four buttons between them, and moves items from one list to
 * the other. Derived dialogs fill m_unselected and m_selected and read their result from
 * m_selected. The four button slots all go through MoveItems, which carries over only an item's
 * text and its Qt::UserRole value, so anything else set on an item is lost by a move.
 */
#include "database/pickers/CDualListDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "database/columns/ZrColumnUi.h"

CDualListDialog::CDualListDialog(const Texts& texts, int listHeight, QWidget* parent) : CZoralDialogEx(parent)
{
    auto makeList = [this, listHeight]() {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setMinimumSize(150, listHeight);
        return list;
    };
    m_unselected = makeList();
    m_selected = makeList();
    auto makeButton = [this](const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setFixedWidth(40);
        // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter
        // could press a move button instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = makeButton(QStringLiteral(">"), texts.add);
    QPushButton* remove = makeButton(QStringLiteral("<"), texts.remove);
    QPushButton* addAll = makeButton(QStringLiteral(">>"), texts.addAll);
    QPushButton* removeAll = makeButton(QStringLiteral("<<"), texts.removeAll);
    connect(add, &QPushButton::clicked, this, &CDualListDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDualListDialog::OnRemove);
    connect(addAll, &QPushButton::clicked, this, &CDualListDialog::OnAddAll);
    connect(removeAll, &QPushButton::clicked, this, &CDualListDialog::OnRemoveAll);

    auto* grid = new QGridLayout;
    auto* l1 = new QLabel(texts.unselected, this);
    l1->setBuddy(m_unselected);
    auto* l2 = new QLabel(texts.selected, this);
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
}

void CDualListDialog::MoveItems(QListWidget* from, QListWidget* to, bool all)
{
    // The rows are noted before anything changes, so copying and removing work on the same set.
    // Copies go to the end of the target in source order, whatever order the user clicked them in.
    std::vector<int> rows;
    for (int r = 0; r < from->count(); ++r)
        if (all || from->item(r)->isSelected())
            rows.push_back(r);
    for (int r : rows) {
        auto* copy = new QListWidgetItem(from->item(r)->text());
        copy->setData(Qt::UserRole, from->item(r)->data(Qt::UserRole));
        to->addItem(copy);
    }
    // Removal runs from the last row up because taking a row shifts those below it: with rows 1
    // and 3, taking 1 first would leave the old row 3 at 2. takeItem hands ownership to the
    // caller, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

void CDualListDialog::OnAdd()
{
    MoveItems(m_unselected, m_selected, false);
}

void CDualListDialog::OnRemove()
{
    MoveItems(m_selected, m_unselected, false);
}

void CDualListDialog::OnAddAll()
{
    MoveItems(m_unselected, m_selected, true);
}

void CDualListDialog::OnRemoveAll()
{
    MoveItems(m_selected, m_unselected, true);
}
