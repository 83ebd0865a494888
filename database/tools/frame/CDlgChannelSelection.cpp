/*
 * Lets the user choose columns by moving entries between two lists, which are the only working
 * state while the dialog is open. Each entry carries its channel index as item data, so moves and
 * results do not depend on names. Populate divides the current line's channels by the preset
 * result vectors, the four move slots share one helper and differ in direction and rows, and
 * accept alone writes the lists back to the vectors.
 */
#include "database/tools/frame/CDlgChannelSelection.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

// The text is for display and the index under Qt::UserRole is the identity. The item is created
// without an owner; the list it is added to takes it over.
QListWidgetItem* PickerEntry(const QString& name, int channel)
{
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, channel);
    item->setToolTip(name);
    return item;
}

int PickerChannelOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Moves the entries of `from` whose rows are in `rows` (ascending) to the end
// of `to` in list order, then deletes them from `from` last first.
void PickerMoveRows(QListWidget* from, QListWidget* to, const std::vector<int>& rows)
{
    // Copies are appended while the source is still whole, so the row numbers hold throughout.
    // Each row must exist in `from`, since its item is used without a null check.
    for (int r : rows) {
        const QListWidgetItem* item = from->item(r);
        to->addItem(PickerEntry(item->text(), PickerChannelOf(item)));
    }
    // Going backwards keeps the remaining row numbers valid: with rows 1 and 3, taking 1 first
    // would turn 3 into 2. takeItem gives up ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

// Walking the rows from the top gives the ascending order that PickerMoveRows relies on.
std::vector<int> PickerHighlightedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected())
            rows.push_back(r);
    return rows;
}

// The row numbers are fixed before anything moves; an empty list gives an empty vector, and the
// move then does nothing.
std::vector<int> PickerAllRows(const QListWidget* list)
{
    std::vector<int> rows(static_cast<size_t>(list->count()));
    for (int r = 0; r < list->count(); ++r)
        rows[static_cast<size_t>(r)] = r;
    return rows;
}

std::vector<int> PickerChannelsOf(const QListWidget* list)
{
    std::vector<int> out;
    for (int r = 0; r < list->count(); ++r)
        out.push_back(PickerChannelOf(list->item(r)));
    return out;
}

} // namespace

CDlgChannelSelection::CDlgChannelSelection(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Column Selection", "数据列选择"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SelectChannels"));
    m_unselected = new QListWidget(this);
    m_selected = new QListWidget(this);
    for (QListWidget* list : {m_unselected, m_selected}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The order of the entries is the order of the result, so the lists must not sort
        // themselves.
        list->setSortingEnabled(false);
        list->setMinimumSize(160, 220);
    }
    SetControlId(m_unselected, 1637);
    SetControlId(m_selected, 1633);

    // One row per move button, with the slot held as a member pointer so that a single loop can
    // create and connect them.
    struct Button {
        const char* text;
        const char* tipEn;
        const char* tipZh;
        int id;
        void (CDlgChannelSelection::*slot)();
    };
    const Button buttons[] = {
        {">", "Move the highlighted columns to the selected list", "把选中的列移到已选列表", 1667,
         &CDlgChannelSelection::OnAdd},
        {"<", "Move the highlighted columns back", "把选中的列移回未选列表", 1669, &CDlgChannelSelection::OnRemove},
        {">>", "Select every column", "选择全部列", 1577, &CDlgChannelSelection::OnAddAll},
        {"<<", "Unselect every column", "取消选择全部列", 1672, &CDlgChannelSelection::OnRemoveAll},
    };
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setToolTip(Lang(b.tipEn, b.tipZh));
        SetControlId(button, b.id);
        connect(button, &QPushButton::clicked, this, b.slot);
        middle->addWidget(button);
    }
    middle->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Lang("Unselected", "未选择"), this), 0, 0);
    grid->addWidget(new QLabel(Lang("Selected", "已选择"), this), 0, 2);
    grid->addWidget(m_unselected, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_selected, 1, 2);

    auto* box = zrtool::MakeToolButtons(this, Lang("Use the columns of the selected list", "使用已选列表中的列"),
                                        zrtool::kToolOkCancelHelp, Lang("Close without choosing", "不做选择并关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
    // Needs both lists to exist. The result vectors are still empty here, so every column starts
    // as unselected; a caller with presets has to call Populate again.
    Populate();
}

CDlgChannelSelection::~CDlgChannelSelection() = default;

void CDlgChannelSelection::Populate()
{
    // Clearing first lets this be called repeatedly, but it also discards moves not yet accepted.
    // Without a database or current line both lists stay empty.
    m_unselected->clear();
    m_selected->clear();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    // An index in either vector counts as chosen, so a caller may preset just one of them.
    const auto chosen = [this](int i) {
        return std::find(m_arChannels.begin(), m_arChannels.end(), i) != m_arChannels.end() ||
               std::find(m_vecChannels.begin(), m_vecChannels.end(), i) != m_vecChannels.end();
    };
    const int count = line->GetChannelCount();
    // Entries come in channel order, not preset order: presets 5, 2 appear as 2, 5. A preset index
    // with no channel gets no entry and so is missing from the result after OK.
    for (int i = 0; i < count; ++i) {
        ZrChannel* ch = line->GetChannel(i);
        if (!ch)
            continue;
        (chosen(i) ? m_selected : m_unselected)->addItem(PickerEntry(ch->GetChannelName(), i));
    }
}

std::vector<int> CDlgChannelSelection::UnselectedChannels() const
{
    return PickerChannelsOf(m_unselected);
}

std::vector<int> CDlgChannelSelection::SelectedChannels() const
{
    return PickerChannelsOf(m_selected);
}

void CDlgChannelSelection::OnAdd()
{
    PickerMoveRows(m_unselected, m_selected, PickerHighlightedRows(m_unselected));
}

void CDlgChannelSelection::OnRemove()
{
    PickerMoveRows(m_selected, m_unselected, PickerHighlightedRows(m_selected));
}

void CDlgChannelSelection::OnAddAll()
{
    PickerMoveRows(m_unselected, m_selected, PickerAllRows(m_unselected));
}

void CDlgChannelSelection::OnRemoveAll()
{
    PickerMoveRows(m_selected, m_unselected, PickerAllRows(m_selected));
}

void CDlgChannelSelection::accept()
{
    // An empty choice returns before the base class is called, so the dialog stays open and the
    // result vectors keep their earlier contents.
    if (m_selected->count() == 0) {
        zr::ZrMessageBox::Show(Lang("Please select at least one column of data!", "请至少选择一列数据！"),
                               Lang("Select Column", "选择数据列"), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    // The results are stored before the base class accepts, so they are ready by the time the
    // dialog finishes.
    m_arChannels = SelectedChannels();
    m_vecChannels = m_arChannels;
    CZoralDialogEx::accept();
}
