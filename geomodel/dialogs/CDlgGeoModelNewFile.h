#pragma once
// The new-model dialog: the model file (a save-file chooser, ".zrGModel"
// appended when missing), the model box, and the surface grid whose extent
// can fill the box.
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/strata/GeoModelTypes.h"

#include <QString>

#include <memory>

class QLineEdit;

namespace zr::geomodel {

class CDlgGeoModelNewFile : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelNewFile(QWidget* parent = nullptr);
    ~CDlgGeoModelNewFile() override;

    QLineEdit* ModelPathEdit() const { return m_modelPath; }
    QLineEdit* GridPathEdit() const { return m_gridPath; }
    GmBoxEditor& Box() { return *m_box; }

    void BrowseModel();
    void BrowseGrid();
    // Fills the box's X and Y (and Z from the grid's values) from the grid
    // named; false with a message when it cannot be read.
    bool FillBoxFromGrid();
    // The OK step: checks everything; on success the results are set and the
    // dialog is accepted.
    bool TryAccept();

    QString ModelPath() const { return m_resultModel; }
    QString GridPath() const { return m_resultGrid; }
    strata::Box3D ResultBox() const { return m_resultBox; }

private:
    QLineEdit* m_modelPath = nullptr;
    QLineEdit* m_gridPath = nullptr;
    std::unique_ptr<GmBoxEditor> m_box;
    QString m_resultModel, m_resultGrid;
    strata::Box3D m_resultBox;
};

} // namespace zr::geomodel
