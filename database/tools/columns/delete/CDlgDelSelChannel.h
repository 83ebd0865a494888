#pragma once
// CDlgDelSelChannel: the drop-down list of "Delete Selected Columns". It
// opens under the header of the spreadsheet's current column, lists every
// column, and deletes the highlighted ones on OK, or the one double-clicked.
// A click elsewhere (the list losing the focus) closes it without deleting.
#include <QDialog>

#include <vector>

class CDlgGridView;
class QListWidget;
class QPushButton;
class ZrDataBase;

class CDlgDelSelChannel : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDelSelChannel(CDlgGridView* view);

    // Closes a list left open on `view`, opens a new one under the header
    // of the view's current column (the column's width, wider when a name
    // needs it) and shows it. Null without a current line.
    static CDlgDelSelChannel* Open(CDlgGridView& view);

    // The column index of each list entry.
    const std::vector<int>& Columns() const { return m_columns; }
    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

    // Height for `entries` entries: up to ten rows and the 20-pixel button.
    int PopupHeight(int entries) const;
    int RowHeight() const;

    // Deletes the highlighted entries' columns (OK) or the column of entry
    // `row` (double click), refreshes the window and closes.
    void OnOK();
    void OnDoubleClick(int row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void deleteColumns(const std::vector<int>& columns);
    void layoutChildren();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    std::vector<int> m_columns;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_done = false;
};
