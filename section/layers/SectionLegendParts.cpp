/*
 * Builds the page-unit features a legend is drawn from: labels, curves and filled boxes, each made
 * complete and then handed to the group. Labels can be added first and measured afterwards in one
 * batch, and the single-label path runs through the same two steps, so both give the same boxes.
 * Curves and boxes get their vertices from one shared helper.
 */
#include "section/layers/SectionLegendParts.h"

#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"

#include <memory>
#include <utility>
#include <vector>

namespace zr::section::legend {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

namespace {

// Takes the points in the order given and doesn't repeat the first one at the end; an empty list
// gives a part without vertices.
std::unique_ptr<D2Polyline> PartThrough(std::initializer_list<D2DPoint> points)
{
    auto part = std::make_unique<D2Polyline>();
    part->Reserve(static_cast<int>(points.size()));
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    return part;
}

} // namespace

SampleColumn ColumnOf(const D2DBox& rect)
{
    const double w = rect.xmax - rect.xmin;
    // For a rectangle from x = 10 to x = 60 the width is 50, so the column runs from 15 to 30.
    return SampleColumn{rect.xmin + 0.1 * w, rect.xmin + 0.4 * w, rect.ymin, rect.ymax};
}

void AddLabel(zr::model::CBaseGroup& group, const QString& text, double x, double y, double sizeMm, int anchor)
{
    // The inner call runs first, so the label is in the group, with its text and size set, before
    // it is measured.
    MeasureLabels(group, {AddUnmeasuredLabel(group, text, x, y, sizeMm, anchor)});
}

D2AnnoteFeature* AddUnmeasuredLabel(zr::model::CBaseGroup& group, const QString& text, double x, double y,
                                    double sizeMm, int anchor)
{
    auto label = std::make_unique<D2AnnoteFeature>();
    label->pageUnits = true;
    label->x = x;
    label->y = y;
    label->anchor = anchor;
    label->size = sizeMm;
    label->SetText(text);
    // Taken before the move, which leaves `label` null. The group owns the label from then on, so
    // the returned pointer is good only while the group keeps it.
    D2AnnoteFeature* added = label.get();
    group.AddAnnote(std::move(label));
    return added;
}

void MeasureLabels(const zr::model::CBaseGroup& group, const std::vector<D2AnnoteFeature*>& labels)
{
    // The scale is looked up once and applies to the whole batch, so the labels should belong to
    // this group.
    D2AnnoteFeature::StoreTextExtents(labels.data(), labels.size(), LabelScale(group));
}

double LabelScale(const zr::model::CBaseGroup& group)
{
    const zr::model::ZrBase* page = group.GetOwner();
    return page ? page->GetScaleX() : 1.0;
}

D2CurveFeature* AddCurve(zr::model::CBaseGroup& group, std::initializer_list<D2DPoint> points)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->pageUnits = true;
    curve->AddPart(PartThrough(points));
    // The caller gets the pointer to set the line's style, which is left at the feature's defaults
    // here.
    D2CurveFeature* added = curve.get();
    group.AddCurve(std::move(curve));
    return added;
}

void AddBox(zr::model::CBaseGroup& group, std::initializer_list<D2DPoint> points, std::int32_t fillColor)
{
    auto box = std::make_unique<D2PolygonFeature>();
    box->pageUnits = true;
    box->fillColor = fillColor;
    // Without an outline, neighbouring boxes meet with no line drawn between them.
    box->lineColor = zr::model::kNoColor;
    box->AddPart(PartThrough(points));
    group.AddPolygon(std::move(box));
}

} // namespace zr::section::legend
