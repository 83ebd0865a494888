#pragma once
// CDlgLineList: the modeless "Line List" window beside a database window's
// spreadsheet: one row per line in the database's sorted order.
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;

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

private:
    CDlgGridView* m_owner;
};
