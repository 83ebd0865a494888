#pragma once
// The colour legend that stands beside a coloured section (section grid,
// resistivity-depth section, curve map): a column of coloured boxes with the
// values at their boundaries (scale mode) or a text per box (class mode).
// Its content is set from outside (a builder, the legend dialog, a palette
// edit) and Rebuild then makes the features anew. Everything is in page
// centimetres, y growing downward, so the rectangle's ymin is its top.
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::section {

class CSectionLegend : public zr::model::CBaseGroup {
public:
    // Written as "SectionLegend_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    static constexpr std::int32_t kScaleMode = 1;
    static constexpr std::int32_t kClassMode = 0;

    // Type 36, page units, view "Base Map", scale mode, empty rectangle and
    // lists, label spacing 5, one decimal, first labelled entry 0.
    CSectionLegend();
    // The base part (CBaseGroup::Copy), then every field below but the first
    // labelled entry; the lists are replaced, not appended.
    CSectionLegend& operator=(const CSectionLegend& other);

    // kScaleMode: a continuous bar labelled with the values at the box
    // boundaries; kClassMode: one box per class with a text.
    std::int32_t Mode = kScaleMode;
    zr::model::D2DBox LegendRect;
    // Not 0: Reverse is ignored.
    std::int32_t OrderFixed = 0;
    // 1: the lists are drawn bottom to top.
    std::int32_t Reverse = 0;
    // COLORREF per box, top box first.
    std::vector<std::int32_t> Colors;
    // Scale mode: the value at each box boundary, top boundary first.
    std::vector<double> Values;
    // Class mode: one text per box.
    std::vector<QString> Texts;
    // Label text height, millimetres.
    double LabelSize = 2.5;
    // A label on every (LabelSpacing + 1)-th entry; below 0 counts as 0.
    std::int32_t LabelSpacing = 5;
    // Decimal places of value labels (0..15).
    std::int32_t Decimals = 1;
    // Index of the first entry that gets a label. Neither stored nor copied:
    // a loaded or cloned legend has 0 until a writer sets it again.
    std::int32_t FirstLabel = 0;

    // Base record, then "SectionLegend_1.0.0" and the fields above (without
    // the first labelled entry). Loading accepts the name in any case,
    // refuses a newer version (bad schema), checks every count against the
    // bytes left and changes the fields only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // Throws the old features away and makes new ones from the fields.
    // Always true: a scale legend without colours gets its outline only, a
    // class legend missing a text gets an empty label.
    bool Rebuild();

    // The text a value label shows with the current decimals.
    QString FormatValue(double value) const;

protected:
    // The rectangle follows the page's moving and scaling; the label size
    // scales with the vertical factor.
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;
};

} // namespace zr::section
