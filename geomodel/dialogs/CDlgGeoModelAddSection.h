#pragma once
// A new section: its name and its trace, typed as plan points (x, y) in a
// table, or drawn on the plan ("Draw on plan" ends the dialog with 2). Plan
// points drawn before come in filled.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QPointF>
#include <QRect>

#include <optional>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

inline constexpr int kDrawSectionOnPlan = 2;

class CDlgGeoModelAddSection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgGeoModelAddSection(strata::ZrGeoModelBase& model, const std::vector<QPointF>& planPoints,
                           const QRect& tabRect, QWidget* parent = nullptr);
    ~CDlgGeoModelAddSection() override;

    QLineEdit* NameEdit() const { return m_name; }
    QTableWidget* PointTable() const { return m_points; }
    void SetPoints(const std::vector<QPointF>& points);
    void AddPointRow();
    void RemovePointRow();
    // The trace typed, consecutive repeats dropped; nothing (user told,
    // control focused) when a cell is no number or fewer than two distinct
    // points remain.
    std::optional<std::vector<QPointF>> ReadTrace();
    // The OK step: adds the section and accepts, or stays open.
    bool TryAccept();
    // "Draw on plan": ends the dialog with kDrawSectionOnPlan.
    void DrawOnPlan();

private:
    strata::ZrGeoModelBase& m_model;
    QRect m_tabRect;
    QLineEdit* m_name = nullptr;
    QTableWidget* m_points = nullptr;
};

} // namespace zr::geomodel
