#pragma once
// Feature points of a layer's strata: adding one clicked point or a drawn
// formation boundary, editing one point, and editing a whole feature line.
// Each changes the layer only on OK and shows what it edits on the view
// while open.
#include "geomodel/dialogs/GeoModelPointCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/strata/GeoModelTypes.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

namespace zr::strata {
class C2DGMLayer;
}

namespace zr::geomodel {

// One clicked point (stratum, z and "go on adding"), or the points of a
// drawn boundary (stratum only), becoming one feature line of the stratum.
class CDlgGeoModelAddFeaturePoint : public CZoralDialogEx {
    Q_OBJECT
public:
    // `points` are as clicked: plan points off the topography start at the
    // plan's elevation. With `single` the first point is the one added.
    CDlgGeoModelAddFeaturePoint(strata::C2DGMLayer& layer, const std::vector<strata::Point3d>& points, bool single,
                                bool goOn, QWidget* parent = nullptr);

    QComboBox* StratumCombo() const { return m_stratum; }
    QLineEdit* ZEdit() const { return m_z; }        // null for a boundary
    QCheckBox* GoOnCheck() const { return m_goOn; } // null for a boundary
    bool GoOn() const;
    // Checks what was typed and adds the line; false (nothing changed) when
    // a field is wrong, the user having been told which.
    bool TryAccept();

private:
    void publish();
    strata::C2DGMLayer& m_layer;
    std::vector<strata::Point3d> m_points;
    bool m_single;
    QComboBox* m_stratum = nullptr;
    QLineEdit* m_z = nullptr;
    QCheckBox* m_goOn = nullptr;
    GmEditPointsShown m_shown;
};

// One feature point: stratum, x, y, z. Another stratum moves the point into
// a new line of one point there; a line left empty goes.
class CDlgGeoModelEditFeaturePoint : public CZoralDialogEx {
    Q_OBJECT
public:
    // `stratum`, `line` and `index` must name a point of the layer.
    CDlgGeoModelEditFeaturePoint(strata::C2DGMLayer& layer, const QString& stratum, int line, int index,
                                 QWidget* parent = nullptr);

    QComboBox* StratumCombo() const { return m_stratum; }
    QLineEdit* Edit(int axis) const { return m_edits[axis]; }
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    void publish();
    strata::C2DGMLayer& m_layer;
    QString m_stratumName;
    int m_line;
    int m_index;
    strata::Point3d m_point;
    QComboBox* m_stratum = nullptr;
    QLineEdit* m_edits[3] = {};
    bool m_changed = false;
    GmEditPointsShown m_shown;
};

// A whole feature line: its stratum and the coordinates of its points, the
// table starting at a given point.
class CDlgGeoModelEditFeatureLine : public CZoralDialogEx {
    Q_OBJECT
public:
    // `stratum` and `line` must name a line of the layer, `index` one of its
    // points.
    CDlgGeoModelEditFeatureLine(strata::C2DGMLayer& layer, const QString& stratum, int line, int index,
                                QWidget* parent = nullptr);

    QComboBox* StratumCombo() const { return m_stratum; }
    QTableView* Table() const { return m_view; }
    GmPointTable* Points() const { return m_table; }
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    void publish();
    strata::C2DGMLayer& m_layer;
    QString m_stratumName;
    int m_line;
    QComboBox* m_stratum = nullptr;
    QTableView* m_view = nullptr;
    GmPointTable* m_table = nullptr;
    bool m_changed = false;
    GmEditPointsShown m_shown;
};

// Whether `stratum`, `line` and `index` name a feature point of the layer;
// whether `stratum` and `line` name a line of it that has points.
bool GmHasFeaturePoint(const strata::C2DGMLayer& layer, const QString& stratum, int line, int index);
bool GmHasFeatureLine(const strata::C2DGMLayer& layer, const QString& stratum, int line);

} // namespace zr::geomodel
