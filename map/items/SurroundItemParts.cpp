/*
 * Builds the text, line and filled-ring features of page items and hands finished ones to a group.
 * Each feature is marked pageUnits and fully set up before it is moved into the group, because the
 * local pointer is empty after the move. PageText returns its annotation unattached, so a caller
 * can still adjust it before AddMeasuredText measures and adds it.
 */
#include "map/items/SurroundItemParts.h"

#include "map/model/ZrBase.h"


namespace zr::items::surround {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

std::unique_ptr<D2AnnoteFeature> PageText(const QString& text, double x, double y, double sizeMm, int anchor)
{
    auto a = std::make_unique<D2AnnoteFeature>();
    a->pageUnits = true;
    a->x = x;
    a->y = y;
    a->SetFaceName(QStringLiteral("Arial"));
    a->anchor = anchor;
    a->size = sizeMm;
    a->color = kBlack;
    a->SetText(text);
    return a;
}

void AddMeasuredText(zr::model::CBaseGroup& group, std::unique_ptr<D2AnnoteFeature> text,
                     const zr::model::ZrBase* page)
{
    // The box is taken from the text as it stands, so changes to the text belong before this call;
    // the move below empties the pointer.
    text->SetBoundRect(text->GetTextExtent(page ? page->GetScaleX() : 1.0));
    group.AddAnnote(std::move(text));
}

namespace {

// Points go in as listed and no closing point is appended, for rings as well as for lines.
std::unique_ptr<D2Polyline> SurroundPolyline(std::initializer_list<D2DPoint> points)
{
    auto part = std::make_unique<D2Polyline>();
    part->Reserve(static_cast<int>(points.size()));
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    return part;
}

} // namespace

void AddLine(zr::model::CBaseGroup& group, std::initializer_list<D2DPoint> points, double widthMm)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->pageUnits = true;
    curve->lineWidth = widthMm;
    curve->AddPart(SurroundPolyline(points));
    group.AddCurve(std::move(curve));
}

void AddRing(zr::model::CBaseGroup& group, std::initializer_list<D2DPoint> points, std::int32_t fillColor,
             double borderWidthMm)
{
    auto polygon = std::make_unique<D2PolygonFeature>();
    polygon->pageUnits = true;
    polygon->fillColor = fillColor;
    polygon->lineColor = kBlack;
    polygon->lineWidth = borderWidthMm;
    polygon->AddPart(SurroundPolyline(points));
    group.AddPolygon(std::move(polygon));
}

} // namespace zr::items::surround
