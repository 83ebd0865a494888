#pragma once
// CDlgSortSingleChannel: "Specified Column Sorting". Sorts the values of one
// column on every selected line; the other columns stay as they are, so the
// sorted values no longer belong to their points. A protected column is
// refused. The dialog ends with OK once the work has run, also after a
// cancel, which returns the database to where it was before the run.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class DatabaseProcessor;
class QComboBox;
class ZrDataBase;

class CDlgSortSingleChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSortSingleChannel(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the choices (a failure is told and the dialog stays open:
    // false), sorts, writes the remembered inputs and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // Sorts the column on the selected lines: 1 done, 0 cancelled.
    int SortColumn(int channel, bool ascending);

    QComboBox* ChannelCombo() const { return m_channel; }
    QComboBox* OrderCombo() const { return m_order; }

    // "Column %1 is protected and cannot perform this operation!".
    static QString ProtectedText(const QString& column);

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
};
