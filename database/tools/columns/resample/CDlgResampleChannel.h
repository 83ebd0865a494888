#pragma once
// CDlgResampleChannel: "Data Resampling". Completes every selected line on
// the regular grid of a reference column (first valid value plus multiples
// of the increment), adding the missing grid rows, and fills the chosen
// columns at the new rows into "<name>_Resample" columns by a linear, cubic
// spline, Akima or nearest-neighbour fit against the reference. One tool
// run: a cancel returns the database to where it was before the tool (the
// output columns it added included, earlier unsaved edits kept).
#include <QString>

#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

class CDlgResampleChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over a database (the view, when given, counts as busy during the run
    // and is refreshed afterwards).
    explicit CDlgResampleChannel(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open) on a failed check, a zero increment, a
    // cancelled column picker, a protected output column or a line that
    // would grow past the row limit (told; nothing changed). Else runs the
    // work, remembers the inputs (also after a cancel) and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // The work over the selected lines (see
    // DatabaseProcessor::ResampleChannels): 1 done, 0 cancelled (the caller
    // returns to the checkpoint), -1 refused with FailureText, nothing
    // changed.
    int ResampleChannel(int reference, long long start, double increment, double maxGap, int method,
                        const std::vector<int>& sources, const std::vector<int>& outputs);
    QString FailureText() const { return m_failure; }

    QComboBox* ResampleCombo() const { return m_resample; }
    QComboBox* ReferenceCombo() const { return m_reference; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* IncrementEdit() const { return m_increment; }
    QLineEdit* MaxGapEdit() const { return m_maxGap; }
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
    zrtool::ZrStepper* m_stepper = nullptr;
    bool m_cancelled = false;
    QString m_failure;
    QComboBox* m_resample = nullptr;
    QComboBox* m_reference = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_increment = nullptr;
    QLineEdit* m_maxGap = nullptr;
    QComboBox* m_method = nullptr;
};
