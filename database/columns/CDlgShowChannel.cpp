/*
 * Lists the hidden columns of the view's current line in a small frameless pop-up and makes the
 * chosen ones visible again. The constructor fills the list and m_hidden in step, so a list row
 * serves as index into m_hidden, which holds the column index. OK and double-click both end in
 * showColumns, which updates the database, refreshes the view and closes; losing activation closes
 * without changes.
 */
#include "database/columns/CDlgShowChannel.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {
constexpr int kRowHeight = 15;
// Caps the pop-up's height; a longer list has to scroll.
constexpr int kMaxRows = 10;
constexpr int kButtonHeight = 20;
} // namespace

CDlgShowChannel::CDlgShowChannel(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("CDlgShowChannel { border: 1px solid palette(mid); }"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    m_ok = new QPushButton(Lang("OK", "确定"), this);
    m_ok->setToolTip(Lang("Show the selected columns", "显示选中的数据列"));
    connect(m_ok, &QPushButton::clicked, this, &CDlgShowChannel::OnOK);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDoubleClick(m_list->row(item)); });

    // Without a view, database or current line the list stays empty and the pop-up still opens,
    // with just its button.
    ZrDataBase* db = m_view ? m_view->GetDataBase() : nullptr;
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (line) {
        for (int i = 0; i < line->GetChannelCount(); ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (ch && ch->GetChannelShow() == 0) {
                // Both containers must grow together and the list must stay unsorted, or rows
                // would point at the wrong columns.
                m_hidden.push_back(i);
                m_list->addItem(ch->GetChannelName());
            }
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    resize(120, PopupHeight(static_cast<int>(m_hidden.size())));
}

// Three columns give 3 * 15 + 20 = 65 pixels, 25 are capped at 170, and none leaves the button's
// 20.
int CDlgShowChannel::PopupHeight(int listed)
{
    return std::min(std::max(listed, 0), kMaxRows) * kRowHeight + kButtonHeight;
}

// width is a minimum: the pop-up widens to fit the longest column name or the button text plus
// some margin.
void CDlgShowChannel::Place(const QPoint& topLeft, int width)
{
    int wanted = width;
    const QFontMetrics fm(m_list->font());
    for (int i = 0; i < m_list->count(); ++i)
        wanted = std::max(wanted, fm.horizontalAdvance(m_list->item(i)->text()) + 30);
    wanted = std::max(wanted, fm.horizontalAdvance(m_ok->text()) + 24);
    move(topLeft);
    resize(wanted, PopupHeight(static_cast<int>(m_hidden.size())));
    layoutChildren(); // a hidden window gets its resize event only when shown
}

void CDlgShowChannel::resizeEvent(QResizeEvent* event)
{
    CZoralDialogEx::resizeEvent(event);
    layoutChildren();
}

// The button keeps its fixed height at the bottom and the list gets the rest: at a height of 65
// the list takes 45 and the button starts at y = 45.
void CDlgShowChannel::layoutChildren()
{
    const int listHeight = std::max(0, height() - kButtonHeight);
    m_list->setGeometry(0, 0, width(), listHeight);
    m_ok->setGeometry(0, listHeight, width(), kButtonHeight);
}

void CDlgShowChannel::changeEvent(QEvent* event)
{
    CZoralDialogEx::changeEvent(event);
    // Clicking elsewhere ends the pop-up without changes.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !m_done)
        close();
}

void CDlgShowChannel::showColumns(const std::vector<int>& columns)
{
    // Set before the refresh and close, either of which may shift activation; changeEvent then
    // does not close the window a second time.
    m_done = true;
    ZrDataBase* db = m_view ? m_view->GetDataBase() : nullptr;
    if (db) {
        for (int c : columns)
            db->SetChannelShow(c, true);
        m_view->RefreshLineView(db->GetIndex(), true);
    }
    close();
}

// Translates selected rows into column indices: with columns 2 and 5 hidden, row 1 means column 5.
// With nothing selected, showColumns gets an empty list and still refreshes and closes.
void CDlgShowChannel::OnOK()
{
    std::vector<int> columns;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected() && row < static_cast<int>(m_hidden.size()))
            columns.push_back(m_hidden[static_cast<size_t>(row)]);
    showColumns(columns);
}

// Shows just the clicked column, whatever else is selected; a row outside the list is ignored and
// the pop-up stays open.
void CDlgShowChannel::OnDoubleClick(int row)
{
    if (row < 0 || row >= static_cast<int>(m_hidden.size()))
        return;
    showColumns({m_hidden[static_cast<size_t>(row)]});
}
