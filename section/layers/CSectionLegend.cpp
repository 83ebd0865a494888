/*
 * Holds the data of a colour legend and turns it into drawn features. Assignment, loading, moving
 * and scaling change the fields; Rebuild reads them and lays out boxes or a sample line with
 * labels beside them, in the column taken from LegendRect. None of the methods here calls Rebuild,
 * so code that edits a field must call it to see the change.
 */
#include "section/layers/CSectionLegend.h"

#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLegendParts.h"

#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

constexpr int kMaxDecimals = 15;

// True when entry i gets a label: from the first labelled entry on, every
// (spacing + 1)-th one. 64-bit, so that no spacing or first entry overflows.
bool IsLabelled(std::int64_t i, std::int64_t first, std::int64_t spacing)
{
    if (i < first)
        return false;
    // The lower bound of 0 keeps the step at 1 or more; a spacing of -1 would otherwise divide by
    // zero. With first 1 and spacing 2 the step is 3, and entries 1, 4 and 7 are labelled.
    const std::int64_t step = std::max<std::int64_t>(spacing, 0) + 1;
    return (i - first) % step == 0;
}

} // namespace

CSectionLegend::CSectionLegend()
{
    type = zr::model::kGroupTypeSectionLegend;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CSectionLegend& CSectionLegend::operator=(const CSectionLegend& other)
{
    if (this == &other)
        return *this;
    // FirstLabel is not among the fields below, so the target keeps its own value.
    Copy(&other);
    Mode = other.Mode;
    LegendRect = other.LegendRect;
    OrderFixed = other.OrderFixed;
    Reverse = other.Reverse;
    Colors = other.Colors;
    Values = other.Values;
    Texts = other.Texts;
    LabelSize = other.LabelSize;
    LabelSpacing = other.LabelSpacing;
    Decimals = other.Decimals;
    return *this;
}

void CSectionLegend::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("SectionLegend_1.0.0") << Mode << LegendRect.xmin << LegendRect.xmax << LegendRect.ymin
           << LegendRect.ymax << OrderFixed << Reverse;
        ar << static_cast<std::int32_t>(Colors.size());
        for (const std::int32_t c : Colors)
            ar << c;
        ar << static_cast<std::int32_t>(Values.size());
        for (const double v : Values)
            ar << v;
        ar << static_cast<std::int32_t>(Texts.size());
        for (const QString& t : Texts)
            ar << t;
        ar << LabelSize << LabelSpacing << Decimals;
        return;
    }
    ar.ReadVersionTag(QStringLiteral("SectionLegend"), kArchiveVersion, Qt::CaseInsensitive);
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();
    std::int32_t mode = 0, orderFixed = 0, reverse = 0, spacing = 0, decimals = 0;
    zr::model::D2DBox rect;
    double labelSize = 0.0;
    ar >> mode >> rect.xmin >> rect.xmax >> rect.ymin >> rect.ymax >> orderFixed >> reverse;
    // The second argument is the smallest size of an item in bytes, so a damaged count is refused
    // before memory is reserved: with 100 bytes left, at most 25 colours pass.
    std::vector<std::int32_t> colors(static_cast<std::size_t>(ar.ReadCount(kAny, 4)));
    for (std::int32_t& c : colors)
        ar >> c;
    std::vector<double> values(static_cast<std::size_t>(ar.ReadCount(kAny, 8)));
    for (double& v : values)
        ar >> v;
    // A stored string takes at least its one-byte length.
    std::vector<QString> texts(static_cast<std::size_t>(ar.ReadCount(kAny, 1)));
    for (QString& t : texts)
        ar >> t;
    ar >> labelSize >> spacing >> decimals;

    Mode = mode;
    LegendRect = rect;
    OrderFixed = orderFixed;
    Reverse = reverse;
    Colors = std::move(colors);
    Values = std::move(values);
    Texts = std::move(texts);
    LabelSize = labelSize;
    LabelSpacing = spacing;
    Decimals = decimals;
    // The record has no first label, so an object that is loaded into again must drop its old one.
    FirstLabel = 0;
}

QString CSectionLegend::FormatValue(double value) const
{
    // Clamped at use, so the field keeps its value: 20 formats with 15 places, -1 with none.
    return zr::FormatFixed(value, std::clamp<int>(Decimals, 0, kMaxDecimals));
}

