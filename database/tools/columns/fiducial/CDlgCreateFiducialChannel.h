#pragma once
// CDlgCreateFiducialChannel: "New Fiducial Column". Writes the running
// fiducial numbers of every selected line into an output column, which takes
// the base column's fiducial start and increment. The work runs on a worker
// thread under the small progress dialog; a cancel returns the database to
// where it was before OK (earlier unsaved edits kept).
#include <functional>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgProgressVastel;
class QComboBox;
class QSpinBox;
class ZrDataBase;

class CDlgCreateFiducialChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgCreateFiducialChannel(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgCreateFiducialChannel(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: checks the inputs (a failure is told and the dialog stays open:
    // false), runs the work, and closes: with OK after the work ran to its
    // end (window refreshed, inputs remembered), with Cancel after the user
    // cancelled it (database restored, window refreshed).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // Called with the progress dialog on every poll of the running work.
    void SetPollHook(std::function<void(CDlgProgressVastel&)> hook) { m_pollHook = std::move(hook); }

    QComboBox* BaseCombo() const { return m_base; }
    QComboBox* OutputCombo() const { return m_output; }
    QSpinBox* DecimalsSpin() const { return m_decimals; }

    static QString NoOutputText();   // "Please specify the output channel!"
    static QString DecimalsText();   // the 0..10 message

protected:
    void accept() override;
    // The worker's work: adds the output column when it does not exist yet
    // (`output` -1, named `name`) and numbers the selected lines. Runs on the
    // worker thread.
    virtual void Work(ZrDataBase& db, int base, int output, const QString& name, int decimals);

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    QComboBox* m_base = nullptr;
    QComboBox* m_output = nullptr;
    QSpinBox* m_decimals = nullptr;
    std::function<void(CDlgProgressVastel&)> m_pollHook;
    bool m_cancelled = false;
    bool m_addFailed = false;
};
