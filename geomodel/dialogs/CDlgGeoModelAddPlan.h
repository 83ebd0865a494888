#pragma once
// A new plan: its name (unique among the model's plans and sections) and
// its elevation inside the box. The plan is fitted into the plan tab's
// client area and becomes the active plan.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QRect>

class QLineEdit;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CDlgGeoModelAddPlan : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgGeoModelAddPlan(strata::ZrGeoModelBase& model, const QRect& tabRect, QWidget* parent = nullptr);
    ~CDlgGeoModelAddPlan() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    // The OK step: false (dialog open, control named) on a taken name or an
    // elevation outside the box; else adds the plan and accepts.
    bool TryAccept();

private:
    strata::ZrGeoModelBase& m_model;
    QRect m_tabRect;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_elevation = nullptr;
};

} // namespace zr::geomodel
