#pragma once
// CDlgChangeFiducialChannel: "Fiducial Modification of Column Data". Gives
// one or more columns of the chosen lines a new fiducial base number and
// increment; the samples stay where they are. Works at once, without a
// progress display.
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgChangeFiducialChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgChangeFiducialChannel(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgChangeFiducialChannel(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: checks the inputs (a failure is told and the dialog stays open:
    // false), changes the columns, refreshes the window, closes with OK and
    // writes the remembered inputs.
    bool OnOK();

    QComboBox* TargetCombo() const { return m_target; }
    QLineEdit* BaseEdit() const { return m_base; }
    QLineEdit* IncrementEdit() const { return m_increment; }
    QComboBox* ScopeCombo() const { return m_scope; }

    static QString StartText();     // "It must start at 1!"
    static QString IncrementText(); // "The base increment must be greater than 1!"

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    QComboBox* m_target = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_increment = nullptr;
    QComboBox* m_scope = nullptr;
};
