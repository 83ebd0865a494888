/*
 * Reduces a layer's polygons to a list of distinct symbols and turns such a list back into sample
 * boxes with labels. The list is the link between the two halves: collecting fills it with
 * defaults, a caller may change draw flags and descriptions, and building reads it again. Building
 * filters the entries first and only then asks for corners, so an entry that is not drawn leaves
 * no gap in the legend. Placing hands this building step to the layer builder as a callback,
 * together with the group name that ties the legend to its layer.
 */
#include "map/dialogs/layout/RegionLegend.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace zr::layout {

namespace {

using SymbolKey = std::tuple<int, std::int32_t, std::int32_t, std::int32_t, int>;

// All five fields take part, so two polygons that differ only in border style get separate legend
// entries. The tuple supplies the ordering that the map of seen symbols needs.
SymbolKey KeyOf(const edit::PolygonSymbol& s)
{
    return {s.fillStyle, s.lineColor, s.fillColor, s.borderColor, s.borderStyle};
}

edit::PolygonSymbol SymbolOf(const model::D2PolygonFeature& polygon)
{
    return {polygon.fillStyle, polygon.lineColor, polygon.fillColor, polygon.borderColor, polygon.borderStyle};
}

// The placing step copies the coordinate kind and the movable flag from a group prepared here onto
// a group that already exists, so a change to either reaches both cases.
void MakeLegendGroup(model::CBaseGroup& group)
{
    group.SetCoordKind(model::kCoordPageUnits);
    group.SetViewName(model::kViewBaseMap);
    group.movable = true;
}

} // namespace

