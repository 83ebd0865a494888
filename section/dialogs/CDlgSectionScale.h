#pragma once
// "Horizontal and Vertical Axis Scale Setting": sets the ratio of the
// vertical to the horizontal scale of one section. The section view grows or
// shrinks vertically so that its section layer's vertical data range takes
// the height the ratio asks for; the sibling views below it move along and
// its parent view's bottom follows, so nothing overlaps.
//
// The caller sets m_pSecMap (and m_pDoc when the page has a document), calls
// OnInitDialog() and runs the dialog. Every handler is public, so the dialog
// is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}
namespace zr::section {
struct SectionFrame;
}

class CDlgSectionScale : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSectionList = 2443;
    static constexpr int kRatioEdit = 2215;

    explicit CDlgSectionScale(QWidget* parent = nullptr);
    ~CDlgSectionScale() override;

    // Lists the section views that hold a section layer, in page order
    // (item data: the view id); none selected, so the ratio box is empty.
    void OnInitDialog();
    // Shows the selected section's vertical / horizontal scale ratio; an
    // empty box for a section without a usable layer.
    void OnSectionChange();
    // Applies the typed ratio; false (with a message for a refused ratio or
    // a frame without height) keeps the dialog open with the page unchanged.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* SectionList() const { return m_cmbSection; }
    QLineEdit* RatioEdit() const { return m_ratio; }

    zr::model::ZrSecBasemap* m_pSecMap = nullptr; // not owned
    // The document of the map (may stay null): the change runs in its edit
    // scope.
    zr::ZrPageDocument* m_pDoc = nullptr;

private:
    QComboBox* m_cmbSection = nullptr;
    QLineEdit* m_ratio = nullptr;
};

namespace zr::model {
class CBaseGroup;
}

namespace zr::section {

// The frame of a layer that plots data on the section axes (CDI, grid,
// line, decay curve, point, point contrast, null); null for any other.
const SectionFrame* SectionFrameOf(const zr::model::CBaseGroup* layer);

// The frame of the view's section layer: its first layer in draw order of a
// type that plots data on the section axes (CDI, grid, line, decay curve,
// point, point contrast, null). Null when the view has none.
const SectionFrame* SectionLayerFrame(const zr::model::ZrSecBasemap& page, int viewId);

// The section views (kind section) of the page that hold a section layer,
// in the order of the page's view tree.
std::vector<int> ScalableSectionViews(const zr::model::ZrSecBasemap& page);

enum class SectionScaleOutcome {
    Applied,
    NoSection,   // unknown view, no section layer, or no usable scales
    BadRatio,    // not a positive finite number
    FlatFrame,   // the layer's frame or data range has no height
};

// Gives the view the vertical / horizontal scale ratio `ratio`: the view's
// height is multiplied by the factor that brings the layer's vertical scale
// to ratio times its horizontal scale (the view's subtree, layers and
// margins follow through ZrSecBasemap::SetViewRect), the siblings lower on
// the page move down by the growth and the parent's bottom follows. Runs in
// the edit scope of `doc` (may be null). Anything but Applied changes
// nothing.
SectionScaleOutcome ApplySectionScale(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                                      double ratio);

// Runs the dialog modally over the page (ZrModalDialog); true after OK.
bool RunSectionScale(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent = nullptr);

} // namespace zr::section
