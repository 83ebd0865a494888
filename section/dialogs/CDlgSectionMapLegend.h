#pragma once
// "Map Legend": the colour bar of a grid layer pasted into a section or
// integrated map, as the layer "Legend_<grid>" in the page's top view "Base
// Map". The bar's corner and size are typed or dragged on the section view
// ("Marquee Locate"); OK makes the legend, or rebuilds the one of that name
// in place, as one step of the page's undo history inside the document's
// edit scope, and remembers the inputs in the map's settings file.
//
// The caller sets m_pSecMap (and m_pDoc), calls OnInitDialog() and runs the
// dialog. Every handler is public, so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrPageDocument;
class ZrPageView;
} // namespace zr
namespace zr::items {
class CLegend;
}
namespace zr::model {
class ZrGrid;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

// The legend bar "Legend_<grid name>" of `grid` in the page's top view
// "Base Map" (made when missing): a legend of that name there is rebuilt
// in place, any other layer of that name replaced; the bar takes the
// values and the grid's colours and class boundaries. One undo step inside
// the edit scope of `doc` (may be null). Null when the grid is not on the
// page. The sample sheet and the dialog both place bars through it.
zr::items::CLegend* PlaceGridLegendBar(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                           const zr::model::ZrGrid& grid, const zr::mapdlg::LegendBarValues& values);

} // namespace zr::section

class CDlgSectionMapLegend : public CZoralDialogEx {
    Q_OBJECT
public:
    // `view` is the section view the bar is dragged on (may be null).
    explicit CDlgSectionMapLegend(zr::ZrPageView* view, QWidget* parent = nullptr);
    ~CDlgSectionMapLegend() override;

    // The page's grid layers, the lists and their defaults, then the inputs
    // remembered in the map's settings file.
    void OnInitDialog();
    // "Marquee Locate": hides the dialog while the user drags the bar.
    bool OnLocation();
    // The pick's corners in page coordinates: the bar's upper left corner
    // (centimetres) and size (millimetres).
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& pagePoints);
    // Checks the inputs (false keeps the dialog open), places the bar and
    // remembers the inputs.
    bool OnOK();
    void accept() override;

    zr::model::ZrSecBasemap* m_pSecMap = nullptr; // not owned
    zr::ZrPageDocument* m_pDoc = nullptr;         // may stay null
    // The legend OK placed (null before).
    zr::items::CLegend* m_pLegend = nullptr;

    QComboBox* GridList() const { return m_grid; }
    const zr::mapdlg::LegendBarForm& Form() const { return *m_form; }

private:
    zr::model::ZrGrid* ChosenGrid() const;
    void LoadSettings();
    void SaveSettings();

    QPointer<zr::ZrPageView> m_view;
    QComboBox* m_grid = nullptr;
    std::unique_ptr<zr::mapdlg::LegendBarForm> m_form;
};
