#pragma once
// Draws the polygons of a polygon file (".ply") on a map page as one new
// layer "PLY_<file name less its extension>": polygons or open polylines, one
// feature per polygon or one feature holding them all, in the page's data
// coordinates or in page units, optionally cut to the map frame. The layer is
// built completely before the page is touched; a file that cannot be read or
// holds no vertex leaves the page and its undo history as they were.
#include "libs/linedb/CZoralMath.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zr {
class CMapDoc;
}
namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr::polygon {

struct PolygonDrawOptions {
    bool pageUnits = false;  // coordinates are page units, else map data units
    bool clipToFrame = false;
    bool asPolyline = false; // open curves instead of filled polygons
    bool oneFeature = false; // every polygon a part or ring of one feature
    double lineWeight = 0.15;
    std::uint32_t lineColor = 0;          // 0x00BBGGRR
    std::uint32_t fillColor = 0xFFFFFF;   // kNoColor: no fill
};

// "PLY_" followed by the file's name less its last four characters.
QString PolygonLayerName(const QString& path);

// The layer of the polygons held as a flat vertex list and one count per
// polygon (as CZoralMath::ReadPlyFile gives them). Null when the counts do
// not describe the list exactly (a negative count, a sum other than the
// list's length) or when there is no vertex.
std::unique_ptr<zr::model::CBaseGroup> BuildPolygonLayer(const QString& name, const std::vector<Point2d>& points,
                                                         const std::vector<int>& counts,
                                                         const PolygonDrawOptions& options);

enum class PolygonDrawStatus {
    Drawn,      // the layer is on the page
    ReadFailed, // the file could not be read or is not a polygon file
    Empty,      // the file holds no vertex
};

// Reads `path`, builds the layer, cuts it to the page's data rectangle (data
// units) or page rectangle (page units) when asked, then, inside the
// document's edit scope, puts it on the page (a layer of the same name is
// replaced, its removal recorded), records the addition in the page's undo
// history and marks the document modified. `beforeChange` runs inside the
// scope just before the page changes (the view stops CAD editing there).
PolygonDrawStatus DrawPolygonFileOnPage(zr::CMapDoc* doc, zr::model::ZrBasemap& page, const QString& path,
                                        const PolygonDrawOptions& options,
                                        const std::function<void()>& beforeChange = {});

} // namespace zr::polygon
