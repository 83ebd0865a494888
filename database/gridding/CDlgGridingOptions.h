#pragma once
// "Gridding Options": the search and variogram settings of a GridingParam,
// edited in place. The variogram part is offered for kriging only. When the
// record carries the lags of a measured variogram they are plotted with the
// curve of the chosen model (fitted where nugget, sill or range is left
// empty). Usable without exec(): tests set the fields and call OnOK.
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/gridding/GridingParam.h"

class CZrLineChart;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QGroupBox;

class CDlgGridingOptions : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGridingOptions(GridingParam& param, QWidget* parent = nullptr);

    // Checks the fields, writes them to the record and closes with OK; false
    // (the user told) when the dialog stays open.
    bool OnOK();
    // Redraws the model curve from the fields as they stand.
    void UpdateChart();

    QComboBox* ModelCombo() const { return m_model; }
    QLineEdit* NuggetEdit() const { return m_nugget; }
    QLineEdit* SillEdit() const { return m_sill; }
    QLineEdit* RangeEdit() const { return m_range; }
    QSpinBox* SectorsSpin() const { return m_sectors; }
    QSpinBox* PerSectorSpin() const { return m_perSector; }
    QSpinBox* MaxPointsSpin() const { return m_maxPoints; }
    QSpinBox* MinPointsSpin() const { return m_minPoints; }
    QLineEdit* PowerEdit() const { return m_power; }
    QLineEdit* SmoothingEdit() const { return m_smoothing; }
    QGroupBox* VariogramGroup() const { return m_variogram; }
    CZrLineChart* Chart() const { return m_chart; }

private:
    void accept() override;

    GridingParam& m_param;
    QComboBox* m_model = nullptr;
    QLineEdit* m_nugget = nullptr;
    QLineEdit* m_sill = nullptr;
    QLineEdit* m_range = nullptr;
    QSpinBox* m_sectors = nullptr;
    QSpinBox* m_perSector = nullptr;
    QSpinBox* m_maxPoints = nullptr;
    QSpinBox* m_minPoints = nullptr;
    QLineEdit* m_power = nullptr;
    QLineEdit* m_smoothing = nullptr;
    QGroupBox* m_variogram = nullptr;
    CZrLineChart* m_chart = nullptr;
};

namespace zr::griddlg {
// Hooks the dialog in as the gridding library's options editor.
void InstallGridingOptionsEditor();
} // namespace zr::griddlg
