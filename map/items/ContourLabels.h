#pragma once
// Contour labels: the level values written along contour lines, with a gap
// cut into each line under its label. The layer's own placement (spaced
// along every line, on straight stretches, apart from one another) and the
// placement where guide lines cross the contours are CContour's PlaceLabels
// and EditLabels; the walk along a line by arc length and the placement core
// (which the rebuild runs on its new features before they join the layer)
// live here.
#include "map/model/Feature.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zr::items {

class CContour;

// Walks `distance` along `line` from `start`, a point on the segment from
// vertex index - 1 to vertex index; negative distances walk backward. A
// closed line (last vertex equal to the first) is walked round its end; an
// open one ends there. The walk fails at the end of an open line and when it
// would come round to the start's segment again (forward: reaching vertex
// index - 1; backward: reaching vertex index). On success `result` is the
// point and `resultIndex` the vertex ending the leg it lies on (forward: the
// later vertex of its segment, backward: the earlier one; a distance of 0
// gives the start and index - 1).
bool WalkAlongPolyline(const zr::model::D2Polyline& line, const zr::model::D2DPoint& start, int index,
                       double distance, zr::model::D2DPoint& result, int& resultIndex);

// The text of a label: the level in fixed notation with `decimals` places
// (negative counts as 0, more than 20 as 20).
QString ContourLabelText(double level, int decimals);

// How the automatic placement finds the labels already placed near a
// candidate: a uniform grid (the layer's way), every label in turn (the same
// answers, slowly) or not at all (every place is free: the benchmark's
// measure of the walk alone).
enum class LabelLookup { Grid, Scan, Free };

// What the automatic placement works on: the curves to label (the first
// CurveCount() at the start; pieces cut off are appended behind them) and
// the annotations already there.
class ContourLabelTarget {
public:
    virtual ~ContourLabelTarget() = default;
    virtual int CurveCount() const = 0;
    virtual zr::model::D2CurveFeature* Curve(int index) const = 0;
    virtual void AddCurve(std::unique_ptr<zr::model::D2CurveFeature> curve) = 0;
    virtual int AnnoteCount() const = 0;
    virtual const zr::model::D2AnnoteFeature* Annote(int index) const = 0;
    virtual void AddAnnote(std::unique_ptr<zr::model::D2AnnoteFeature> annote) = 0;
};

// What the automatic placement writes and where: the label settings of a
// contour layer of any kind, and which levels get labels.
struct ContourLabelStyle {
    double size = 1.0;         // text height, millimetres
    QString font;              // face name; empty keeps the annotation's default
    std::int32_t color = 0;
    // When set, a label colour of 0x1000000 takes the labelled line's colour.
    bool lineColorWhenNone = false;
    bool bold = false;
    // Weight of labels that are not bold; 0 keeps the annotation's default.
    std::int32_t normalWeight = 0;
    int decimals = 1;
    int type = 1;              // 0..3 as CContour::LabelType; others act as 1
    // Whether the lines of a level are labelled (empty: every level).
    std::function<bool(double level)> labelled;
};

// Places labels in `style` on the curves of `target`, with `scaleX` map
// units per page centimetre, stepping the global progress display. False
// when the user cancelled (what was placed so far stays in the target).
bool PlaceContourLabels(const ContourLabelStyle& style, ContourLabelTarget& target, double scaleX,
                        LabelLookup lookup = LabelLookup::Grid);

// Places the labels of `layer`'s settings on the curves of `target`, with
// `scaleX` map units per page centimetre, stepping the global progress
// display. False when the user cancelled (what was placed so far stays in
// the target); true otherwise. A scale or label size that gives no positive
// character width places nothing.
bool PlaceContourLabels(const CContour& layer, ContourLabelTarget& target, double scaleX,
                        LabelLookup lookup = LabelLookup::Grid);

} // namespace zr::items
