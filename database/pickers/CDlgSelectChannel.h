#pragma once
// CDlgSelectChannel: "Select Column". Picks one column of the database's
// current line; the first column that is neither the X nor the Y column is
// offered first.
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class ZrDataBase;
class QComboBox;

class CDlgSelectChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSelectChannel(ZrDataBase* db, QWidget* parent = nullptr);
    // On the database of a database window's spreadsheet view, over it.
    explicit CDlgSelectChannel(CDlgGridView* view);

    // The chosen column index after OK; -1 when nothing was chosen.
    int Channel() const { return m_channel; }
    // True when there is anything to choose from (the database has a current
    // line); callers do not open the dialog otherwise.
    bool HasColumns() const;
    bool OnOK();

    QComboBox* Combo() const { return m_combo; }

private:
    void accept() override;

    int m_channel = -1;
    QComboBox* m_combo = nullptr;
};
