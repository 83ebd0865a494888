/*
 * Turns a QTreeWidget into a flat report list addressed by row and column numbers, with a tooltip
 * for the cell under the mouse. Mouse moves and tooltip requests go through TrackCell(), which
 * remembers the cell and its text, while content changes reach RereadToolTip() through the model's
 * signals and refresh the text for the same cell numbers. Both announce a change with
 * cellToolTipChanged(). Columns come first: a new row copies its alignments from the headings, and
 * cell access is refused for columns that do not exist yet.
 */
#include "CZrListCtrl.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
}

CZrListCtrl::CZrListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    // A QTreeWidget starts with one column; dropping it makes the first InsertColumn() create
    // column 0 rather than a second column.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Without tracking, move events arrive only while a button is held, and TrackCell() would not
    // follow a hovering mouse.
    viewport()->setMouseTracking(true);

    // Any change of the contents may change the remembered cell's text.
    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::dataChanged, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::rowsInserted, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::columnsInserted, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::columnsRemoved, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::modelReset, this, &CZrListCtrl::RereadToolTip);
    connect(m, &QAbstractItemModel::layoutChanged, this, &CZrListCtrl::RereadToolTip);
}

CZrListCtrl::~CZrListCtrl()
{
    // The model outlives this part of the object and announces its own
    // teardown; the tooltip members are gone by then.
    disconnect(model(), nullptr, this, nullptr);
}

int CZrListCtrl::InsertColumn(int column, const QString& heading, Qt::Alignment alignment, int width)
{
    const int count = columnCount();
    // A negative position is refused, while one past the end appends; the returned number is the
    // position really used.
    if (column < 0)
        return -1;
    if (column > count)
        column = count;
    QTreeWidgetItem* head = headerItem();
    // Shift the headings and cells right of the new column.
    setColumnCount(count + 1);
    // Runs from right to left so that each column is read before it is overwritten. With 3 columns
    // and an insert at 1, column 3 takes 2, then 2 takes 1, and column 1 is free. The value kept
    // by SetItemData() is not shifted and stays readable at column 0.
    for (int c = count; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* row = topLevelItem(r);
            row->setText(c, row->text(c - 1));
            row->setTextAlignment(c, Qt::Alignment(row->textAlignment(c - 1)));
        }
    }
    const Qt::Alignment align = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    head->setText(column, heading);
    head->setTextAlignment(column, align);
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = topLevelItem(r);
        // After the shift this cell still holds the text that was copied to its right.
        row->setText(column, QString());
        row->setTextAlignment(column, align);
    }
    if (width >= 0)
        setColumnWidth(column, width);
    return column;
}

int CZrListCtrl::InsertItem(int item, const QString& text)
{
    const int count = topLevelItemCount();
    // Any position outside 0..count appends, so -1 means "at the end"; callers should use the
    // returned row.
    if (item < 0 || item > count)
        item = count;
    // The row is filled before it joins the tree, so the model announces one insertion and no
    // separate cell changes. The tree owns it from then on.
    auto* row = new QTreeWidgetItem;
    const QTreeWidgetItem* head = headerItem();
    for (int c = 0; c < columnCount(); ++c)
        row->setTextAlignment(c, Qt::Alignment(head->textAlignment(c)));
    row->setText(0, text);
    insertTopLevelItem(item, row);
    return item;
}

bool CZrListCtrl::SetItemText(int item, int subItem, const QString& text)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (!row || subItem < 0 || subItem >= columnCount())
        return false;
    row->setText(subItem, text);
    return true;
}

QString CZrListCtrl::GetItemText(int item, int subItem) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    if (!row || subItem < 0 || subItem >= columnCount())
        return QString();
    return row->text(subItem);
}

bool CZrListCtrl::SetItemData(int item, qint64 data)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (!row)
        return false;
    row->setData(0, kDataRole, data);
    return true;
}

qint64 CZrListCtrl::GetItemData(int item) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    // 0 is returned both for a missing row and for one whose data was never set.
    return row ? row->data(0, kDataRole).toLongLong() : 0;
}

