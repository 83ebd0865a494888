#pragma once
// CContourLevelListCtrl: the report list in which the user edits a table of
// contour levels, one row per level. Each column has a cell kind that decides
// how its cells are drawn and edited:
//   0 read-only text;
//   1 text edited in place (a line edit over the cell); only numbers are
//     taken, anything else is dropped and the cell keeps its text;
//   2 a colour: the text is the decimal colour value 0x00BBGGRR, the cell is
//     filled with it, a double-click opens the colour picker;
//   3 a check box: the text is "1" or "0", a click toggles it, a click on the
//     column heading checks or clears the whole column.
// The right mouse button offers Insert Row, Delete Row, Clear the List and,
// on a cell right of column 0, Apply to all. All values stay cell texts; the
// hosting dialog reads and writes them.
#include <QColor>
#include <QStringList>

#include <vector>

#include "libs/dialogex/CZrListCtrl.h"

class QLineEdit;

enum ContourCellKind : int {
    kContourCellText = 0,
    kContourCellEdit = 1,
    kContourCellColor = 2,
    kContourCellCheck = 3,
};

class CContourLevelListCtrl : public CZrListCtrl {
    Q_OBJECT
public:
    // Context-menu command ids.
    enum Command { kInsertRow = 17, kDeleteRow = 18, kClearList = 19, kApplyToAll = 20 };

    explicit CContourLevelListCtrl(QWidget* parent = nullptr);
    ~CContourLevelListCtrl() override;

    // Appends the kind to the column kinds (so columns with kinds are added
    // in column order), then inserts the column. Returns its index, or -1.
    int InsertEditColumn(int column, ContourCellKind kind, const QString& heading,
                         Qt::Alignment format = Qt::AlignHCenter, int width = -1, int subItem = -1);
    // The kind of a column; -1 for a column without one.
    int ColumnKind(int column) const;

    // 0: a colour picked for one cell goes to the whole column ("Single
    // Color"); any other value: it stays in its cell ("Color Template").
    int m_colorMode = 0;

    // ---- colours of cells -------------------------------------------------
    // COLORREF (0x00BBGGRR) text <-> colour. Text that is no number gives
    // black; bits above the 24 colour bits are ignored.
    static QColor ColorFromText(const QString& text);
    static QString TextFromColor(const QColor& color);

    // ---- editing (what the mouse and keys do; public for the dialogs and
    // tests) ---------------------------------------------------------------
    // Left click on a cell: commits an open editor, then edits a kind-1
    // cell or toggles a kind-3 cell.
    void OnLeftClick(const QPoint& viewportPos);
    // Opens the colour picker for a kind-2 cell.
    void OnDoubleClick(const QPoint& viewportPos);
    // Heading click: a kind-3 column is checked wholly, or cleared when all
    // its rows are checked.
    void OnHeaderClick(int column);
    // Right click: cancels an edit, remembers the context cell and shows the
    // menu (not where no window can be shown).
    void OnRightClick(const QPoint& viewportPos);
    // The commands the context menu offers for the remembered cell.
    std::vector<int> ContextCommands() const;
    void RunCommand(int command);
    static QString CommandText(int command);

    // The in-place editor (null until first used) and the cell it edits.
    QLineEdit* Editor() const { return m_editor; }
    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    // Writes the editor's text into the edited cell when it differs (case
    // ignored) and is a number; otherwise the cell stays as it was.
    void CommitEditor();
    // Hides the editor and forgets the edited cell without writing.
    void CancelEditor();

    int ContextRow() const { return m_contextRow; }
    int ContextColumn() const { return m_contextColumn; }

    // The check box a kind-3 cell draws in `cell`, and whether the check
    // mark's pixels are drawn; shared by painting and tests.
    static QRect CheckBoxRect(const QRect& cell);
    static std::vector<QLine> CheckMarkStrokes(const QRect& box);

    static QColor CheckFrameColor() { return QColor(0x33, 0x66, 0x99); }
    static QColor CheckMarkColor() { return QColor(0x33, 0x83, 0x33); }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartEdit(int row, int column);
    void Renumber();

    std::vector<int> m_kinds;
    QLineEdit* m_editor = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_contextRow = -1;
    int m_contextColumn = -1;
};
