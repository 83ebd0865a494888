#pragma once
// CDlgWavenumberFilter: the parameters of a wavenumber-domain response filter,
// laid out by the filter of the command's row: the input column, the
// filter's own entries (cut-off wavelengths and roll-off, Butterworth order,
// continuation height and the regularising cut-off of downward
// continuation, derivative order, the field's inclination and declination
// and the sources' strike, the density/susceptibility ratio), the null gap
// bridged, the spacing of lines without positions, the output column (named
// after the input and the parameters until the user names it) and the
// lines. OK checks the entries and closes; the caller runs with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/wavenumber/WavenumberFilterJob.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ZrDataBase;

class CDlgWavenumberFilter : public CZoralDialogEx {
    Q_OBJECT
public:
    // The numeric entries.
    enum Field {
        kCutoff,
        kLongWavelength,
        kShortWavelength,
        kRolloff,
        kHeight,
        kDownwardCutoff,
        kDerivativeOrder,
        kInclination,
        kDeclination,
        kStrike,
        kRatio,
        kFieldIntensity,
        kSpacing,
        kFieldCount
    };

    CDlgWavenumberFilter(ZrDataBase* db, const QString& function, const zr::proc::WavenumberFilterDialogParams& proposed,
                         QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::WavenumberFilterDialogParams Params() const;
    // "From reference field": the inclination, declination and intensity of
    // the reference field at the current line; false (told) when it cannot
    // be had.
    bool FillFromReferenceField();

    QComboBox* InputCombo() const { return m_input; }
    // High/low-pass rows: 0 high-pass, 1 low-pass.
    QComboBox* PassCombo() const { return m_pass; }
    QLineEdit* Edit(Field field) const { return m_edits[field]; }
    QSpinBox* OrderSpin() const { return m_order; }
    QSpinBox* GapSpin() const { return m_gap; }
    QCheckBox* StrikeAcrossCheck() const { return m_strikeAcross; }
    QCheckBox* AutomaticCutoffCheck() const { return m_autoCutoff; }
    QLineEdit* OutputEdit() const { return m_output; }
    QComboBox* ScopeCombo() const { return m_scope; }
    QPushButton* FromReferenceButton() const { return m_fromReference; }
    // Whether the row of `field` belongs to this filter's layout.
    bool HasRow(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::WavenumberFilterDialogParams& proposed);
    void showRow(QWidget* field, bool shown);
    void onParamsChanged();
    void updateEnabled();

    ZrDataBase* m_db = nullptr;
    QString m_function;
    zr::proc::WavenumberFilterKind m_kind = zr::proc::WavenumberFilterKind::Continuation;
    bool m_autoOutput = true;
    bool m_filling = false;

    QComboBox* m_input = nullptr;
    QComboBox* m_pass = nullptr;
    QLineEdit* m_edits[kFieldCount] = {};
    QSpinBox* m_order = nullptr;
    QSpinBox* m_gap = nullptr;
    QCheckBox* m_strikeAcross = nullptr;
    QCheckBox* m_autoCutoff = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
    QPushButton* m_fromReference = nullptr;
};
