#pragma once
// The legend of the decay-curve charts beside a section: one sample line per
// entry, optionally with a point symbol in its middle, and the entry's name.
// Its content is set from outside and Rebuild makes the features anew. Page
// centimetres, y growing downward (the rectangle's ymin is its top).
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::section {

class CSectionLineLegend : public zr::model::CBaseGroup {
public:
    // Written as "SectionLineLegend_1.0.0".
    static constexpr int kArchiveVersion = 10000;

    // Type 38, page units, view "Base Map", empty rectangle and lists.
    CSectionLineLegend();
    // The base part (CBaseGroup::Copy), then every field below.
    CSectionLineLegend& operator=(const CSectionLineLegend& other);

    zr::model::D2DBox LegendRect;
    // Line-type code of the sample lines.
    std::int32_t LineType = -1;
    // Width of the sample lines, millimetres; also the symbols' line-width ratio.
    double LineWidth = 0.1;
    // 0: a symbol sits in the middle of each sample line; other values: none.
    std::int32_t SymbolDrawing = 0;
    std::int32_t SymbolCode = -1;
    // COLORREF filling the symbols (their outline is the entry's colour).
    std::int32_t SymbolColor = 0xFFFFFF;
    // Millimetres.
    double SymbolSize = 2.0;
    double TextSize = 2.5;
    // COLORREF per entry: line colour and symbol outline.
    std::vector<std::int32_t> Colors;
    // One text per entry; an entry without one gets an empty label.
    std::vector<QString> Texts;

    // Base record, then "SectionLineLegend_1.0.0" and the fields above.
    // Loading accepts the name in any case, refuses a newer version (bad
    // schema), checks every count against the bytes left and changes the
    // fields only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // Throws the old features away and makes one sample line, symbol and
    // label per colour. Always true.
    bool Rebuild();
    // Rebuild, leaving the labels' boxes unmeasured: the caller gets the
    // labels to measure (legend::MeasureLabels, or apart on other threads
    // while it does other work) before the legend is drawn or used.
    std::vector<zr::model::D2AnnoteFeature*> RebuildUnmeasured();

protected:
    // The rectangle follows the page's moving and scaling; line width,
    // symbol size and text size scale with the vertical factor.
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;
};

} // namespace zr::section
