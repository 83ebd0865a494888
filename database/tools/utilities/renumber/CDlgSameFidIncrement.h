#pragma once
// "Resampling with the same base point and increment": trims every column of
// each line to the fiducial range of a reference column on a worker thread
// (DatabaseProcessor::SameFidIncrement), watched with the progress dialog. A
// cancel returns the database to where it was before the tool.
#include <functional>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgProgressVastel;
class QComboBox;
class ZrDataBase;

class CDlgSameFidIncrement : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSameFidIncrement(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    // Called on every poll of the progress dialog (tests press Cancel there).
    void SetProgressPoll(std::function<void(CDlgProgressVastel&)> poll) { m_poll = std::move(poll); }

    // OK: false (dialog open) without a reference column. Else runs the work
    // and closes with OK; a completed run refreshes the window and is
    // remembered, a cancelled one restores the database.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ReferenceCombo() const { return m_reference; }

protected:
    void accept() override { OnOK(); }

private:
    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    std::function<void(CDlgProgressVastel&)> m_poll;
    bool m_cancelled = false;
    QComboBox* m_reference = nullptr;
};
