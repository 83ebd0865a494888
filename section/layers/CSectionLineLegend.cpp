/*
 * Draws a legend with one row per entry of Colors: a horizontal sample line, an optional symbol on
 * its middle and a text at its end. RebuildUnmeasured makes the features from the fields and
 * returns the new labels, which Rebuild passes on to MeasureLabels. Assignment, loading, moving
 * and scaling change the fields without a rebuild, so the caller has to ask for one when the
 * drawing must follow.
 */
#include "section/layers/CSectionLineLegend.h"

#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLegendParts.h"

#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

CSectionLineLegend::CSectionLineLegend()
{
    type = zr::model::kGroupTypeSectionLineLegend;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CSectionLineLegend& CSectionLineLegend::operator=(const CSectionLineLegend& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    LegendRect = other.LegendRect;
    LineType = other.LineType;
    LineWidth = other.LineWidth;
    SymbolDrawing = other.SymbolDrawing;
    SymbolCode = other.SymbolCode;
    SymbolColor = other.SymbolColor;
    SymbolSize = other.SymbolSize;
    TextSize = other.TextSize;
    Colors = other.Colors;
    Texts = other.Texts;
    return *this;
}

void CSectionLineLegend::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("SectionLineLegend_1.0.0") << LegendRect.xmin << LegendRect.xmax << LegendRect.ymin
           << LegendRect.ymax << LineType << LineWidth << SymbolDrawing << SymbolCode << SymbolColor << SymbolSize
           << TextSize;
        ar << static_cast<std::int32_t>(Colors.size());
        for (const std::int32_t c : Colors)
            ar << c;
        ar << static_cast<std::int32_t>(Texts.size());
        for (const QString& t : Texts)
            ar << t;
        return;
    }
    // The values go to locals first because a read can throw; the fields change after the last
    // one.
    ar.ReadVersionTag(QStringLiteral("SectionLineLegend"), kArchiveVersion, Qt::CaseInsensitive);
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();
    zr::model::D2DBox rect;
    std::int32_t lineType = 0, symbolDrawing = 0, symbolCode = 0, symbolColor = 0;
    double lineWidth = 0.0, symbolSize = 0.0, textSize = 0.0;
    ar >> rect.xmin >> rect.xmax >> rect.ymin >> rect.ymax >> lineType >> lineWidth >> symbolDrawing >> symbolCode
        >> symbolColor >> symbolSize >> textSize;
    std::vector<std::int32_t> colors(static_cast<std::size_t>(ar.ReadCount(kAny, 4)));
    for (std::int32_t& c : colors)
        ar >> c;
    // A stored string takes at least its one-byte length.
    std::vector<QString> texts(static_cast<std::size_t>(ar.ReadCount(kAny, 1)));
    for (QString& t : texts)
        ar >> t;

    LegendRect = rect;
    LineType = lineType;
    LineWidth = lineWidth;
    SymbolDrawing = symbolDrawing;
    SymbolCode = symbolCode;
    SymbolColor = symbolColor;
    SymbolSize = symbolSize;
    TextSize = textSize;
    Colors = std::move(colors);
    Texts = std::move(texts);
}

bool CSectionLineLegend::Rebuild()
{
    legend::MeasureLabels(*this, RebuildUnmeasured());
    return true;
}

// The pointers are meant for measuring and must not be kept past the next rebuild, which clears
// the features. A caller that uses this method directly has to measure the labels itself.
std::vector<zr::model::D2AnnoteFeature*> CSectionLineLegend::RebuildUnmeasured()
{
    ClearFeatures();
    std::vector<zr::model::D2AnnoteFeature*> labels;
    const std::size_t n = Colors.size();
    // Tested after clearing, so an empty list removes the old drawing, and before the division by
    // n.
    if (n == 0)
        return labels;
    const legend::SampleColumn c = legend::ColumnOf(LegendRect);
    const double h = (c.y1 - c.y0) / static_cast<double>(n);
    labels.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The half puts the line in the middle of its row: with a height of 6 and 3 colours h is
        // 2, and the rows lie 1, 3 and 5 below c.y0.
        const double e = c.y0 + h * (static_cast<double>(i) + 0.5);
        zr::model::D2CurveFeature* sample = legend::AddCurve(*this, {{c.x0, e}, {c.x1, e}});
        sample->lineType = LineType;
        sample->lineWidth = LineWidth;
        sample->color = Colors[i];
        // 0 means that the symbol is drawn; any other value leaves the line alone.
        if (SymbolDrawing == 0) {
            auto symbol = std::make_unique<zr::model::D2PointFeature>();
            symbol->pageUnits = true;
            symbol->SetPoint((c.x0 + c.x1) / 2.0, e);
            symbol->symbolCode = SymbolCode;
            symbol->size = static_cast<float>(SymbolSize);
            // The fill is shared by all rows, while the outline takes the row's colour.
            symbol->fillColor = SymbolColor;
            symbol->lineColor = Colors[i];
            symbol->lineWidthRatio = static_cast<float>(LineWidth);
            // Ownership passes on here, so the symbol has to be complete before this call.
            AddPoint(std::move(symbol));
        }
        // A missing text still gives an empty label, so labels[i] belongs to Colors[i]; texts
        // beyond the colours are not used.
        labels.push_back(legend::AddUnmeasuredLabel(*this, i < Texts.size() ? Texts[i] : QString(), c.x1, e, TextSize,
                                                    legend::kLabelAnchor));
    }
    return labels;
}

void CSectionLineLegend::OffsetOwnGeometry(double dx, double dy)
{
    OffsetFrameRect(LegendRect, dx, dy);
}

void CSectionLineLegend::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    ScaleFrameRect(LegendRect, sx, sy, x0, y0, x1, y1);
    // A later rebuild takes these sizes from the fields; unscaled, it would draw the old sizes in
    // the new rectangle.
    LineWidth *= sy;
    SymbolSize *= sy;
    TextSize *= sy;
}

} // namespace zr::section
