#pragma once
// CDlgDecimate: "Data Decimate". On every selected line a new column keeps
// the source value at every point that is a multiple of the new increment
// (factor times the source's increment) and is missing elsewhere. One tool
// run: a cancel returns the database to where it was, earlier unsaved edits
// kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgDecimate : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDecimate(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open, nothing changed) on a refused input; else
    // decimates and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ColumnCombo() const { return m_column; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QComboBox* NewColumnCombo() const { return m_newColumn; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_column = nullptr;
    QLineEdit* m_factor = nullptr;
    QComboBox* m_newColumn = nullptr;
};
