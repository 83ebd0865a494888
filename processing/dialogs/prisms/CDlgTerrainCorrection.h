#pragma once
// CDlgTerrainCorrection: the parameters of a terrain correction, laid out by
// the row's zone: the DEM (an open grid or a file; at sea, whether it holds
// depths), the stations' X and Y, their elevation (a column, or from the
// DEM), the density, the radii, the sensor height at sea, the output column
// and the lines. OK checks the entries and closes; the caller runs with
// Params().
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/prisms/TerrainCorrectionJob.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgTerrainCorrection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgTerrainCorrection(ZrDataBase* db, const zr::proc::TerrainParams& proposed, const QStringList& grids,
                          QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::TerrainParams Params() const;

    // Null where the zone has no such row.
    QComboBox* DemCombo() const { return m_dem; }
    QLineEdit* DemFileEdit() const { return m_demFile; }
    QComboBox* ElevationCombo() const { return m_elevation; }
    QLineEdit* DensityEdit() const { return m_density; }
    QLineEdit* StartRadiusEdit() const { return m_start; }
    QLineEdit* InnerRadiusEdit() const { return m_inner; }
    QLineEdit* OuterRadiusEdit() const { return m_outer; }
    QLineEdit* HammerRadiusEdit() const { return m_hammer; }
    QLineEdit* SensorHeightEdit() const { return m_sensor; }
    QLineEdit* OutputEdit() const { return m_output; }

protected:
    void accept() override;

private:
    void build(const zr::proc::TerrainParams& p);
    void browse();
    void updateFileRow();

    ZrDataBase* m_db = nullptr;
    zr::proc::TerrainParams m_proposed;
    QStringList m_grids;

    QComboBox* m_dem = nullptr;
    QWidget* m_fileRow = nullptr;
    QLineEdit* m_demFile = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_depths = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_elevation = nullptr;
    QLineEdit* m_density = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_inner = nullptr;
    QLineEdit* m_outer = nullptr;
    QLineEdit* m_hammer = nullptr;
    QLineEdit* m_sensor = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
};
