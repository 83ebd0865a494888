#pragma once
// CDlgCreateMask: "Create Mask Column". Writes a numeric mask column on
// every line: 1 where a point is to be used and the missing value where it
// is not. Without a reference column every point gets 1; with one a point
// gets 1 where the reference holds a value (a non-empty text for a text
// column). Constructed without a parent and handed the database; the
// launcher refreshes the window when it ends with OK.
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class ZrDataBase;

class CDlgCreateMask : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgCreateMask(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: failed checks, a protected or refused mask column or a database
    // without a current line keep the dialog open (false); otherwise the
    // mask is written and the dialog closes with OK.
    bool OnOK();

    QComboBox* ReferenceCombo() const { return m_reference; }
    QComboBox* MaskCombo() const { return m_mask; }

protected:
    void accept() override;

private:
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    QComboBox* m_reference = nullptr;
    QComboBox* m_mask = nullptr;
};
