#pragma once
// CDlgSelectArray: "Select Array". Picks an array label of the current line
// and the lines to gather statistics over, before the Statistical Tool runs
// in array mode.
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class ZrDataBase;

class CDlgSelectArray : public CZoralDialogEx {
    Q_OBJECT
public:
    enum : int { kIdArrayName = 1554, kIdLineSelection = 1478 };

    explicit CDlgSelectArray(ZrDataBase* db, QWidget* parent = nullptr);

    // "OK": false (and the dialog stays open) when no array or no scope is
    // chosen; otherwise the results are set and the dialog ends with OK.
    bool OnOK();

    // After OK: the chosen array label and scope (0 current line, 1 selected
    // lines, 2 all lines).
    QString ArrayLabel() const { return m_label; }
    int Scope() const { return m_scope; }

    QComboBox* ArrayCombo() const { return m_array; }
    QComboBox* LineCombo() const { return m_lines; }

protected:
    void accept() override;

private:
    ZrDataBase* m_db = nullptr;
    QString m_label;
    int m_scope = 0;
    QComboBox* m_array = nullptr;
    QComboBox* m_lines = nullptr;
};
