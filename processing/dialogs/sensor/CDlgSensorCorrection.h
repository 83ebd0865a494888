#pragma once
// CDlgSensorCorrection: the parameters of a sensor or position correction,
// laid out by the command's tool: the field column (two sensors for the
// gradient), the lag with its unit and the time, date or fiducial column,
// the heading correction file, the layback, the sensors' offsets, the track
// smoothing, the sensors' separation, the output columns (named after the
// inputs until the user names them) and the lines. OK checks the entries and
// closes; the caller runs the tool with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/sensor/SensorJob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

class CDlgSensorCorrection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgSensorCorrection(ZrDataBase* db, zr::proc::SensorTool tool, const zr::proc::SensorParams& proposed,
                         QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::SensorParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* Input2Combo() const { return m_input2; }
    QLineEdit* LagEdit() const { return m_lag; }
    QComboBox* LagUnitCombo() const { return m_lagUnit; }
    QComboBox* TimeCombo() const { return m_time; }
    QComboBox* DateCombo() const { return m_date; }
    QLineEdit* FileEdit() const { return m_file; }
    QLineEdit* MergeEdit() const { return m_merge; }
    QLineEdit* LaybackEdit() const { return m_layback; }
    QLineEdit* OffsetEdit(int sensor, bool across) const { return across ? m_across[sensor] : m_along[sensor]; }
    QSpinBox* SmoothSpin() const { return m_smooth; }
    QLineEdit* SeparationEdit() const { return m_separation; }
    QLineEdit* OutputEdit(int k) const { return m_output[k]; }
    QComboBox* ScopeCombo() const { return m_scope; }
    // Whether the row of `field` belongs to this tool's layout.
    bool HasRow(const QWidget* field) const;
    QLabel* RowLabel(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::SensorParams& proposed);
    void showRow(QWidget* field, bool shown);
    void fillTimeCombo(bool fiducials, const QString& select);
    void onUnitChanged();
    void onInputChanged();
    void browse();

    ZrDataBase* m_db = nullptr;
    zr::proc::SensorTool m_tool;
    bool m_autoOutput[4] = {true, true, true, true};
    bool m_filling = false;

    QComboBox* m_input = nullptr;
    QComboBox* m_input2 = nullptr;
    QLineEdit* m_lag = nullptr;
    QComboBox* m_lagUnit = nullptr;
    QComboBox* m_time = nullptr;
    QLabel* m_timeLabel = nullptr;
    QComboBox* m_date = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_merge = nullptr;
    QLineEdit* m_layback = nullptr;
    QLineEdit* m_along[2] = {nullptr, nullptr};
    QLineEdit* m_across[2] = {nullptr, nullptr};
    QSpinBox* m_smooth = nullptr;
    QLineEdit* m_separation = nullptr;
    QLineEdit* m_output[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox* m_scope = nullptr;
};
