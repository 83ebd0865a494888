#pragma once
// Line types of curves and polygon borders. Negative types are dash styles
// the curve renderer puts on its pen; types 0 and above are drawn here by
// DrawDecoratedLine: fixed-pixel dash patterns (2, 30, 31, 32), a plain round
// line (0 and every type without a rule of its own) and lines whose ornaments
// (ticks, arrows, barbs, side strokes) repeat along the line (1, 3..7).
// Ornaments are laid out in device pixels on the already transformed points.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QVector>

class QPainter;
class QPen;

namespace zr::model {

class MapDrawContext;

// The dash styles the line property dialogs offer.
inline constexpr int kFirstDialogLineType = -6; // "Long Dash Dot"
inline constexpr int kLastDialogLineType = -1;  // "Solid"

// Dialog name of a line type in the given language (true English, false
// Chinese); empty for types outside -6..-1.
QString LineTypeName(int type, bool english);
// The same in the process language (zr::IsEnglish()).
QString LineTypeName(int type);

// Pen width in device pixels of a curve whose line width is `lineWidthMm`
// millimetres: through the context's page conversion, or taken as pixels when
// there is no context. A width of 0 or less (or not a number) gives 1.
double LinePixelWidth(double lineWidthMm, const MapDrawContext* dc);

// The dash step o in device pixels of a dash-style type (-2..-6) for a curve
// with the given dash unit; without a context (symbol samples) the unit is
// scaled by a fixed factor instead. 0 for every other type.
double DashStepPixels(int type, double dashUnit, const MapDrawContext* dc);

// The dash pattern (QPen::setDashPattern, multiples of the pen width) of a
// dash-style type -2..-6 at step o pixels and pen width w pixels, so an entry
// k*o/w is k*o pixels long whatever the width. Empty (solid) for -1, every
// other type, or a step or width that is not a positive finite number.
QVector<qreal> DashPatternForLineType(int type, double o, double w);

// The fixed-pixel patterns of types 2, 30, 31 and 32 at pen width w; empty
// for any other type.
QVector<qreal> FixedDashPatternForLineType(int type, double w);

// The pen the curve renderer draws a negative-type curve with: colour,
// width w, the dash pattern of the type at step o, rounded joins. Dashed pens
// get flat caps so every dash and gap is exactly as long as its pattern entry
// (rounded caps would lengthen each dash by a pen width); solid pens get
// rounded caps.
QPen DashStylePen(int type, const QColor& color, double w, double o);

// A polygon with a pattern fill draws its border through DrawDecoratedLine
// with the border type mapped onto the fixed-pixel patterns: -2 -> 30,
// -3 -> 31, -4 -> 32, anything else -> 0.
int PatternBorderLineType(int borderType);

// Draws the polyline `points[0..count)` (device pixels) with line type
// `type` >= 0 in `color` at pen width `width` pixels (1 when 0 or less).
// Ornament lengths are pixels at scale 1 multiplied by `scale`; p1 is the
// period, p2 the tick length, p3 the width of the decorated stretch inside a
// period (type 3 and 6 ignore them). Antialiased; the painter's pen, brush
// and hints are restored. A null painter, null points or count < 2 draw
// nothing. Only periods near the painter's visible area (its clip, else its
// device) get their ornaments drawn, and the walk stops after a bounded
// number of periods, so a tiny period on a huge line cannot stall the caller.
// Arrowheads are filled triangles at least 4 px long, growing with the width.
void DrawDecoratedLine(int type, const QPoint* points, int count, double scale, QPainter* painter,
                       const QColor& color, double width, double p1, double p2, double p3);

// The point `distance` pixels perpendicular to the segment (x1,y1)-(x2,y2)
// from its first point (end == 1) or its second (any other end). Side 0 lies
// to the right of the direction of travel as seen on the screen (y down),
// side 1 to the left. Coordinates are truncated toward zero.
QPoint OffsetPointFromSegment(int x1, int y1, int x2, int y2, int side, int end, double distance);
// The same in floating point, without truncation (offset polylines).
QPointF OffsetPointFromSegmentF(double x1, double y1, double x2, double y2, int side, int end,
                                double distance);

// Where the infinite lines through segment A (ax1,ay1)-(ax2,ay2) and segment
// B cross. False for two vertical lines or two lines of equal slope. A first
// segment that is a single point is returned when it lies on line B, false
// otherwise.
bool IntersectLines(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                    double bx2, double by2, double* x, double* y);

} // namespace zr::model
