#pragma once
// "Stacked Profile Map Legend": the legend of one stacked profile layer of
// a map page, two glyphs filled with the layer's colours, a scale with three
// ticks, the values the glyph heights stand for, the baseline and a title.
// "Location" picks the legend's place on the map (or the page position is
// typed); OK builds "Legend_<layer>" apart from the page and puts it in
// place (a legend of that name is rebuilt where it stands).
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/PageDialogTarget.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr
namespace zr::items {
class CProfileLegend;
}
namespace zr::model {
class ZrBasemap;
}

class CDlgProfileLegend : public CZoralDialogEx, public zr::mapdlg::PageDialogTarget {
    Q_OBJECT
public:
    explicit CDlgProfileLegend(QWidget* parent = nullptr);
    ~CDlgProfileLegend() override;

    // The map the legend goes on and the view "Location" picks on.
    // A page without a document (tools and tests).
    // The main frame raised while the user picks.

    // The stacked profile layers of the page, defaults, remembered inputs,
    // then the chosen layer's scale and baseline.
    void Initialize();
    // The scale (value units per page centimetre) and baseline of the chosen
    // layer into their fields.
    void RefreshLayerFields();

    // Starts the point pick; false when it could not start.
    bool OnLocation();
    // The pick's end: the first point, in map coordinates, as page position.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    bool OnOK();
    void accept() override;

    zr::items::CProfileLegend* PlacedLegend() const { return m_placed; }

    QComboBox* LayerList() const { return m_layer; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QLineEdit* BaseEdit() const { return m_base; }
    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* FontSizeEdit() const { return m_fontSize; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* PeakList() const { return m_peak; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* LocationButton() const { return m_location; }

private:
    zr::items::CProfileLegend* m_placed = nullptr;

    QComboBox* m_layer = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_peak = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_location = nullptr;
};
