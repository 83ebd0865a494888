#pragma once
// CDlgApplyMask: "Mask Column by Reference Column". On every line, up to
// three columns are set to the null value wherever the reference column is
// null, so that a mask made elsewhere can be applied to other columns. A
// cancel during the run returns the database to its state before the tool.
#include "database/marking/ZrMarkProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class ZrDataBase;
class QComboBox;

class CDlgApplyMask : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgApplyMask(CDlgGridView* view, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::MarkProgress progress) { m_progress = std::move(progress); }

    // OK: checks the choices (each failure told, the dialog stays open),
    // masks the columns, refreshes the view, remembers the choices and closes
    // with OK. False when a check failed or the user cancelled the run (the
    // database then restored and the dialog left open).
    bool OnApplyMask();
    bool WasCancelled() const { return m_cancelled; }

    // Reference list: position = column. Applied lists: position 0 = none,
    // k = column k - 1.
    QComboBox* ReferenceCombo() const { return m_reference; }
    QComboBox* AppliedCombo(int i) const { return m_applied[i]; }

private:
    void accept() override;
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view;
    ZrDataBase* m_db;
    zr::MarkProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_reference = nullptr;
    QComboBox* m_applied[3] = {nullptr, nullptr, nullptr};
};
