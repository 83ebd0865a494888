#pragma once
// The three dialogs that put a drawing object onto a plan or section (the
// active plan by default, or any 2-D layer chosen): a picture, placed by its
// georeferencing (world file or GeoTIFF) on a plan, else by the corner
// coordinates typed; a grid file, its header checked; a vector file, read
// through the map import (OGR formats, MapGIS plain-text exports; a native
// MapGIS file is refused).
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

class CDlgGeoModelAddObject : public CZoralDialogEx {
    Q_OBJECT
public:
    enum class Kind { Picture, Grid, Vector };
    CDlgGeoModelAddObject(strata::ZrGeoModelBase& model, Kind kind, QWidget* parent = nullptr);
    ~CDlgGeoModelAddObject() override;

    QLineEdit* PathEdit() const { return m_path; }
    QComboBox* LayerCombo() const { return m_layer; }
    // Pictures: lower-left and upper-right corners (left, bottom, right, top).
    QLineEdit* CornerEdit(int index) const { return m_corners[index]; }
    void Browse();
    // Pictures: looks up the georeferencing of the named picture, fills the
    // corners from it and says whether the corners are needed.
    void UpdatePlacement();
    // The OK step: false (dialog open, user told) when the file cannot be
    // used; else adds the object to the chosen layer and accepts.
    bool TryAccept();
    // After OK: the layer the object went onto.
    strata::C2DGMLayer* Target() const { return m_target; }

private:
    bool CheckFile(const QString& path);
    bool ReadCorners(double (&v)[4]);

    strata::ZrGeoModelBase& m_model;
    Kind m_kind;
    QLineEdit* m_path = nullptr;
    QComboBox* m_layer = nullptr;
    QLineEdit* m_corners[4] = {};
    QString m_cornerNames[4];
    QLabel* m_placement = nullptr;
    strata::C2DGMLayer* m_target = nullptr;
};

} // namespace zr::geomodel
