#pragma once
// CDlgQualityControl: the parameters of a quality-control test or statistic,
// one dialog per family laid out by the command's tool: the columns tested
// (two for a consistency or system error), the noise method and its window,
// the date and time of the samples, the diurnal limits, the altitude band,
// the flight column, the time-gap and yaw limits, the output column of the
// tests that write one, and the lines. OK checks the entries and closes; the
// caller runs the tool with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/qc/QcJob.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

class CDlgQualityControl : public CZoralDialogEx {
    Q_OBJECT
public:
    // `writes`: the command writes the tool's column (its output row shown).
    CDlgQualityControl(ZrDataBase* db, zr::proc::QcTool tool, bool writes, const zr::proc::QcParams& proposed,
                       QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::QcParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* Input2Combo() const { return m_input2; }
    QComboBox* MethodCombo() const { return m_method; }
    QSpinBox* WindowSpin() const { return m_window; }
    QComboBox* AbscissaCombo() const { return m_abscissa; }
    QComboBox* DateCombo() const { return m_date; }
    QDateEdit* SurveyDateEdit() const { return m_surveyDate; }
    QComboBox* TimeCombo() const { return m_time; }
    QLineEdit* ChordEdit() const { return m_chord; }
    QLineEdit* ChordLimitEdit() const { return m_chordLimit; }
    QLineEdit* RangeLimitEdit() const { return m_rangeLimit; }
    QLineEdit* RateLimitEdit() const { return m_rateLimit; }
    QComboBox* AltitudeCombo() const { return m_altitude; }
    QLineEdit* LowEdit() const { return m_low; }
    QLineEdit* HighEdit() const { return m_high; }
    QComboBox* GroupCombo() const { return m_group; }
    QLineEdit* MaxStepEdit() const { return m_maxStep; }
    QLineEdit* YawLimitEdit() const { return m_yawLimit; }
    QLineEdit* OutputEdit() const { return m_output; }
    QComboBox* ScopeCombo() const { return m_scope; }
    // Whether the row of `field` belongs to this tool's layout.
    bool HasRow(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::QcParams& proposed);
    void showRow(QWidget* field, bool shown);
    void updateRows();
    void onInputChanged();

    ZrDataBase* m_db = nullptr;
    zr::proc::QcTool m_tool;
    bool m_writes = false;
    bool m_autoOutput = true;
    bool m_filling = false;

    QComboBox* m_input = nullptr;
    QComboBox* m_input2 = nullptr;
    QComboBox* m_method = nullptr;
    QSpinBox* m_window = nullptr;
    QComboBox* m_abscissa = nullptr;
    QComboBox* m_date = nullptr;
    QDateEdit* m_surveyDate = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_chord = nullptr;
    QLineEdit* m_chordLimit = nullptr;
    QLineEdit* m_rangeLimit = nullptr;
    QLineEdit* m_rateLimit = nullptr;
    QComboBox* m_altitude = nullptr;
    QLineEdit* m_low = nullptr;
    QLineEdit* m_high = nullptr;
    QComboBox* m_group = nullptr;
    QLineEdit* m_maxStep = nullptr;
    QLineEdit* m_yawLimit = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
};
