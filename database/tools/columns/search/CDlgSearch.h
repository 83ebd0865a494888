#pragma once
// CDlgSearch: "Search for Column Data". Steps from match to match of one
// column's values forward ("Next>") or backward ("<Previous") through the
// lines from the current one, showing each match as the current, selected
// cell of the spreadsheet. The search state lives for one run of the dialog.
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgSearch : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSearch(CDlgGridView* view, QWidget* parent = nullptr);

    // "Next>" / "<Previous": true when a match was shown.
    bool FindNext();
    bool FindPrevious();
    // OK: writes the remembered inputs and closes.
    void OnOK();

    QLineEdit* ValueEdit() const { return m_value; }
    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* SchemeCombo() const { return m_scheme; }
    QComboBox* FeaturesCombo() const { return m_features; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }

    int LastFoundPoint() const { return m_lastFound; }
    bool ForwardExhausted() const { return m_forwardDone; }
    bool BackwardExhausted() const { return m_backwardDone; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();
    bool find(bool forward);

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    QLineEdit* m_value = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_scheme = nullptr;
    QComboBox* m_features = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;

    int m_lastFound = -1;
    int m_lastColumn = -1;
    bool m_forwardDone = false;
    bool m_backwardDone = false;
};
