#pragma once
// CDlgRepeatChannelNeaten: "Mask Repeated Values". In every run of
// consecutive equal values of one column on the selected lines, all but one
// value (the first, the last or the middle one) become missing. One tool
// run: a cancel returns the database to where it was, earlier unsaved edits
// kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgRepeatChannelNeaten : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over a database (the view, when given, counts as busy during the run).
    explicit CDlgRepeatChannelNeaten(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the global one.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open) on a failed check or a protected column; else
    // runs the work and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* MethodCombo() const { return m_method; }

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
    QComboBox* m_method = nullptr;
};