// Polygons with symbols A, B, A give the entries A, B: a symbol's place is fixed by its first
// polygon, and later ones add nothing.
std::vector<PolygonParam> CollectPolygonSymbols(const model::CBaseGroup& layer)
{
    std::vector<PolygonParam> entries;
    // A layer may hold many polygons but few symbols: look each up in a set
    // of the symbols seen rather than walking the entries for every polygon.
    std::map<SymbolKey, bool> seen;
    for (int i = 0; i < layer.GetPolygonCount(); ++i) {
        const model::D2PolygonFeature* polygon = layer.GetPolygon(i);
        if (!polygon)
            continue;
        const edit::PolygonSymbol symbol = SymbolOf(*polygon);
        // A failed insertion means the key was there already. The stored bool is never read; only
        // the presence of the key counts.
        if (!seen.emplace(KeyOf(symbol), true).second)
            continue;
        PolygonParam entry;
        entry.symbol = symbol;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Tests the flag just as BuildRegionLegend does, so with a `perLine` of at least 1 the count
// equals the number of boxes built.
int DrawnEntryCount(const std::vector<PolygonParam>& entries)
{
    int drawn = 0;
    for (const PolygonParam& e : entries)
        if (e.draw == 1)
            ++drawn;
    return drawn;
}

QString RegionSelectionRowText(const PolygonParam& entry)
{
    return entry.draw == 1 ? entry.description : QStringLiteral("* %1").arg(entry.description);
}

// With the default layout, entries 0 to 3 start at x = 0, 2, 4, 6 with y = 0. The fourth ends the
// row, so x returns to 0, y grows by 0.5 + 0.5, and entry 4 starts at (0, 1).
std::vector<model::D2DPoint> RegionLegendCorners(std::size_t count, const RegionLegendLayout& layout)
{
    std::vector<model::D2DPoint> corners;
    // This must come before the conversion to an unsigned type: zero would become a division by
    // zero in the wrap test, and a negative value a huge row length.
    if (layout.perLine < 1)
        return corners;
    const auto n = static_cast<std::size_t>(layout.perLine);
    corners.reserve(count);
    double x = layout.x;
    double y = layout.y;
    for (std::size_t j = 0; j < count; ++j) {
        corners.emplace_back(x, y);
        // The first entry never ends a line, so with n = 1 the first two
        // share one.
        const bool wrap = j > 0 && (j + 1) % n == 0;
        // A column grows along y, and a wrap moves one column along x and puts y back to the
        // layout's start; the other branch does the same with the axes exchanged.
        if (layout.direction == kRegionVertical) {
            y += layout.boxHeight + layout.rowSpacing;
            if (wrap) {
                x += layout.boxWidth + layout.columnSpacing;
                y = layout.y;
            }
        } else {
            x += layout.boxWidth + layout.columnSpacing;
            if (wrap) {
                x = layout.x;
                y += layout.boxHeight + layout.rowSpacing;
            }
        }
    }
    return corners;
}

void BuildRegionLegend(model::CBaseGroup& group, const std::vector<PolygonParam>& entries,
                       const RegionLegendLayout& layout)
{
    MakeLegendGroup(group);
    // These pointers lead into the caller's list, which must stay unchanged until the build is
    // done. Leaving out the undrawn entries here makes index j mean the same entry in this list
    // and in the corners.
    std::vector<const PolygonParam*> drawn;
    for (const PolygonParam& e : entries)
        if (e.draw == 1)
            drawn.push_back(&e);
    const std::vector<model::D2DPoint> corners = RegionLegendCorners(drawn.size(), layout);
    const double w = layout.boxWidth;
    const double h = layout.boxHeight;
    // The loop runs over the corners, not the drawn entries: a `perLine` below 1 yields no
    // corners, and the group then gets no boxes.
    for (std::size_t j = 0; j < corners.size(); ++j) {
        const PolygonParam& entry = *drawn[j];
        const double x = corners[j].x;
        const double y = corners[j].y;
        auto box = std::make_unique<model::D2PolygonFeature>();
        box->SetFillStyle(entry.symbol.fillStyle);
        box->lineColor = entry.symbol.lineColor;
        box->fillColor = entry.symbol.fillColor;
        box->borderColor = entry.symbol.borderColor;
        box->borderStyle = entry.symbol.borderStyle;
        auto ring = std::make_unique<model::D2Polyline>();
        ring->AddPoint(x, y);
        ring->AddPoint(x + w, y);
        ring->AddPoint(x + w, y + h);
        ring->AddPoint(x, y + h);
        box->AddPart(std::move(ring));
        group.AddPolygon(std::move(box));

        auto label = std::make_unique<model::D2AnnoteFeature>();
        // The text starts on the box's right edge at half its height: a default box at (0, 0) has
        // its label at (1, 0.25). Nothing measures the text, so the column spacing has to leave
        // room for the descriptions.
        label->x = x + w;
        label->y = y + 0.5 * h;
        label->size = layout.labelSize;
        label->anchor = 6; // the middle of the text's left edge
        label->SetText(entry.description);
        group.AddAnnote(std::move(label));
    }
}

// The name depends on the layer name alone, so a second legend for the same layer asks for the
// same group as the first.
QString RegionLegendName(const QString& layer)
{
    return QStringLiteral("%1_Polygon Symbol Legend").arg(layer);
}

mapdlg::LayerBuildResult PlaceRegionLegend(mapdlg::MapLayerBuild& builder, const QString& layer,
                                           const std::vector<PolygonParam>& entries,
                                           const RegionLegendLayout& layout, model::CBaseGroup** placed)
{
    mapdlg::LayerBuildRequest request;
    request.name = RegionLegendName(layer);
    request.typeCode = model::kGroupTypeBase;
    request.kindEnglish = QStringLiteral("region symbol legend");
    request.kindChinese = QStringLiteral("区符号图例");
    request.reuseRecord = mapdlg::ReuseRecord::None;
    mapdlg::MapLayerBuild::LayerOps ops;
    ops.make = [](const model::CBaseGroup*) { return std::make_unique<model::CBaseGroup>(); };
    // The entries and the layout are captured by reference, so this callback must run before the
    // function returns. It reports success even when no entry is drawn; DrawnEntryCount tells a
    // caller beforehand whether the legend would be empty.
    ops.build = [&](model::CBaseGroup& fresh) {
        BuildRegionLegend(fresh, entries, layout);
        return true;
    };
    // A plain group of that name keeps its place but becomes a movable
    // page-unit legend: its boxes are in page centimetres.
    ops.assign = [](model::CBaseGroup& target, const model::CBaseGroup& fresh) {
        target.SetCoordKind(fresh.GetCoordKind());
        target.movable = fresh.movable;
    };
    return builder.BuildWith(request, ops, placed);
}

} // namespace zr::layout
