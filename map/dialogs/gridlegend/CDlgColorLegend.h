#pragma once
// "Load Grid Legend": a colour bar explaining one grid layer of a map page.
// The dialog takes the grid's colours and class boundaries from its image,
// the bar's place and size (typed, or dragged as a rectangle on the map with
// "Marquee Locate"), its style and its labels; OK builds the legend layer
// "Legend_<grid>" on the page. A legend of that name is rebuilt in place (its
// earlier state kept for undo); a layer of that name that is no legend is
// replaced only after the user agreed. The inputs are remembered in the map's
// own settings file, so each map keeps its own.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/PageDialogTarget.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/model/Geometry.h"

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
}
namespace zr::items {
class CLegend;
}
namespace zr::model {
class ZrBasemap;
class ZrGrid;
} // namespace zr::model

class CDlgColorLegend : public CZoralDialogEx, public zr::mapdlg::PageDialogTarget {
    Q_OBJECT
public:
    explicit CDlgColorLegend(QWidget* parent = nullptr);
    ~CDlgColorLegend() override;

    // The settings file of the map of `page`: beside the map file; empty for
    // a page that has no file yet (nothing is remembered then).
    static QString MapSettingsFile(const zr::model::ZrBasemap* page);

    // The page's grid layers, the lists and their defaults, then the inputs
    // remembered in the map's settings file (SetSettingsFile first).
    void Initialize();

    // "Marquee Locate": hides the dialog while the user drags the bar's
    // rectangle on the map; false when the pick could not start.
    bool OnMarqueeLocate();
    // The pick's end: two corners in map coordinates on `view`, whichever
    // they are, as the bar's upper left corner (page centimetres) and size
    // (millimetres).
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    // OK: checks the inputs, builds the legend and remembers the inputs.
    // False (the dialog stays open) when a check fails, the user declined to
    // replace another layer, or the grid layer has gone.
    bool OnOK();
    void accept() override;

    // The legend OK placed on the page (null before).
    zr::items::CLegend* PlacedLegend() const { return m_placed; }

    QComboBox* GridList() const { return m_grid; }
    QLineEdit* TitleEdit() const { return m_form->title; }
    QLineEdit* FontSizeEdit() const { return m_form->fontSize; }
    QLineEdit* DecimalsEdit() const { return m_form->decimals; }
    QLineEdit* BarHeightEdit() const { return m_form->barHeight; }
    QLineEdit* BarWidthEdit() const { return m_form->barWidth; }
    QLineEdit* XEdit() const { return m_form->x; }
    QLineEdit* YEdit() const { return m_form->y; }
    QComboBox* StyleList() const { return m_form->style; }
    QComboBox* IntervalLineList() const { return m_form->intervalLine; }
    QComboBox* RoundingList() const { return m_form->rounding; }
    QLineEdit* LabelCountEdit() const { return m_form->labelCount; }
    QComboBox* LabelEndsList() const { return m_form->labelEnds; }
    QPushButton* MarqueeButton() const { return m_form->marquee; }

private:
    // The grid layer the list's current entry stands for; null when none is
    // chosen or it has left the page.
    zr::model::ZrGrid* ChosenGrid() const;
    void SaveSettings();

    zr::items::CLegend* m_placed = nullptr;

    QComboBox* m_grid = nullptr;
    std::unique_ptr<zr::mapdlg::LegendBarForm> m_form;
};
