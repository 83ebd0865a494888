#pragma once
// CZrListCtrl: a report list (rows of cells under column headings) that shows
// the full text of the cell under the mouse as a tooltip, for cells too
// narrow to show it.
//
// Rows are "items" and columns "sub-items", both counted from 0; -1 means
// none. Every accessor checks its indices and does nothing (or returns an
// empty value) for ones out of range. Selection is by whole rows, one at a
// time unless setSelectionMode() says otherwise.
//
// Tooltips: moving the mouse onto another cell (or off the cells) remembers
// the new item/sub-item pair, takes that cell's text as the tooltip text
// (empty over empty space, where no tip is shown), hides a tip on screen and
// emits cellToolTipChanged(); the new tip appears after the usual tooltip
// delay. Moving within one cell changes nothing. When the list's contents
// change, the text of the remembered cell is read again, so a tip never shows
// a text the list no longer holds.
#include <QTreeWidget>

class CZrListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CZrListCtrl(QWidget* parent = nullptr);
    ~CZrListCtrl() override;

    // ---- Columns ------------------------------------------------------------

    // Inserts a column before `column` (at the end when past it); `width` < 0
    // keeps the default width. Returns the new column's index, or -1.
    int InsertColumn(int column, const QString& heading, Qt::Alignment alignment = Qt::AlignLeft,
                     int width = -1);
    int GetColumnCount() const { return columnCount(); }

    // ---- Rows ---------------------------------------------------------------

    // Inserts a row before `item` (at the end when past it) with `text` in
    // column 0. Returns the new row's index.
    int InsertItem(int item, const QString& text);
    int GetItemCount() const { return topLevelItemCount(); }
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    // A number kept with the row (for example the index of the record it shows).
    bool SetItemData(int item, qint64 data);
    qint64 GetItemData(int item) const; // 0 for a row that does not exist
    bool DeleteItem(int item);
    void DeleteAllItems();

    // The current row when it is selected (the "selection mark"), or -1.
    int GetSelectionMark() const;
    // Makes `item` the current, selected row; -1 clears the selection.
    void SetSelectionMark(int item);
    // Selected rows in ascending order.
    QList<int> GetSelectedItems() const;

    // ---- Cell tooltips ------------------------------------------------------

    void EnableToolTips(bool enable);
    bool ToolTipsEnabled() const { return m_toolTipsEnabled; }
    // The cell at a point of the viewport; -1 for none.
    void SubItemHitTest(const QPoint& viewportPos, int& item, int& subItem) const;
    int LastItem() const { return m_lastItem; }
    int LastSubItem() const { return m_lastSubItem; }
    QString CurrentToolTipText() const { return m_toolTipText; }

signals:
    void cellToolTipChanged(int item, int subItem, const QString& text);
    // Double-click on a row (-1 below the last row).
    void rowDoubleClicked(int item);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void TrackCell(const QPoint& viewportPos);
    void RereadToolTip();

    int m_lastItem = -1;
    int m_lastSubItem = -1;
    bool m_toolTipsEnabled = true;
    QString m_toolTipText;
};
