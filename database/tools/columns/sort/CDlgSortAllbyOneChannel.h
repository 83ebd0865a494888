#pragma once
// CDlgSortAllbyOneChannel: "Single Column Reference Data Sorting". Puts the
// points of every selected line, all their columns together, in the order of
// one reference column. "Process Protection Column?" on "No " leaves the
// protected columns as they are. The dialog always ends with OK once the
// work has run, also after a cancel, which returns the database to where it
// was before the run (earlier unsaved edits kept).
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class DatabaseProcessor;
class QComboBox;
class ZrDataBase;

class CDlgSortAllbyOneChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSortAllbyOneChannel(ZrDataBase* db, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The database window's document, busy while the work runs.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the choices (a failure is told and the dialog stays open:
    // false), sorts, writes the remembered inputs and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // Sorts the selected lines by `channel`; false after a cancel (the
    // caller restores the database).
    bool SortLines(int channel, bool ascending, bool skipProtected);

    QComboBox* ChannelCombo() const { return m_channel; }
    QComboBox* OrderCombo() const { return m_order; }
    QComboBox* ProtectedCombo() const { return m_protected; }

protected:
    void accept() override;

private:
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    const void* m_busyKey = nullptr;
    DatabaseProcessor* m_processor = nullptr;
    bool m_cancelled = false;
    QComboBox* m_channel = nullptr;
    QComboBox* m_order = nullptr;
    QComboBox* m_protected = nullptr;
};
