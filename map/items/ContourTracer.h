#pragma once
// Contour tracing of a GridMatrix: filled bands and lines for plan-map
// contour layers, lines at a level list for section contour layers, and 3-D
// curves whose heights come from a second grid. GDAL's marching-squares
// generator does the tracing on an in-memory dataset that wraps the grid's
// own buffer; the writers here map its lines to map coordinates and give
// every feature the attributes of its level.
//
// Node placement: the node of column c whose row is k rows north of the
// southern row lies at (originX + (c + 0.5)·cellWidth,
// originY + (k + 0.5)·cellHeight), half a cell further than the node
// geometry GridMatrix samples with.
#include "map/items/ColorTemplate.h"

#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace zr::items {

class GridMatrix;

// The settings of a plan contour layer that tracing and the level rules read.
struct ContourParams {
    int levelMode = 0;     // 0 interval, 1 exponential, 2 custom list
    double baseLevel = 0.0;
    double interval = 1.0; // also the base of exponential levels
    int majorSpacing = 0;  // every N-th interval level is major; 0: all major
    bool fill = false;
    int lineColorMode = 1; // 0 no lines, 1 major/minor colours, 2 linear classes, 3 quantile classes
    int smoothing = 0;     // 0 none, 1 slight, 2 general, 3 strong
    double majorWidth = 1.0;
    int majorStyle = -1;
    ColorRef majorColor = 0;
    double minorWidth = 1.0;
    int minorStyle = -1;
    ColorRef minorColor = 0;
    std::vector<double> customLevels;
    std::vector<ColorRef> customFillColors;
    std::vector<ColorRef> customLineColors;
    std::vector<double> customLineWidths;
    std::vector<int> customLineStyles;
    QString gridProj4;
    std::vector<ColorRef> lineClassColors;
    std::vector<double> lineClassBounds;
    std::vector<ColorRef> fillClassColors;
    std::vector<double> fillClassBounds;

    bool IsMajorLevel(double level) const;
    ColorRef GetLevelFillColor(double level) const;
    ColorRef GetLevelLineColor(double level) const;
    double GetLevelLineWidth(double level) const;
    int GetLevelLineStyle(double level) const;
};

// Colour of `level` among classes: the first class whose bounds hold it (a
// level on an inner bound takes the lower class); below the first bound the
// first colour, above the last bound the last colour; 0 otherwise, and never
// a read outside either list.
ColorRef ClassColor(const std::vector<double>& bounds, const std::vector<ColorRef>& colours, double level);

constexpr ColorRef kNoColor = 0x1000000;

struct ContourCurve {
    double value = 0.0;
    ColorRef lineColor = 0;
    double lineWidth = 1.0;
    int lineStyle = -1;
    std::vector<QPointF> points;
};

struct ContourPolygon {
    double value = 0.0;
    ColorRef fillColor = 0;
    ColorRef outlineColor = kNoColor;
    std::vector<QPointF> ring;
    double area = 0.0; // |area| of the ring as made
};

// A plan contour layer as the tracer sees it. Polygons arrive in the layer's
// final order (decreasing area, a later polygon before earlier ones of equal
// area) after every curve of the trace's polygon run.
class ContourLayerTarget {
public:
    virtual ~ContourLayerTarget() = default;
    virtual const ContourParams& Params() const = 0;
    virtual void AddCurve(ContourCurve curve) = 0;
    virtual void AddPolygon(ContourPolygon polygon) = 0;
    // Map-model services. The vertex transform into the page's system when
    // the grid lies in geographic coordinates and the page is projected
    // (none: no reprojection).
    virtual std::function<void(double& x, double& y)> Reprojection() const { return {}; }
    // Rebuilds the points as a spline with `pointsPerSegment` points per
    // segment; without a model at hand the points stay as they are.
    virtual void Smooth(std::vector<QPointF>& points, int pointsPerSegment) const
    {
        (void)points;
        (void)pointsPerSegment;
    }
};

// A target that keeps what it gets (previews, tests, measurements).
class ContourCollection : public ContourLayerTarget {
public:
    ContourParams params;
    std::vector<ContourCurve> curves;
    std::vector<ContourPolygon> polygons;

    const ContourParams& Params() const override { return params; }
    void AddCurve(ContourCurve curve) override { curves.push_back(std::move(curve)); }
    void AddPolygon(ContourPolygon polygon) override { polygons.push_back(std::move(polygon)); }
};

struct SectionCurve {
    double value = 0.0;
    double tension = 0.3;
    bool styled = false; // false: colour and width keep the curve's defaults
    ColorRef lineColor = 0;
    double lineWidth = 0.0;
    std::vector<QPointF> points; // in the traced grid's coordinates
};

class SectionContourTarget {
public:
    virtual ~SectionContourTarget() = default;
    // Attributes per entry of the level list the trace is given.
    virtual const std::vector<ColorRef>& LineColors() const = 0;
    virtual const std::vector<double>& LineWidths() const = 0;
    virtual void AddCurve(SectionCurve curve) = 0;
};

// Points in world coordinates. Doubles: a float steps by 0.25 m at a
// northing of 3.5e6, which would shift every vertex of a survey's contours.
struct Contour3DCurve {
    double value = 0.0;
    std::vector<std::array<double, 3>> points;
};

class Contour3DTarget {
public:
    virtual ~Contour3DTarget() = default;
    virtual void AddFeature(Contour3DCurve curve) = 0;
};

// Plan contours: bands first (when the fill flag is set), then lines (when
// the line colour mode is not 0 or the levels are custom). False when the
// user cancelled, the levels were refused, or neither run was made; what was
// traced before a cancel is still written.
bool TraceContours(const GridMatrix& grid, ContourLayerTarget& layer);

// Lines at `levels` (the section layer's own list), in grid coordinates.
bool TraceSectionContours(const GridMatrix& grid, const std::vector<double>& levels, SectionContourTarget& layer);

// Interval lines of `contourGrid` as 3-D curves with heights sampled from
// `surfaceGrid`; vertices without a height are left out. Steps the progress
// display its caller opened.
bool Trace3DContours(const GridMatrix& contourGrid, const GridMatrix& surfaceGrid, double interval, double baseLevel,
                     double missingValue, Contour3DTarget& layer);

// Puts polygons listed in the order they were made into layer order:
// decreasing area, a later polygon before earlier ones of equal area.
void OrderPolygonsByArea(std::vector<ContourPolygon>& polygons);

} // namespace zr::items
