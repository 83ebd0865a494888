#pragma once
// CDlgProfileFilter: the parameters of a space-domain profile filter, laid
// out by the filter of the command's row: the input column (the array for
// the array filters; X and Y for track fitting), the window in samples (in
// metres too for the moving average), order and passes of the curve
// smoothing, the spline's smoothing factor, the regional field's order, the
// output columns (named after the input and the parameters until the user
// names them) and the lines. OK checks the entries and closes; the caller
// runs the filter with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/ProcessingDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

class CDlgProfileFilter : public CZoralDialogEx {
    Q_OBJECT
public:
    // `variant` is the row's variant (with the artifact preset); `proposed`
    // fills the controls.
    CDlgProfileFilter(ZrDataBase* db, int variant, const zr::proc::ProfileFilterParams& proposed,
                      QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    // The parameters as the controls hold them.
    zr::proc::ProfileFilterParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* InputYCombo() const { return m_inputY; }
    QSpinBox* WindowSpin() const { return m_window; }
    QLineEdit* MetresEdit() const { return m_metres; }
    QComboBox* UnitCombo() const { return m_unit; }
    QSpinBox* OrderSpin() const { return m_order; }
    QSpinBox* PassesSpin() const { return m_passes; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* Output2Edit() const { return m_output2; }
    QComboBox* ScopeCombo() const { return m_scope; }
    // Whether the row of `field` belongs to this filter's layout.
    bool HasRow(const QWidget* field) const;
    // The label of the row of `field` (null for a field of no row).
    QLabel* RowLabel(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::ProfileFilterParams& proposed);
    void showRow(QWidget* field, bool shown);
    void onUnitChanged();
    // The parameters changed: outputs still named by the dialog follow.
    void onParamsChanged();

    ZrDataBase* m_db = nullptr;
    int m_variant = 0;
    int m_filter = 0;
    // The outputs still carry the names the dialog gave them.
    bool m_autoOutput = true;
    bool m_autoOutput2 = true;
    bool m_filling = false;

    QComboBox* m_input = nullptr;
    QComboBox* m_inputY = nullptr;
    QSpinBox* m_window = nullptr;
    QLineEdit* m_metres = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_windowLabel = nullptr;
    QSpinBox* m_order = nullptr;
    QSpinBox* m_passes = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_output2 = nullptr;
    QComboBox* m_scope = nullptr;
};
