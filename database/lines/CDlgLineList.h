#pragma once
// CDlgLineList: the modeless "Line List" window beside a database window's
// spreadsheet: one row per line in the database's sorted order, a mark on
// each line selected for processing, the current line highlighted. A click
// shows that line; "Line Tools" and the right-click menu run the line tools.
#include <QPointer>
#include <QString>

#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QAction;
class QListView;
class QMenu;
class QPushButton;
class ZrDataBase;

namespace zr::lines {
class LineListModel;
}

class CDlgLineList : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineList(CDlgGridView* owner, QWidget* parent = nullptr);
    ~CDlgLineList() override;

    // The click on the grid's corner cell: opens the lines list of `owner`
    // beside `grid` unless one is open already or there is no database.
    // Returns the open list (the new one or the one already open), or null.
    static CDlgLineList* Open(CDlgGridView* owner, QWidget* grid);

    // Mirrors the database again: its lines, names, selection marks and the
    // current line.
    void RefreshList();

    // Rebuilds the rows from the database; returns the row of the current
    // line (0 when it has none or the list is empty).
    int FillList();

    // Deletes the database's current line; the line that moves into its row
    // (the one above when it was the last row) becomes current.
    void DeleteCurrentLine();

    // Command identifiers of the line menus.
    enum Command : int {
        kEditCurrentLine = 32837,
        kEditLines = 32838,
        kRenameLines = 33233,
        kNewLine = 32839,
        kDeleteLine = 33422,
        kDeleteCurrentLine = 32883,
        kToggleSelection = 32841,
        kToolSelection = 32842,
        kSelectAll = 32843,
        kUnselectAll = 32876,
        kReverseSelection = 32845,
        kSelectTaskNumber = 32847,
        kSelectAzimuth = 32877,
        kSelectLineType = 32849,
        kSaveLineStatus = 32850,
        kLoadLineStatus = 32851,
    };
    // Runs one command of the menus; false for an unknown identifier.
    bool RunCommand(int command);

    // The line menu ("Line Tools") and the short menu of a right click, built
    // fresh; each action carries its command identifier as data.
    QMenu* CreateLineToolsMenu(QWidget* parent);
    QMenu* CreateRowMenu(QWidget* parent);

    // What the list shows (for the window's own code and for tests).
    int RowCount() const;
    int RowLine(int row) const;
    QString RowText(int row) const;
    int RowMark(int row) const;
    // The highlighted row, -1 when none.
    int HighlightedRow() const;
    // A click on a row: makes its line current and shows it.
    void ClickRow(int row);
    QListView* ListView() const { return m_list; }
    QPushButton* LineToolsButton() const { return m_toolsButton; }

    // Deletes every selected line after asking (the "All Selected Lines"
    // choice of "Delete Line").
    void DeleteSelectedLines();

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ZrDataBase* Db() const;
    void Unregister();
    void OnRowChanged(int row);
    void ShowLineToolsMenu();
    void ShowRowMenu(const QPoint& globalPos);
    void RefreshAll();

    QPointer<CDlgGridView> m_owner;
    QListView* m_list = nullptr;
    QPushButton* m_toolsButton = nullptr;
    zr::lines::LineListModel* m_model = nullptr;
    bool m_filling = false;
};
