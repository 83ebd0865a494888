#pragma once
// "Section Map Legend": the colour legend "Legend" of a section layer.
//
// Create mode (0) lists the page's resistivity-depth, grid and curve layers;
// the legend's rectangle starts beside the chosen layer's frame and may be
// dragged on the view ("Location"). OK builds the legend in the layer's
// view, or rebuilds the one there. Edit mode (1) changes the order and the
// label numbers of an existing legend and rebuilds it. Either way OK is one
// step of the page's undo history, made inside the document's edit scope.
//
// The caller sets m_pSecMap (and m_pGroup in edit mode, m_pDoc when the page
// has a document), calls OnInitDialog() and, unless ClosedAtOnce(), runs the
// dialog. Every handler is public, so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrPageDocument;
class ZrPageView;
} // namespace zr
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model
namespace zr::section {
class CSectionLegend;

// What the legend shows besides its content: the order and the labels.
struct SectionLegendStyle {
    std::int32_t reverse = 0;
    double labelSize = 3.5;
    std::int32_t labelSpacing = 5;
    std::int32_t decimals = 0;
    std::int32_t firstLabel = 0;
};

// The layer types a legend can be drawn for (resistivity-depth, grid, curve).
bool CanHaveSectionLegend(const zr::model::CBaseGroup& layer);
// The rectangle beside the layer's frame: from its right edge one tenth of
// the width of the page area the layer was laid out in, over the frame's
// height, as the builders place it. Empty for a layer without a frame.
zr::model::D2DBox SectionLegendRectBeside(const zr::model::CBaseGroup& layer);
// How many values the layer's legend labels (a curve layer has none).
int SectionLegendValueCount(const zr::model::CBaseGroup& layer);

// Builds (or rebuilds) the legend "Legend" of the layer's view from the
// layer's colours and values (classes with the curve names for a curve
// layer) over `rect`, inside the edit scope of `doc` (may be null), as one
// undo step. Null for a layer that cannot have a legend or has no page.
// The sample sheet and the dialog both place legends through it.
CSectionLegend* PlaceSectionLegend(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                   zr::model::CBaseGroup& layer, const zr::model::D2DBox& rect,
                                   const SectionLegendStyle& style);

// Rebuilds an existing legend with a new style (its content stays), as one
// undo step; the legend the page then holds (null when it left the page).
CSectionLegend* RestyleSectionLegend(CSectionLegend& legend, zr::ZrPageDocument* doc,
                                     const SectionLegendStyle& style);

} // namespace zr::section

class CDlgSectionLegend : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kCreateMode = 0;
    static constexpr int kEditMode = 1;
    static constexpr int kReferenceLayerList = 2228;
    static constexpr int kReverseList = 2207;
    static constexpr int kLabelSizeEdit = 2206;
    static constexpr int kLabelSpacingEdit = 2209;
    static constexpr int kDecimalsEdit = 1132;
    static constexpr int kStartingPointEdit = 1171;
    static constexpr int kLocationButton = 2081;

    // `view` is the section view the rectangle is dragged on (may be null).
    CDlgSectionLegend(int mode, zr::ZrPageView* view, QWidget* parent = nullptr);
    ~CDlgSectionLegend() override;

    // Fills the lists and the numbers; in create mode lists the reference
    // layers and takes the first one's rectangle. With no layer to list the
    // dialog is done at once (ClosedAtOnce()).
    void OnInitDialog();
    // A reference layer chosen: the legend rectangle moves beside it.
    void OnReferenceLayerChange();
    // "Location": hides the dialog while the user drags the rectangle.
    bool OnLocation();
    // The pick's corners in page coordinates: the new legend rectangle.
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& pagePoints);
    // Checks the numbers (a message and false keeps the dialog open), then
    // builds or rebuilds the legend. True also when the layer has gone.
    bool OnBnClickedOk();
    void accept() override;

    bool ClosedAtOnce() const { return m_closedAtOnce; }
    // The legend built or rebuilt by OK (null before).
    zr::section::CSectionLegend* Result() const { return m_result; }

    int m_nMode = kCreateMode;
    zr::section::CSectionLegend* m_pGroup = nullptr; // edit mode; not owned
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;     // not owned
    zr::ZrPageDocument* m_pDoc = nullptr;             // may stay null

    QComboBox* ReferenceLayerList() const { return m_reference; }
    QComboBox* ReverseList() const { return m_reverse; }
    QLineEdit* LabelSizeEdit() const { return m_labelSize; }
    QLineEdit* LabelSpacingEdit() const { return m_labelSpacing; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QLineEdit* StartingPointEdit() const { return m_startingPoint; }
    QPushButton* LocationButton() const { return m_location; }

private:
    zr::model::CBaseGroup* ChosenLayer() const;

    QPointer<zr::ZrPageView> m_view;
    bool m_closedAtOnce = false;
    zr::section::CSectionLegend* m_result = nullptr;

    QComboBox* m_reference = nullptr;
    QComboBox* m_reverse = nullptr;
    QLineEdit* m_labelSize = nullptr;
    QLineEdit* m_labelSpacing = nullptr;
    QLineEdit* m_decimals = nullptr;
    QLineEdit* m_startingPoint = nullptr;
    QPushButton* m_location = nullptr;
};
