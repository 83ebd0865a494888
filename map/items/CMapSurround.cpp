/*
 * Makes the two rectangles of a map frame from the group's page extent and the frame width, which
 * has to be set before Build runs; the border table adds only its type code to a plain group.
 */
#include "map/items/CMapSurround.h"

#include "map/items/MapItemGeometry.h"
#include "map/model/Feature.h"

#include <memory>

namespace zr::items {

CMapSurround::CMapSurround()
{
    type = zr::model::kGroupTypeMapSurround;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CMapSurround::~CMapSurround() = default;

CMapSurround& CMapSurround::operator=(const CMapSurround& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    m_frameWidth = other.m_frameWidth;
    return *this;
}

bool CMapSurround::BuildFrame()
{
    // Read before clearing: the page extent is the frame's outer rectangle.
    const D2DBox outer = pageExtent;
    const double s = m_frameWidth;
    ClearFeatures();
    const auto add = [this](const D2DBox& box, double width) {
        auto curve = std::make_unique<zr::model::D2CurveFeature>();
        curve->lineWidth = width;
        curve->AddPart(RectangleRing(box));
        AddCurve(std::move(curve));
    };
    add(outer, kOuterLineWidth);
    // Each side moves inward by s: an outer box of 0..20 by 0..10 with s = 1.5 gives 1.5..18.5 by
    // 1.5..8.5. With s = 0 both lines lie on the same rectangle.
    add(D2DBox(outer.xmin + s, outer.xmax - s, outer.ymin + s, outer.ymax - s), kInnerLineWidth);
    return true;
}

void CMapSurround::Build(zr::model::ZrBasemap& page)
{
    (void)page;
    BuildFrame();
}

CMapBorderTable::CMapBorderTable() { type = zr::model::kGroupTypeMapBorderTable; }

CMapBorderTable::~CMapBorderTable() = default;

CMapBorderTable& CMapBorderTable::operator=(const CMapBorderTable& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

} // namespace zr::items
