#pragma once
// CDlgGridInsertRow: "Number of Inserted Rows". Asks how many rows "Insert
// Point" puts in at the spreadsheet's current row; the launcher inserts them.
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;

class CDlgGridInsertRow : public CZoralDialogEx {
    Q_OBJECT
public:
    // The most rows one insertion takes.
    static constexpr int kMaxRows = 1000000;

    explicit CDlgGridInsertRow(QWidget* parent = nullptr);

    // OK: a whole number from 1 to kMaxRows closes with OK; anything else is
    // told and the dialog stays open (false).
    bool OnOK();
    int Rows() const { return m_rows; }

    QLineEdit* RowsEdit() const { return m_edit; }
    static QString RangeText();

protected:
    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
    int m_rows = 1;
};
