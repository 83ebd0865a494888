#pragma once
// One axis of a section frame: the horizontal axis along the bottom (or top)
// edge, or the vertical axis along the left edge, of the rectangle a section
// layer is drawn in. It holds nothing but features it generates from its
// fields: tick marks, tick labels, a title, the two frame edges along its
// direction, reference lines across the frame at the ticks and an optional
// logarithmic mesh, all plain curves and annotations in page units, so they
// draw, move, scale and undo like those of any group. An X and a Y axis on
// the same frame draw the whole frame rectangle between them.
#include "section/layers/AxisTicks.h"
#include "section/layers/CSecBaseGroup.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

class CSectionAxis : public CSecBaseGroup {
public:
    // Written as "SectionAxis_1.2.2". Older records: the horizontal mapping
    // and the feature flags from 1.0.1, the reversed flag from 1.0.2, the
    // ticks, title and style from 1.2.0 (before it a shorter block with the
    // label size and title), the mesh module length from 1.2.1, the vertical
    // range and scale from 1.2.2.
    static constexpr int kArchiveVersion = 10202;
    static constexpr int kVersionMapping = 10001;
    static constexpr int kVersionReversed = 10002;
    static constexpr int kVersionStyle = 10200;
    static constexpr int kVersionMeshModule = 10201;
    static constexpr int kVersionVerticalRange = 10202;

    // AxisKind: 1 is the horizontal axis, any other value the vertical one.
    static constexpr std::int32_t kHorizontalAxis = 1;
    static constexpr std::int32_t kVerticalAxis = 0;
    // TitlePosition.
    enum : std::int32_t { kTitleStart = 0, kTitleMiddle = 1, kTitleEnd = 2 };
    // TickMode: tick marks inside the frame, outside it, or none.
    enum : std::int32_t { kNoTickMarks = 0, kTicksInside = 1, kTicksOutside = 2 };

    // Type 35, page units, view "Base Map", a horizontal data range of
    // -99999 .. 99999, the style defaults below, no ticks, no features.
    CSectionAxis();
    ~CSectionAxis() override;
    // The base part and the frame (CSecBaseGroup), then every field below.
    CSectionAxis& operator=(const CSectionAxis& other);

    std::int32_t AxisKind = kHorizontalAxis;
    // Horizontal axis: along the top edge, ticks, labels and title above the
    // frame. Vertical axis: values count downward from the top edge.
    std::int32_t Reversed = 0;
    // 1: Rebuild makes the tick values and labels from TickStep; otherwise
    // TickValues and TickLabels are used as they stand.
    std::int32_t AutoTicks = 1;
    // Tick positions in data units, and their labels by index (the list may
    // be shorter: missing labels are empty).
    std::vector<double> TickValues;
    std::vector<QString> TickLabels;
    QString Title;
    std::int32_t TitlePosition = kTitleMiddle;
    double TitleSize = 0.5; // millimetres
    std::int32_t TickMode = kTicksInside;
    std::int32_t AxisColor = 0; // tick marks and frame edges (0x00BBGGRR)
    double AxisLineWidth = 0.1;
    // 0: no reference lines; otherwise the (negative) curve line type of the
    // lines drawn across the frame at the ticks.
    std::int32_t RefLineType = -1;
    std::int32_t RefLineColor = 0xC0C0C0;
    double RefLineWidth = 0.1;
    // Distance between the frame edge and the labels (and title), page units.
    double LabelOffset = 0.0;
    std::int32_t LabelColor = 0;
    double LabelSize = 0.5; // millimetres
    // Interval of the automatic ticks in data units. A step that is not
    // positive gives no ticks, and one so small that more than
    // kMaxAxisTicks (10,000) multiples fall in the range draws only every
    // n-th of them (see MakeTickValues), so that no step can make an axis
    // of millions of features; whoever lets the user type it says so.
    double TickStep = 1.0;
    // 1: draw the logarithmic mesh at MeshPositions.
    std::int32_t MeshDisplay = 0;
    // Page length of one mesh module: kept and scaled with the frame for the
    // builder of a logarithmic axis; the rebuild does not use it.
    double MeshModuleLength = 0.0;
    std::int32_t MeshColor = 0;
    double MeshLineWidth = 0.0;
    // Page coordinates of the mesh lines along the axis (x for a horizontal
    // axis, y for a vertical one).
    std::vector<double> MeshPositions;
    // One flag per curve, in feature order: set for tick marks, reference
    // lines and mesh lines (the curves that follow the data), clear for the
    // frame edges. Regenerated with the features.
    std::vector<bool> CurveFlags;
    // One flag per annotation: clear for the title, set for the tick labels.
    std::vector<bool> AnnoteFlags;

    bool IsHorizontalAxis() const override { return AxisKind == kHorizontalAxis; }

    // The style a builder gives an axis on the first build of its section
    // (a rebuild keeps the user's): title in the middle, title and labels
    // labelHeight millimetres high, ticks inside, black lines 0.1 wide, solid
    // grey reference lines, no label offset, black labels.
    void SetFirstBuildStyle(double labelHeight);

    // Regenerates every feature and both flag lists from the fields and the
    // frame, and copies the data X range and scale into the horizontal
    // mapping (nothing else of the frame changes). Text boxes are measured
    // at the owner page's scale. Always true.
    bool Rebuild();

    // The base record, then the axis record (see the versions above). Loading
    // accepts the name in any case and refuses a newer version (bad schema);
    // counts are checked against the bytes left before anything is
    // allocated, and the axis's fields change only once the whole record was
    // read. No rebuild runs on load: the features come from the base record.
    void Serialize(CArchive& ar) override;

    // The frame as the base scales it; besides, the lengths held here (title
    // and label size, line widths, label offset) by sy, the mesh module
    // length by the factor along the axis, and the mesh positions as page
    // coordinates along the axis.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;

private:
    // Every field above, not the base part or the frame.
    static void CopyOwnFields(CSectionAxis& to, const CSectionAxis& from);
};

// The axis layer called name in the view, as every section builder takes it:
// an axis already stored there under that name is moved into viewName and
// emptied of its features (its fields stay: a rebuild keeps the user's
// style); otherwise a new axis is added under (name, viewName, viewId) as the
// view's first layer, replacing any other group stored under that name.
// created tells which happened. Never null.
CSectionAxis* FindOrAddSectionAxis(zr::model::ZrSecBasemap& page, const QString& name, const QString& viewName,
                                   int viewId, bool* created = nullptr);

} // namespace zr::section
