#pragma once
// "Save Model": whether a new 3-D map is made, and the three files written
// from the computed model: the lithology block (".zrGmod"), its legend
// (".lith") and the interfaces (".zrface"), beside the model by default. An
// empty path is not written.
#include "libs/dialogex/CZoralDialogEx.h"

class QCheckBox;
class QLineEdit;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CDlgGeoModelSaveModel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelSaveModel(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~CDlgGeoModelSaveModel() override;

    QCheckBox* NewMapCheck() const { return m_newMap; }
    QLineEdit* PathEdit(int index) const { return m_paths[index]; } // voxel, legend, interfaces
    // The OK step: writes the files named; false (dialog open, file named)
    // when one cannot be written.
    bool TryAccept();

    bool NewMap() const;
    QString ResultPath(int index) const { return m_results[index]; }

private:
    void Browse(int index);

    strata::ZrGeoModelBase& m_model;
    QCheckBox* m_newMap = nullptr;
    QLineEdit* m_paths[3] = {};
    QString m_results[3];
};

} // namespace zr::geomodel
