#pragma once
// The mapping block every section layer that plots data keeps: a plotting
// rectangle on the page (centimetres, y growing down the paper) tied to a
// data range in section units (distance along the line, depth or value), and
// the operations on it that every holder shares, whether it derives from
// CSecBaseGroup or keeps the block as a member of its own. Layers built from
// a survey line also keep a SectionLineGeometry, which ties section distance
// to survey (x, y).
#include "map/model/Geometry.h"

#include <vector>

class CArchive;

namespace zr::model {
class CBaseGroup;
}

namespace zr::section {

// Fields in the order the layers' archives store them.
struct SectionFrame {
    // xmin, xmax, ymin (top edge), ymax (bottom edge), page units; empty
    // until a builder or an archive gives it a place.
    zr::model::D2DBox PlotRect;
    // Horizontal data range (logarithms for a logarithmic horizontal axis).
    double DataXMin = 0.0;
    double DataXMax = 1.0;
    double DataYMin = 0.0;
    double DataYMax = 1.0;
    // Page units per data unit, as built.
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    // The horizontal interval currently mapped onto the plot width; the data
    // range unless the layer's view shares a common range.
    double HorzEnd = 1.0;
    double HorzStart = 0.0;
    // Page units per horizontal unit of the current mapping.
    double HorzFactor = 1.0;
};

// One distinct station of a line: survey x and y and its distance along the
// line axis measured from the line's centre (without DistanceOffset).
struct StationPoint {
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;
};

struct SectionLineGeometry {
    // Centroid of the stations in survey coordinates.
    double CentreX = 0.0;
    double CentreY = 0.0;
    // Added to a projected distance to give the horizontal section value.
    double DistanceOffset = 0.0;
    // Line direction, radians counter-clockwise from +X, in (-pi/2, pi/2].
    double AxisAngle = 0.0;
    std::vector<StationPoint> Stations;
};

// ---- moving and scaling -------------------------------------------------

// The rectangle formula every Scale variant applies to each rectangle it
// names: x -> (x - cx) * sx + nx, y -> (y - cy) * sy + ny. An empty box
// stays empty (its sentinels are no place on the page).
void ScaleFrameRect(zr::model::D2DBox& rect, double sx, double sy, double cx, double cy, double nx, double ny);
// Moves a rectangle by a page offset; an empty box stays empty.
void OffsetFrameRect(zr::model::D2DBox& rect, double dx, double dy);

// Scales PlotRect about (cx, cy) by (sx, sy), moving that point to (nx, ny);
// ScaleY times sy, HorzFactor and ScaleX times sx. Data ranges and the
// horizontal interval stay. (Inside a CSecBaseGroup member, call these two
// as zr::section::ScaleFrame / zr::section::OffsetFrame: the virtuals of the
// same name hide them.)
void ScaleFrame(SectionFrame& frame, double sx, double sy, double cx, double cy, double nx, double ny);
// Moves PlotRect by a page offset; nothing else changes.
void OffsetFrame(SectionFrame& frame, double dx, double dy);

// ---- the horizontal range -----------------------------------------------

// False for an interval no mapping can be made of: end equal to start, a
// value that is not finite, or one at the +-3.4e38 "no range" sentinels.
bool IsUsableHorizontalRange(double end, double start);

// The x re-mapping from one horizontal interval to another over the same
// plot width: x' = ((x - xmin) / f0 + s0 - start) * f1 + xmin, f0 and f1 the
// page units per unit of the old and the new interval.
struct HorizontalRemap {
    double xmin = 0.0;
    double f0 = 1.0;
    double s0 = 0.0;
    double start = 0.0;
    double f1 = 1.0;
    double Map(double x) const { return ((x - xmin) / f0 + s0 - start) * f1 + xmin; }
};

// The re-mapping of a plot [xmin, xmax] from [oldStart, oldEnd] onto
// [newStart, newEnd]. False (remap untouched) when either interval is not
// usable or the plot has no width, so that no x would go to infinity.
bool MakeHorizontalRemap(double xmin, double xmax, double oldEnd, double oldStart, double newEnd,
                         double newStart, HorizontalRemap& remap);
// One x re-mapped as MakeHorizontalRemap's mapping does; x itself when no
// mapping can be made.
double RemapHorizontalX(double x, double xmin, double xmax, double oldEnd, double oldStart, double newEnd,
                        double newStart);

// Gives the frame the interval [start, end]: HorzEnd, HorzStart and
// HorzFactor = plot width / (end - start). Returns true with the re-mapping
// of the old onto the new interval for the holder's coordinates. False, and
// the frame unchanged, when the interval is the current one exactly or no
// mapping can be made (see MakeHorizontalRemap).
bool SetFrameHorizontalRange(SectionFrame& frame, double end, double start, HorizontalRemap& remap);

// Re-maps the x of every point, annotation anchor, curve vertex and polygon
// vertex of the group (y stays) and invalidates the moved features' boxes.
void RemapGroupFeaturesX(zr::model::CBaseGroup& group, const HorizontalRemap& remap);
// Re-maps only the curves whose entry in curveFlags is true (a curve beyond
// the list counts as false) and, when movePoints is set, every point
// feature; annotations and polygons stay. Invalidates the moved boxes.
void RemapFlaggedCurvesX(zr::model::CBaseGroup& group, const std::vector<bool>& curveFlags,
                         const HorizontalRemap& remap, bool movePoints);

// ---- point mappings -----------------------------------------------------

// Strictly inside PlotRect: a point on an edge is outside.
bool PtInFrame(const SectionFrame& frame, double x, double y);
// Section coordinates (d, v) to a page point. A d outside the data range
// gives the nearer data bound itself as x (a section value, not its page
// position), and likewise v; callers reject such points with PtInFrame.
zr::model::D2DPoint SectionToPage(const SectionFrame& frame, double d, double v);
// A page point to section coordinates (d, v). A px outside PlotRect gives
// the nearer rectangle side itself as d (a page value), and likewise py.
zr::model::D2DPoint PageToSection(const SectionFrame& frame, double px, double py);

// A survey point (x, y) with a vertical value v to the page through the
// line's axis; no clamping, no logarithm.
void WorldToPage(const SectionFrame& frame, const SectionLineGeometry& geometry, double x, double y, double v,
                 double& px, double& py);
// The inverse: the page point's section distance interpolated along the
// line's stations (InterpolateXYAtStation), and its vertical value.
void PageToWorld(const SectionFrame& frame, const SectionLineGeometry& geometry, double px, double py, double& x,
                 double& y, double& v);

// ---- archives -----------------------------------------------------------

// A layer's rectangle on the page as its record stores it: xmin, xmax,
// ymin, ymax as doubles.
void WriteSectionRect(CArchive& ar, const zr::model::D2DBox& r);
void ReadSectionRect(CArchive& ar, zr::model::D2DBox& r);

// The thirteen frame values as doubles in field order. Reading from
// archives that predate the horizontal interval (withHorizontalRange false)
// reads the first ten and leaves HorzEnd, HorzStart and HorzFactor as they
// are. A truncated record throws CArchiveException and leaves the frame as
// it was.
void WriteSectionFrame(CArchive& ar, const SectionFrame& frame);
void ReadSectionFrame(CArchive& ar, SectionFrame& frame, bool withHorizontalRange = true);

// CentreX, CentreY, DistanceOffset, AxisAngle, an int station count and per
// station x, y, distance. The count is checked against the bytes left
// before anything is allocated; a damaged record throws CArchiveException
// and leaves the geometry as it was.
void WriteSectionLineGeometry(CArchive& ar, const SectionLineGeometry& geometry);
void ReadSectionLineGeometry(CArchive& ar, SectionLineGeometry& geometry);

} // namespace zr::section