bool CZrListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= topLevelItemCount())
        return false;
    // Taking the item out of the tree hands its ownership to us, so it must be deleted here.
    delete takeTopLevelItem(item);
    return true;
}

void CZrListCtrl::DeleteAllItems()
{
    clear();
}

int CZrListCtrl::GetSelectionMark() const
{
    // Qt moves the current row on its own (a deleted row passes it on); only
    // a selected current row is one the user marked.
    QTreeWidgetItem* row = currentItem();
    return row && row->isSelected() ? indexOfTopLevelItem(row) : -1;
}

void CZrListCtrl::SetSelectionMark(int item)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (!row) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    // In single selection mode this also selects the row, which GetSelectionMark() requires before
    // it reports one.
    setCurrentItem(row);
}

QList<int> CZrListCtrl::GetSelectedItems() const
{
    QList<int> rows;
    for (QTreeWidgetItem* row : selectedItems())
        rows << indexOfTopLevelItem(row);
    // selectedItems() promises no row order, so the numbers are sorted to be ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CZrListCtrl::EnableToolTips(bool enable)
{
    m_toolTipsEnabled = enable;
    if (!enable)
        QToolTip::hideText();
}

void CZrListCtrl::SubItemHitTest(const QPoint& viewportPos, int& item, int& subItem) const
{
    item = -1;
    subItem = -1;
    const QModelIndex index = indexAt(viewportPos);
    // A nested row is treated as no hit, because its row number counts within its parent and would
    // name the wrong top-level row.
    if (!index.isValid() || index.parent().isValid())
        return;
    item = index.row();
    subItem = index.column();
}

void CZrListCtrl::TrackCell(const QPoint& viewportPos)
{
    int item = -1;
    int subItem = -1;
    SubItemHitTest(viewportPos, item, subItem);
    // Moves within one cell end here; otherwise every small movement would hide the tip. The empty
    // area counts as a cell too, numbered -1, -1.
    if (item == m_lastItem && subItem == m_lastSubItem)
        return;
    m_lastItem = item;
    m_lastSubItem = subItem;
    m_toolTipText = (item < 0 || subItem < 0) ? QString() : GetItemText(item, subItem);
    // The tip of the old cell goes; the new one comes after the usual delay.
    QToolTip::hideText();
    emit cellToolTipChanged(item, subItem, m_toolTipText);
}

// The remembered numbers stay put when rows move. If row 2 is remembered and gets deleted, the
// text is read from the former row 3, now at 2; if no row is left there, the text becomes empty.
void CZrListCtrl::RereadToolTip()
{
    const QString text =
        (m_lastItem < 0 || m_lastSubItem < 0) ? QString() : GetItemText(m_lastItem, m_lastSubItem);
    // Many model signals leave this cell's text alone, such as a SetItemData() call, and must not
    // disturb a visible tip.
    if (text == m_toolTipText)
        return;
    m_toolTipText = text;
    if (QToolTip::isVisible())
        QToolTip::hideText();
    emit cellToolTipChanged(m_lastItem, m_lastSubItem, m_toolTipText);
}

void CZrListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_toolTipsEnabled)
        TrackCell(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void CZrListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    int item = -1;
    int subItem = -1;
    // The cell is looked up before the base class handles the event, since that may run handlers
    // that change the list. A double click on the empty area emits -1.
    SubItemHitTest(event->position().toPoint(), item, subItem);
    QTreeWidget::mouseDoubleClickEvent(event);
    emit rowDoubleClicked(item);
}

bool CZrListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_toolTipsEnabled) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The mouse may have got here without a move (the list scrolled).
        TrackCell(help->pos());
        if (m_toolTipText.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const QModelIndex index = model()->index(m_lastItem, m_lastSubItem);
            // Passing the cell's rectangle lets Qt hide the tip once the mouse leaves that cell.
            QToolTip::showText(help->globalPos(), m_toolTipText, viewport(), visualRect(index));
        }
        // Handled even when there is no text, so the base class does not go on to its own tooltip
        // handling.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
