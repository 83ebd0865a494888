#pragma once
// CDlgGravityReduction: the parameters of a gravity reduction, laid out by
// the row's tool: the reading reduced, latitude and longitude, station
// height (water depth at sea), density (a column or a constant), the date
// and time of the samples (or a typed survey date), the ellipsoid, the
// free-air order, the curvature term, instrument height and draft, the tide's
// gravimetric factor, the track's smoothing window, the outputs and the
// lines. OK checks the entries and closes; the caller runs with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/gravity/GravityReductionJob.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

class CDlgGravityReduction : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgGravityReduction(ZrDataBase* db, const zr::proc::GravityReductionParams& proposed, QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::GravityReductionParams Params() const;

    QComboBox* GravityCombo() const { return m_gravity; }
    QComboBox* LatitudeCombo() const { return m_latitude; }
    QComboBox* PositionsCombo() const { return m_positions; }
    QComboBox* ElevationCombo() const { return m_elevation; }
    QComboBox* DensityCombo() const { return m_density; }
    QComboBox* DateCombo() const { return m_date; }
    QLineEdit* DensityEdit() const { return m_densityValue; }
    QLineEdit* TypedDateEdit() const { return m_typedDate; }
    QLineEdit* OutputEdit() const { return m_output; }
    // Whether the row of `field` belongs to this tool's layout.
    bool HasRow(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::GravityReductionParams& p);
    void showRow(QWidget* field, bool shown);
    // Shows the rows of the tool (and of the positions' source).
    void updateRows();

    ZrDataBase* m_db = nullptr;
    zr::proc::GravityReductionParams m_proposed;

    QComboBox* m_gravity = nullptr;
    QComboBox* m_positions = nullptr;
    QComboBox* m_latitude = nullptr;
    QComboBox* m_longitude = nullptr;
    QComboBox* m_elevation = nullptr;
    QComboBox* m_density = nullptr;
    QLineEdit* m_densityValue = nullptr;
    QCheckBox* m_curvature = nullptr;
    QComboBox* m_ellipsoid = nullptr;
    QComboBox* m_order = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_draft = nullptr;
    QComboBox* m_date = nullptr;
    QLineEdit* m_typedDate = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_factor = nullptr;
    QSpinBox* m_window = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_output2 = nullptr;
    QComboBox* m_scope = nullptr;
};
