#pragma once
// The model's box.
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <memory>

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CDlgGeoModelExtent : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelExtent(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~CDlgGeoModelExtent() override;

    GmBoxEditor& Box() { return *m_box; }
    // The OK step: false (dialog open, control named) on a bad box; else sets
    // the box when it changed and accepts.
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    strata::ZrGeoModelBase& m_model;
    std::unique_ptr<GmBoxEditor> m_box;
    bool m_changed = false;
};

} // namespace zr::geomodel
