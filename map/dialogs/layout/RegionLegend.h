#pragma once
// The legend of a layer's region symbols: one entry per distinct polygon
// symbol of the layer (in the order the layer first uses it), each drawn as a
// sample box with its description beside it. The boxes are laid out in rows
// ("Horizontal": a new row after every n entries) or columns ("Vertical": a
// new column after every n entries), in a page-unit group of the base map
// named after the layer.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace zr::model {
class CBaseGroup;
}

namespace zr::layout {

// The description a collected symbol starts with.
inline const QString kRegionDescribeText = QStringLiteral("Describe...");

// One legend entry.
struct PolygonParam {
    int draw = 1; // 1 the entry is drawn
    QString description = kRegionDescribeText;
    edit::PolygonSymbol symbol;
};

// The distinct symbols of the layer's polygons, first use first, each drawn
// and described as "Describe...".
std::vector<PolygonParam> CollectPolygonSymbols(const model::CBaseGroup& layer);
// How many entries are drawn.
int DrawnEntryCount(const std::vector<PolygonParam>& entries);
// The "Description" cell of an entry in "Region Symbol Selection": the
// description, marked "* " when the entry is not drawn.
QString RegionSelectionRowText(const PolygonParam& entry);

enum RegionLegendDirection : int { kRegionHorizontal = 0, kRegionVertical = 1 };

// Where and how big, in page centimetres (label size in millimetres).
struct RegionLegendLayout {
    int perLine = 4; // entries per row (horizontal) or column (vertical); at least 1
    double labelSize = 2.5;
    double boxWidth = 1.0;
    double boxHeight = 0.5;
    double columnSpacing = 1.0;
    double rowSpacing = 0.5;
    int direction = kRegionHorizontal;
    double x = 0.0;
    double y = 0.0;
};

// The first corner of each of `count` boxes; empty when `perLine` is below 1.
std::vector<model::D2DPoint> RegionLegendCorners(std::size_t count, const RegionLegendLayout& layout);

// Fills `group` (page units, base map, movable) with a box and a label per
// drawn entry of `entries`.
void BuildRegionLegend(model::CBaseGroup& group, const std::vector<PolygonParam>& entries,
                       const RegionLegendLayout& layout);

// The legend's group name for the layer `layer`.
QString RegionLegendName(const QString& layer);

// Puts the legend of `layer` on the builder's page (a legend of that layer
// is rebuilt in its place).
mapdlg::LayerBuildResult PlaceRegionLegend(mapdlg::MapLayerBuild& builder, const QString& layer,
                                           const std::vector<PolygonParam>& entries,
                                           const RegionLegendLayout& layout, model::CBaseGroup** placed = nullptr);

} // namespace zr::layout
