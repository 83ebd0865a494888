#pragma once
// Which series each fault offsets: a check grid of faults (rows) by series
// (columns).
#include "libs/dialogex/CZoralDialogEx.h"

class QTableWidget;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CDlgGeoModelFaultRelation : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelFaultRelation(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~CDlgGeoModelFaultRelation() override;

    QTableWidget* Grid() const { return m_grid; }
    void SetOffsets(int fault, int series, bool offsets);
    // The OK step: writes the relations when they changed, then accepts.
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    strata::ZrGeoModelBase& m_model;
    QTableWidget* m_grid = nullptr;
    bool m_changed = false;
};

} // namespace zr::geomodel
