#pragma once
// CDlgPickAnomalies: "Abnormal Value Picking". On every selected line it
// keeps, in a column named after the source with "_Anomaly" appended, each
// value above a base value that rises at least a minimum amplitude above the
// lowest value met so far along the line; the other points stay missing.
// It reports how many points it found.
//
// The result column of an earlier run is deleted first, through the shared
// column deletion (so the profile panes keep their curves on their columns),
// and the new one is added, both on the user-interface thread; only then
// does the picking run on a worker thread under the small progress dialog.
// A cancel returns the database to its state before the tool (earlier
// unsaved edits and the earlier result column included).
#include <functional>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgProgressVastel;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgPickAnomalies : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgPickAnomalies(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgPickAnomalies(ZrDataBase* db, QWidget* parent = nullptr);

    // Called on every poll of the progress dialog while the worker runs
    // (tests press its Cancel from here).
    void SetWorkerPoll(std::function<void(CDlgProgressVastel&)> poll) { m_poll = std::move(poll); }

    // OK: a failed check, a protected earlier result or a result column the
    // database refuses is told and keeps the dialog open (false); otherwise
    // the points are picked, the count told, and the dialog closes with OK
    // (also after a cancel: WasCancelled).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }
    // Points found by the last completed run (-1 before one).
    long long FoundCount() const { return m_found; }

    QComboBox* ColumnCombo() const { return m_column; }
    QLineEdit* BaseEdit() const { return m_base; }
    QLineEdit* AmplitudeEdit() const { return m_amplitude; }

    // The name of the result column of a source column.
    static QString ResultName(const QString& source);

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    std::function<void(CDlgProgressVastel&)> m_poll;
    bool m_cancelled = false;
    long long m_found = -1;
    QComboBox* m_column = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_amplitude = nullptr;
};
