#pragma once
// CDlgDeleteArray: "Delete Array". Deletes every element column of one array
// column; the profile panes keep their other curves on their data.
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgDeleteArray : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDeleteArray(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgDeleteArray(ZrDataBase* db, QWidget* parent = nullptr);

    // Preselects the array of this label (ignoring case; else the first).
    void SetArrayLabel(const QString& label);

    // OK: "Please select the array name!" without a choice; otherwise
    // deletes the array's columns, refreshes the window and closes with OK.
    // False when the dialog stays open.
    bool OnOK();

    QComboBox* ArrayCombo() const { return m_array; }
    static QString NoArrayText();

protected:
    void accept() override;

private:
    void build();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    QComboBox* m_array = nullptr;
};
