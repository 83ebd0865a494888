#pragma once
// CDlgCopyLine: "Copy Line". Copies every point of one line into a new line,
// or over an existing line after asking. The copy runs as one tool run: a
// cancel, or a new line the database refuses, returns the database to its
// state before the run (earlier unsaved edits kept).
#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class ZoralComboBox;
class ZrDataBase;

class CDlgCopyLine : public CZoralDialogEx {
    Q_OBJECT
public:
    // The launching handler gives the database of the active window; the
    // handler refreshes the window after OK.
    explicit CDlgCopyLine(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The document that counts as busy while the work runs (see ZrToolRun).
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the inputs (a failure is told and the dialog stays open:
    // false), copies, and closes with OK (true). After a cancel or a refused
    // line the database is restored and the dialog closes with OK all the
    // same, so that the window shows the restored state.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    ZoralComboBox* RawCombo() const { return m_raw; }
    ZoralComboBox* NewCombo() const { return m_new; }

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
    std::vector<int> m_order; // line index of each entry (display order)
    ZoralComboBox* m_raw = nullptr;
    ZoralComboBox* m_new = nullptr;
};
