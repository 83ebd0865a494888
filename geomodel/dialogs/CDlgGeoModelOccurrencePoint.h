#pragma once
// An occurrence (a measured dip) of a layer's strata: adding one drawn on a
// view (stratum, dip direction, dip, overturned, "go on adding") or editing
// one (also its position; another stratum moves it there). The layer
// changes only on OK; the dip is shown on the view while the dialog is open.
#include "geomodel/dialogs/GeoModelPointCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/strata/GeoModelTypes.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zr::strata {
class C2DGMLayer;
}

namespace zr::geomodel {

class CDlgGeoModelOccurrencePoint : public CZoralDialogEx {
    Q_OBJECT
public:
    // Adds `occurrence` (a plan's off the topography at the plan's elevation).
    CDlgGeoModelOccurrencePoint(strata::C2DGMLayer& layer, const strata::GMPoint5d& occurrence, bool goOn,
                                QWidget* parent = nullptr);
    // Edits the stratum's occurrence `index`, which must exist.
    CDlgGeoModelOccurrencePoint(strata::C2DGMLayer& layer, const QString& stratum, int index,
                                QWidget* parent = nullptr);

    bool Adding() const { return m_adding; }
    QComboBox* StratumCombo() const { return m_stratum; }
    // 0-2: x, y, z (null while adding); 3: dip direction; 4: dip.
    QLineEdit* Edit(int field) const { return m_edits[field]; }
    QCheckBox* OverturnedCheck() const { return m_overturned; }
    QCheckBox* GoOnCheck() const { return m_goOn; } // null while editing
    bool GoOn() const;
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    void build(const QString& select, bool goOn);
    void publish();
    strata::C2DGMLayer& m_layer;
    QString m_stratumName; // edited: where the occurrence is
    int m_index = -1;      // edited: its index
    bool m_adding = false;
    strata::GMPoint5d m_occurrence;
    QComboBox* m_stratum = nullptr;
    QLineEdit* m_edits[5] = {};
    QCheckBox* m_overturned = nullptr;
    QCheckBox* m_goOn = nullptr;
    bool m_changed = false;
    GmEditPointsShown m_shown;
};

// Whether the stratum has occurrence `index` on the layer.
bool GmHasOccurrence(const strata::C2DGMLayer& layer, const QString& stratum, int index);

} // namespace zr::geomodel
