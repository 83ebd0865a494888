#pragma once
// "Color Symbols Legend": the values of the colour symbols' legend (title,
// position on the page, label size, number of symbols, starting value and
// increment, spacing, decimals and rounding). "Location" hides the dialog
// and lets the user click the legend's upper left corner on the map; the
// legend itself is built by "Color Symbols" when it draws.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/symbols/ColorSymbolMap.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
}
namespace zr::model {
class MapDrawContext;
}

class CDlgColorSymbolLegend : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgColorSymbolLegend(QWidget* parent = nullptr);
    ~CDlgColorSymbolLegend() override;

    // The values shown; the largest data value only feeds "Estimate".
    void SetValues(const zr::colorsym::ColorLegendParam& values);
    // After OK: the values read from the controls.
    const zr::colorsym::ColorLegendParam& Values() const { return m_values; }

    // The map view "Location" picks on, and the main frame raised meanwhile.
    void SetPickTarget(zr::CDlgMapView* view, CMainFrame* frame);

    // "Estimate": increment = (largest - start) / number, when the number is
    // above 0.
    void OnEstimate();
    // "Location": starts the pick (the dialog hides until it ends).
    void OnLocation();
    // The pick's end: the first point, in map coordinates, becomes the
    // legend's position in page coordinates.
    void OnLocationPicked(const std::vector<zr::model::D2DPoint>& points, const zr::model::MapDrawContext& dc);

    bool OnOK();
    void accept() override;

    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QLineEdit* FontSizeEdit() const { return m_fontSize; }
    QLineEdit* CountEdit() const { return m_count; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* IncrementEdit() const { return m_increment; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* RoundingList() const { return m_rounding; }
    QPushButton* LocationButton() const { return m_location; }

private:
    void ShowValues();
    // The controls into m_values; false when a number does not parse.
    bool ReadValues();

    zr::colorsym::ColorLegendParam m_values;
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;

    QLineEdit* m_title = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_increment = nullptr;
    QPushButton* m_estimate = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_rounding = nullptr;
    QPushButton* m_location = nullptr;
};