bool CSectionLegend::Rebuild()
{
    ClearFeatures();
    // Copies, because reversing the fields themselves would flip the legend back on the next
    // Rebuild.
    std::vector<std::int32_t> colors = Colors;
    std::vector<double> values = Values;
    std::vector<QString> texts = Texts;
    // Values stay on their boundaries if there is one more of them than colours: with colours A, B
    // and values 1, 2, 3, box B then lies between 3 and 2. FirstLabel counts in the reversed
    // order.
    if (OrderFixed == 0 && Reverse != 0) {
        std::reverse(colors.begin(), colors.end());
        std::reverse(values.begin(), values.end());
        std::reverse(texts.begin(), texts.end());
    }
    const legend::SampleColumn c = legend::ColumnOf(LegendRect);
    const std::size_t n = colors.size();
    const auto textOf = [&texts](std::size_t i) { return i < texts.size() ? texts[i] : QString(); };

    // The outline comes first among the curves; a single class leaves its
    // part empty.
    const auto outlineAndBoxes = [&](double h) {
        legend::AddCurve(*this, {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}, {c.x0, c.y0}});
        for (std::size_t i = 0; i < n; ++i) {
            // Both edges come from the index, so the bottom of box i is exactly the top of box i +
            // 1.
            const double top = c.y0 + static_cast<double>(i) * h;
            const double bottom = c.y0 + static_cast<double>(i + 1) * h;
            legend::AddBox(*this, {{c.x0, top}, {c.x1, top}, {c.x1, bottom}, {c.x0, bottom}}, colors[i]);
        }
    };

    if (Mode != kClassMode) {
        // Value j marks the boundary between boxes j - 1 and j. Without
        // colours there are no boxes, and so no boundaries to label.
        if (n == 0) {
            outlineAndBoxes(0.0);
            return true;
        }
        const double h = (c.y1 - c.y0) / static_cast<double>(n);
        outlineAndBoxes(h);
        // With n + 1 values the last label lands on c.y1: for a column 8 high with 4 colours h is
        // 2, and value 4 is at c.y0 + 8.
        for (std::size_t j = 0; j < values.size(); ++j) {
            if (IsLabelled(static_cast<std::int64_t>(j), FirstLabel, LabelSpacing))
                legend::AddLabel(*this, FormatValue(values[j]), c.x1, c.y0 + static_cast<double>(j) * h, LabelSize,
                                 legend::kLabelAnchor);
        }
        return true;
    }

    if (n == 1) {
        // A single class is shown as a sample line across the middle.
        const double mid = (c.y0 + c.y1) / 2.0;
        legend::AddCurve(*this, {});
        zr::model::D2CurveFeature* sample = legend::AddCurve(*this, {{c.x0, mid}, {c.x1, mid}});
        sample->color = colors[0];
        sample->lineWidth = 0.1;
        legend::AddLabel(*this, textOf(0), c.x1, mid, LabelSize, legend::kLabelAnchor);
        return true;
    }

    // Without classes h stays 0 instead of dividing by zero, and just the outline is drawn.
    const double h = n > 0 ? (c.y1 - c.y0) / static_cast<double>(n) : 0.0;
    outlineAndBoxes(h);
    for (std::size_t i = 0; i < n; ++i) {
        // The spacing thins class texts too: with the default 5, boxes 0, 6 and 12 get one. It
        // sits at the middle of the box, for box 1 and h 2 at c.y0 + 3.
        if (IsLabelled(static_cast<std::int64_t>(i), FirstLabel, LabelSpacing))
            legend::AddLabel(*this, textOf(i), c.x1, c.y0 + static_cast<double>(i) * h + h / 2.0, LabelSize,
                             legend::kLabelAnchor);
    }
    return true;
}

void CSectionLegend::OffsetOwnGeometry(double dx, double dy)
{
    OffsetFrameRect(LegendRect, dx, dy);
}

void CSectionLegend::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    ScaleFrameRect(LegendRect, sx, sy, x0, y0, x1, y1);
    // A later Rebuild takes the text height from this field; unscaled, the labels would return to
    // their old height.
    LabelSize *= sy;
}

} // namespace zr::section
