#pragma once
// All of one stratum's feature points (line, point, x, y, z) or occurrences
// (x, y, z, dip direction, dip, overturned) on a layer as a table: cells are
// edited in place, selected rows deleted or moved to another stratum of the
// column. The layer changes only on OK. While open, the view shows the
// stratum's points and, marked, the one of the current row.
#include "geomodel/dialogs/GeoModelPointCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <map>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;

namespace zr::strata {
class C2DGMLayer;
}

namespace zr::geomodel {

class CDlgGeoModelModifyStrataPoints : public CZoralDialogEx {
    Q_OBJECT
public:
    enum class Kind { Features, Occurrences };
    // The stratum should have data on the layer (else the table is empty).
    CDlgGeoModelModifyStrataPoints(strata::C2DGMLayer& layer, const QString& stratum, Kind kind,
                                   QWidget* parent = nullptr);

    QTableView* Table() const { return m_view; }
    GmPointTable* Points() const { return m_table; }
    QComboBox* TargetCombo() const { return m_target; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* MoveButton() const { return m_move; }
    // The selected rows go (from the table; the layer changes on OK).
    void DeleteSelected();
    // The selected rows go to the stratum of the target combo; false when
    // nothing is selected or the target is not another stratum of the column
    // (the user was told).
    bool MoveSelected();
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    std::vector<int> selectedRows() const;
    void publish();
    strata::C2DGMLayer& m_layer;
    QString m_stratumName;
    Kind m_kind;
    QTableView* m_view = nullptr;
    GmPointTable* m_table = nullptr;
    QComboBox* m_target = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_move = nullptr;
    // Rows moved away, by target stratum, in the order they were moved; each
    // move keeps the rows of one source line together as one new line.
    std::map<QString, std::vector<std::vector<GmPointRow>>> m_moved;
    bool m_edited = false;
    bool m_changed = false;
    GmEditPointsShown m_shown;
};

} // namespace zr::geomodel
