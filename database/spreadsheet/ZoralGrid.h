#pragma once
// ZoralGrid: the spreadsheet control of a database window. A table view over
// ZrGridModel (cells are read from the database on demand) that draws the
// fiducial row numbers, the column marks (master, sampling, X/Y/Z) and the
// protect buttons, shows the current line's name in its corner cell, turns
// in-place edits, typing over a selection, cut, copy and paste into writes to
// the database, and offers the context menus whose commands its view runs.
#include <QItemSelectionRange>
#include <QTableView>

#include <functional>

class QAbstractButton;
class QMenu;
class ZrDataBase;
class ZrGridModel;
class ZrGridHeader;

class ZoralGrid : public QTableView {
    Q_OBJECT
public:
    enum class MenuKind { Corner, ColumnHeader, HeaderRight, RowHeader, Cell };

    explicit ZoralGrid(QWidget* parent = nullptr);
    ~ZoralGrid() override;

    ZrGridModel* GridModel() const { return m_model; }
    void SetDataBase(ZrDataBase* db) { m_db = db; }
    ZrDataBase* GetDataBase() const { return m_db; }

    // Widens the row header for the current line's name and largest
    // fiducial; it never narrows.
    void AdjustRowHeaderWidth();
    // Rows of the selection (the current row when nothing is selected), in
    // ascending order, limited to the data rows. False when there is none.
    bool GetSelectedRowSpan(int& first, int& last) const;
    // Reads every shown cell again and redraws.
    void RefreshData();
    // Rows that fit the visible area.
    int VisibleRowCount() const;

    // The clipboard. Copy puts the first selected block (data rows and shown
    // channel columns only) on the clipboard, rows ended by CR LF, cells
    // separated by tabs. Paste writes the clipboard's table from the current
    // cell down and right, or, after a whole column was selected, one value
    // into the whole column; every value is checked before anything is
    // written, so bad text changes nothing. Cut copies and then clears.
    bool Copy();
    bool Cut();
    bool Paste();
    // Makes the selected cells of unprotected columns missing; with `confirm`
    // the user is asked first.
    bool ClearCells(bool confirm);

    // Typing over a selection of one column: `piece` is what was typed ("\b"
    // for Backspace). The text typed so far is written into every selected
    // row (every data row when the whole column is selected; the user is
    // asked first when that is more than a screenful). False when the key is
    // not typing over a selection (one cell: the normal in-place editor).
    bool TypeText(const QString& piece);
    // Ends the current typing (a click, focus change or navigation key).
    void EndTyping();
    QString PendingText() const { return m_pending; }

    int CurrentColumn() const { return m_currentColumn; }
    void SetCurrentColumn(int column) { m_currentColumn = column; }
    int ClickedRow() const { return m_clickedRow; }
    void SetClickedRow(int row) { m_clickedRow = row; }
    // The first selected block; an invalid range when nothing is selected.
    QItemSelectionRange FirstRange() const;
    // True when the block covers every row of the grid (a column-header click).
    bool IsWholeColumn(const QItemSelectionRange& range) const;

    // The context menu of a place, with its items enabled by the grid's rules
    // and the updater; `section` is the column or row. The caller owns it.
    QMenu* CreateMenu(MenuKind kind, int section);
    // Asked for every menu item: false disables it (the view's state rules).
    void SetCommandUpdater(std::function<bool(int)> updater) { m_updater = std::move(updater); }

    bool IsReadOnly() const;
    static QString ReadOnlyMessage();

    // Clicking the corner cell (also reached by the "Lines List" command).
    void OnSelectAllClick() { emit CornerClicked(); }
    // Clicking a header's protect button.
    void ToggleProtection(int column);

signals:
    void CommandRequested(int id);
    void CornerClicked();
    void ProtectionToggled(int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void paintCorner(QAbstractButton* corner);
    void showMenu(MenuKind kind, int section, const QPoint& globalPos);
    void showMessage(const QString& text) const;
    // Writes `text` into `rows` of column `column` (already checked).
    void fillColumn(int column, int firstRow, int lastRow, const QString& text, double value, bool numeric);
    // Shown columns in [left, right] that are channels.
    std::vector<int> shownChannelColumns(int left, int right) const;

    ZrGridModel* m_model;
    ZrGridHeader* m_header;
    QAbstractButton* m_corner = nullptr;
    ZrDataBase* m_db = nullptr;
    std::function<bool(int)> m_updater;
    int m_rowHeaderWidth = 0;
    int m_currentColumn = -1;
    int m_clickedRow = -1;

    // Typing over a selection.
    QString m_pending;
    QItemSelectionRange m_typingRange;
    bool m_typingConfirmed = false;
    bool m_asking = false;
};
