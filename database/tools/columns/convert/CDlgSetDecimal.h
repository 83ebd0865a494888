#pragma once
// CDlgSetDecimal: "Decimal Places Setting". Rounds a column to a number of
// decimal places ("Rounding", "Round up", "Round down") into an output
// column over the selected lines; times of day and angles round their
// seconds, date columns are refused. One tool run: a cancel returns the
// database to where it was, earlier unsaved edits kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgSetDecimal : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSetDecimal(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open, nothing changed) on a refused input; else
    // rounds and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* OutputCombo() const { return m_output; }
    QLineEdit* PlacesEdit() const { return m_places; }
    QComboBox* ModeCombo() const { return m_mode; }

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
    QComboBox* m_input = nullptr;
    QComboBox* m_output = nullptr;
    QLineEdit* m_places = nullptr;
    QComboBox* m_mode = nullptr;
};
