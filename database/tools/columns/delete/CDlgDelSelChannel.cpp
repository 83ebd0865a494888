/*
 * Builds a popup list of the current line's columns and deletes those picked. Open places the
 * popup under the grid header and shows it. OK gathers the highlighted rows and a double click
 * supplies a single row; both end in deleteColumns, which deletes, refreshes the view and closes.
 * The list rows and m_columns run in step, so a row number is the key to its column index. Losing
 * activation closes the popup unless m_done says a pick is already being handled.
 */
#include "database/tools/columns/delete/CDlgDelSelChannel.h"

#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/tools/DeleteColumns.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {
constexpr int kDelSelRowHeight = 15;
constexpr int kDelSelMaxRows = 10;
constexpr int kDelSelButtonHeight = 20;
} // namespace

CDlgDelSelChannel::CDlgDelSelChannel(CDlgGridView* view)
    : QDialog(view, Qt::Popup), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    setObjectName(QStringLiteral("CDlgDelSelChannel"));
    setStyleSheet(QStringLiteral("CDlgDelSelChannel { border: 1px solid palette(mid); }"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    m_list->setToolTip(Lang("Highlight the columns to delete; a double click deletes one column",
                            "选中要删除的数据列；双击直接删除该列"));
    m_ok = new QPushButton(Lang("OK", "确定"), this);
    m_ok->setToolTip(Lang("Delete the highlighted columns", "删除选中的数据列"));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(m_ok, &QPushButton::clicked, this, &CDlgDelSelChannel::OnOK);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDoubleClick(m_list->row(item)); });

    // Entry and index are added together, and a null channel still gets an empty entry, so row n
    // always stands for m_columns[n].
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (line) {
        for (int c = 0; c < line->GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            m_columns.push_back(c);
            m_list->addItem(ch ? ch->GetChannelName() : QString());
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    resize(120, PopupHeight(int(m_columns.size())));
}

int CDlgDelSelChannel::RowHeight() const
{
    // Fifteen pixels a row, or more when the font needs it, so that ten
    // entries always show whole.
    const int wanted = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 0;
    // The size hint of row 0 serves for all rows because the list has uniform item sizes.
    return std::max(kDelSelRowHeight, wanted);
}

// With 15-pixel rows and a frame width of 1, three entries give 3 * 15 + 2 + 20 = 67, and 25
// entries are capped at ten rows: 150 + 2 + 20 = 172. Zero or negative counts leave the button
// height alone.
int CDlgDelSelChannel::PopupHeight(int entries) const
{
    const int rows = std::min(std::max(entries, 0), kDelSelMaxRows);
    // The list's frame comes on top of its rows.
    const int frame = rows > 0 ? 2 * m_list->frameWidth() : 0;
    return rows * RowHeight() + frame + kDelSelButtonHeight;
}

CDlgDelSelChannel* CDlgDelSelChannel::Open(CDlgGridView& view)
{
    // findChildren returns its own list, so deleting the popups inside the loop does not disturb
    // the iteration.
    for (CDlgDelSelChannel* open : view.findChildren<CDlgDelSelChannel*>(Qt::FindDirectChildrenOnly))
        delete open;
    ZrDataBase* db = view.GetDataBase();
    if (!db || !db->GetCurLine())
        return nullptr;
    auto* popup = new CDlgDelSelChannel(&view);
    // The popup frees itself on close, so a caller must not keep the returned pointer past that.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QPoint topLeft = view.mapToGlobal(QPoint(0, 0));
    int width = 120;
    if (ZoralGrid* grid = view.GetGrid()) {
        QHeaderView* header = grid->horizontalHeader();
        // A grid without a current column falls back to column 0. The section position is relative
        // to the header's viewport and follows horizontal scrolling, hence the mapping through
        // that viewport.
        const int column = std::max(0, grid->CurrentColumn());
        const int x = header->sectionViewportPosition(column);
        topLeft = header->viewport()->mapToGlobal(QPoint(x, header->height() + 1));
        width = std::max(40, header->sectionSize(column));
    }
    // The width only grows from the column's own: a 70-pixel column with a longest name of 95
    // pixels gives max(70, 95 + 30) = 125. The button text is then measured the same way with 40
    // pixels added.
    const QFontMetrics fm(popup->m_list->font());
    for (int i = 0; i < popup->m_list->count(); ++i)
        width = std::max(width, fm.horizontalAdvance(popup->m_list->item(i)->text()) + 30);
    width = std::max(width, fm.horizontalAdvance(popup->m_ok->text()) + 40);
    popup->move(topLeft);
    popup->resize(width, popup->PopupHeight(int(popup->m_columns.size())));
    popup->layoutChildren();
    popup->show();
    popup->m_list->setFocus();
    return popup;
}

void CDlgDelSelChannel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutChildren();
}

void CDlgDelSelChannel::layoutChildren()
{
    // The button keeps its full height at the bottom and the list takes the rest, never less than
    // zero.
    const int listHeight = std::max(0, height() - kDelSelButtonHeight);
    m_list->setGeometry(0, 0, width(), listHeight);
    m_ok->setGeometry(0, listHeight, width(), kDelSelButtonHeight);
}

void CDlgDelSelChannel::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Focus gone elsewhere: close without deleting.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !m_done)
        close();
}

void CDlgDelSelChannel::deleteColumns(const std::vector<int>& columns)
{
    // Set before anything else, because a message box or other window opened below takes the
    // activation, and changeEvent would otherwise close the popup in the middle of the work.
    m_done = true;
    if (m_db && !columns.empty()) {
        // A read-only database gets the message and keeps its columns; the popup closes all the
        // same, as it does for an empty selection.
        if (m_db->IsReadOnly()) {
            zr::ZrMessageBox::Warning(ZoralGrid::ReadOnlyMessage(), QStringLiteral("Tip!"), m_view);
        } else {
            zrtool::DeleteColumns(*m_db, columns, m_view);
            if (m_view)
                m_view->RefreshLineView(m_db->GetIndex(), true);
        }
    }
    close();
}

void CDlgDelSelChannel::OnOK()
{
    std::vector<int> columns;
    // Walking the rows from the top yields the column indices in ascending order, whatever order
    // they were highlighted in.
    for (int row = 0; row < m_list->count() && row < int(m_columns.size()); ++row)
        if (m_list->item(row)->isSelected())
            columns.push_back(m_columns[std::size_t(row)]);
    deleteColumns(columns);
}

void CDlgDelSelChannel::OnDoubleClick(int row)
{
    if (row < 0 || row >= int(m_columns.size()))
        return;
    deleteColumns({m_columns[std::size_t(row)]});
}
