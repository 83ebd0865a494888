#pragma once
// "Create Legend for Region Symbol": the legend of one layer's polygon
// symbols. The dialog collects the layer's distinct symbols ("Select" lets
// the user choose and describe them), the layout (entries per row or column,
// box and label sizes, spacings, direction) and the position in page units,
// typed or picked on the map ("Location"); OK builds the legend group
// "<layer>_Polygon Symbol Legend" on the base map (a legend of that layer is
// rebuilt in its place).
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/PageDialogTarget.h"
#include "map/dialogs/layout/RegionLegend.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class CDlgPolygonLegendSelect;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr
namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

class CDlgPolygonLegend : public CZoralDialogEx, public zr::mapdlg::PageDialogTarget {
    Q_OBJECT
public:
    explicit CDlgPolygonLegend(QWidget* parent = nullptr);
    ~CDlgPolygonLegend() override;

    // The map the legend goes on and the view "Location" picks on.
    // A page without a document (tools and tests).
    // The main frame raised while the user picks.

    // The page's layers with polygons, defaults, remembered inputs, then the
    // chosen layer's symbols.
    void Initialize();
    // The chosen layer's distinct symbols as the entries (descriptions typed
    // for another layer are dropped). Nothing happens with no layer chosen.
    void CollectSymbols();

    // "Select": opens "Region Symbol Selection" on a copy of the entries;
    // its OK hands them back. The opened dialog, or null without entries.
    CDlgPolygonLegendSelect* OnSelect();
    // The edited entries back from "Region Symbol Selection".
    void TakeSelection(const std::vector<zr::layout::PolygonParam>& entries);

    // Starts the point pick; false when it could not start.
    bool OnLocation();
    // The pick's end: the first point, in map coordinates, as page position.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    bool OnOK();
    void accept() override;

    const std::vector<zr::layout::PolygonParam>& Entries() const { return m_entries; }
    zr::model::CBaseGroup* PlacedLegend() const { return m_placed; }

    QComboBox* LayerList() const { return m_layer; }
    QPushButton* SelectButton() const { return m_select; }
    QLineEdit* CountEdit() const { return m_count; }
    QComboBox* DirectionList() const { return m_direction; }
    QLineEdit* MaxNumberEdit() const { return m_maxNumber; }
    QLineEdit* FontSizeEdit() const { return m_fontSize; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* ColumnSpacingEdit() const { return m_columnSpacing; }
    QLineEdit* RowSpacingEdit() const { return m_rowSpacing; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* LocationButton() const { return m_location; }

private:
    // The group the layer list's current item stands for; null when none is
    // chosen or it has gone from the page.
    zr::model::CBaseGroup* ChosenLayer() const;

    std::vector<zr::layout::PolygonParam> m_entries;
    zr::model::CBaseGroup* m_placed = nullptr;

    QComboBox* m_layer = nullptr;
    QPushButton* m_select = nullptr;
    QLineEdit* m_count = nullptr;
    QComboBox* m_direction = nullptr;
    QLineEdit* m_maxNumber = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_columnSpacing = nullptr;
    QLineEdit* m_rowSpacing = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_location = nullptr;
};
