#pragma once
// CDlgRepeatXYNeaten: "Data Collation of Same Location". On the selected
// lines, points that repeat an earlier point's X and Y within a window of
// following points give their target values to it (maximum, minimum,
// average or none) and become missing. One tool run: a cancel returns the
// database to where it was, earlier unsaved edits kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgRepeatXYNeaten : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgRepeatXYNeaten(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open) on a failed check; else runs the work (a
    // protected target column is refused with a message and changes
    // nothing) and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* TargetCombo() const { return m_target; }
    QComboBox* MethodCombo() const { return m_method; }
    QLineEdit* RangeEdit() const { return m_range; }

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
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_target = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_range = nullptr;
};
