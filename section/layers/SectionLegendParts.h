#pragma once
// What the two section legends share: the sample column of the legend
// rectangle, page-unit labels measured as a drawing measures them, and the
// rectangle's moving and scaling with the page.
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zr::section::legend {

// The column the samples (boxes, lines) stand in: from 10 % to 40 % of the
// rectangle's width, over its whole height (y0 the top edge).
struct SampleColumn {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};
SampleColumn ColumnOf(const zr::model::D2DBox& rect);

// Labels stand on the right of the sample column: the middle of the text's
// left edge lies on the point.
inline constexpr int kLabelAnchor = 6;

// Adds a page-unit label in the annotation's default face and colour at
// (x, y) with the given anchor code and height (millimetres), its box
// measured at the owner page's horizontal scale (1 without a page).
void AddLabel(zr::model::CBaseGroup& group, const QString& text, double x, double y, double sizeMm, int anchor);

// AddLabel without the measuring: the label is returned for MeasureLabels,
// which measures a legend's labels together (one font set-up for all).
zr::model::D2AnnoteFeature* AddUnmeasuredLabel(zr::model::CBaseGroup& group, const QString& text, double x, double y,
                                               double sizeMm, int anchor);
// Stores the boxes of labels added to `group` by AddUnmeasuredLabel, as
// AddLabel would have measured each.
void MeasureLabels(const zr::model::CBaseGroup& group, const std::vector<zr::model::D2AnnoteFeature*>& labels);
// The scale MeasureLabels measures a group's labels at: the owner page's
// horizontal scale, 1 without a page.
double LabelScale(const zr::model::CBaseGroup& group);

// Adds a page-unit curve of one part through the points (an empty part
// for none); returns it.
zr::model::D2CurveFeature* AddCurve(zr::model::CBaseGroup& group, std::initializer_list<zr::model::D2DPoint> points);

// Adds a page-unit polygon of one ring through the points, filled with
// fillColor and without an outline.
void AddBox(zr::model::CBaseGroup& group, std::initializer_list<zr::model::D2DPoint> points, std::int32_t fillColor);

} // namespace zr::section::legend
