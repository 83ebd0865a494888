#pragma once
// CDlgForwardModel: the models (density, susceptibility: voxel files, either
// may stay empty), the observation grid (an open grid, or a typed extent and
// spacing), its height, the inducing field and the two output grids. Choosing
// a model fills an empty extent and empty outputs from it. OK checks the
// entries and closes; the caller runs with Params().
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/prisms/ForwardModelJob.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgForwardModel : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgForwardModel(const zr::proc::ForwardParams& proposed, const QStringList& grids, QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::ForwardParams Params() const;
    // Fills the empty extent and outputs from the model at `path` (as
    // choosing it does); false when it cannot be read.
    bool ProposeFrom(const QString& path, bool density);

    QLineEdit* DensityEdit() const { return m_model[0]; }
    QLineEdit* SusceptibilityEdit() const { return m_model[1]; }
    QComboBox* ObservationCombo() const { return m_observation; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* OutputEdit(int set) const { return m_output[set]; }

protected:
    void accept() override;

private:
    void build(const zr::proc::ForwardParams& p);
    void updateExtentRows();

    QStringList m_grids;
    QLineEdit* m_model[2] = {nullptr, nullptr};
    QComboBox* m_observation = nullptr;
    QLineEdit* m_xMin = nullptr;
    QLineEdit* m_xMax = nullptr;
    QLineEdit* m_yMin = nullptr;
    QLineEdit* m_yMax = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_inclination = nullptr;
    QLineEdit* m_declination = nullptr;
    QLineEdit* m_intensity = nullptr;
    QLineEdit* m_output[2] = {nullptr, nullptr};
};
