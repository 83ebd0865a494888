#pragma once
// CDlgSortAllbyMultipleChannels: "Multi-column Reference Data Sorting". Puts
// the points of every selected line, all their columns together, in the
// order of up to four reference columns, each with its own direction; a later
// key decides only between points equal in the earlier ones. "Process
// Protection Column?" on "No" leaves the protected columns as they are. The
// dialog ends with OK once the work has run, also after a cancel, which
// returns the database to where it was before the run.
#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class DatabaseProcessor;
class QComboBox;
class ZrDataBase;

class CDlgSortAllbyMultipleChannels : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSortAllbyMultipleChannels(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: the rows whose column combo stands on a column are the keys, in row
    // order; without one "No reference data selected for sorting!" is shown
    // and the dialog stays open (false).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // Sorts the selected lines by the keys; false after a cancel.
    bool SortLines(const std::vector<int>& channels, const std::vector<bool>& ascending, bool skipProtected);

    static constexpr int kKeyRows = 4;
    // Row 0 is the main key. Entry 0 of a column combo is "(Null)".
    QComboBox* ChannelCombo(int row) const { return m_channels[row]; }
    QComboBox* OrderCombo(int row) const { return m_orders[row]; }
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
    QComboBox* m_channels[kKeyRows] = {};
    QComboBox* m_orders[kKeyRows] = {};
    QComboBox* m_protected = nullptr;
};
