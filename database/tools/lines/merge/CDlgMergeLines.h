#pragma once
// CDlgMergeLines: "Merge Lines". Appends line 1 and one further line, or the
// lines picked in the line picker, point by point into one new line, which
// may replace an existing line; the merged lines are deleted unless
// retained. The merge runs as one tool run: a cancel, or a new line the
// database refuses, returns the database to its state before the run.
#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class ZoralComboBox;
class ZrDataBase;

class CDlgMergeLines : public CZoralDialogEx {
    Q_OBJECT
public:
    // The launching handler gives the database of the active window and
    // refreshes the window after OK.
    explicit CDlgMergeLines(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The document that counts as busy while the work runs (see ZrToolRun).
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the inputs (a failure is told and the dialog stays open:
    // false), merges, and closes with OK (true), also after a cancel or a
    // refused line (the database restored), so that the window is refreshed.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    ZoralComboBox* Line1Combo() const { return m_line1; }
    // Entry 0 is "List Selection"; entry k >= 1 the line of display position k-1.
    ZoralComboBox* Line2Combo() const { return m_line2; }
    ZoralComboBox* OutputCombo() const { return m_output; }
    // "Not Retain" (0), "Retain" (1).
    QComboBox* RetainCombo() const { return m_retain; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    const void* m_busyKey = nullptr;
    std::vector<int> m_order; // line index of each line entry (display order)
    ZoralComboBox* m_line1 = nullptr;
    ZoralComboBox* m_line2 = nullptr;
    ZoralComboBox* m_output = nullptr;
    QComboBox* m_retain = nullptr;
};
