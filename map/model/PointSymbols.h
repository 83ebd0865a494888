#pragma once
// Point symbols. A negative code picks one of fifteen built-in figures, a
// code of 0 or more a special symbol. The built-in figures come in two sets
// that draw the same named shapes with their own geometry:
//  - the crisp set (antialiasing off, integer device pixels), used by the
//    group's crisp drawing; a positive angle turns it clockwise on screen;
//  - the smooth set (antialiasing on, float device pixels, the group's
//    opacity as alpha), used by the group's smooth drawing and by the symbol
//    lists; its frame figures turn counter-clockwise with a positive angle.
// Special symbols exist only in the smooth set.
//
// Every function here saves and restores the painter state it changes and
// draws nothing for a null painter or for sizes, angles or positions that
// are not finite numbers (they come from files).
#include <QColor>
#include <QPoint>
#include <QPointF>

#include <cstdint>

class QPainter;

namespace zr::model {

class MapDrawContext;
class D2PointFeature;

// The built-in codes run from kPointSymbolFirst down to kPointSymbolLast.
// Their names for the symbol lists are the shared vocabulary's:
// zr::PointSymbolName(zr::PositionFromStyleCode(code)) (platform/text/ZrVocabulary.h).
inline constexpr int kPointSymbolFirst = -1;
inline constexpr int kPointSymbolLast = -15;
inline bool IsBuiltInPointSymbol(int code) { return code <= kPointSymbolFirst && code >= kPointSymbolLast; }

enum PointSymbolCode : int {
    kSymCircle = -1,
    kSymDot = -2,
    kSymCross = -3,
    kSymX = -4,
    kSymRectangle = -5,
    kSymTriangle = -6,
    kSymInvertedTriangle = -7,
    kSymHexagon = -8,
    kSymSmallRectangle = -9,
    kSymRhombus = -10,
    kSymDrillHole = -11,
    kSymMine = -12,
    kSymDryWell = -13,
    kSymOilWell = -14,
    kSymLongLine = -15,
};

// Special symbol codes that draw a figure; 0 and 5 and above draw nothing.
enum SpecialPointSymbolCode : int {
    kSpecialStar = 1,
    kSpecialInvertedT = 2,
    kSpecialTriangleOutline = 3,
    kSpecialFilledTriangle = 4,
};

// Crisp figure of a built-in code centred on device pixel `centre`.
// halfSize is the truncated half size r in pixels; the outline pen is
// trunc(r * lineWidthRatio) wide in the line colour and the figure lies at
// r minus that width. Below a half size of 2 the figure becomes a 2 x 2
// block whose lower-right pixel is the centre. Code -15 (a vertical line of
// length 2r) ignores the angle and the ratio and is drawn in the fill colour
// with a pen of hairlineWidth pixels (0.1 mm on the device; 0 = one pixel).
// Colours are 0x00BBGGRR; a fill colour of kNoColor or above leaves the
// figures hollow. Codes outside -15..-1 draw nothing.
void DrawGdiPointSymbol(QPainter* dc, int code, QPoint centre, int halfSize, double angle,
                        std::int32_t fillColor, std::int32_t lineColor, float lineWidthRatio,
                        int hairlineWidth);

// Smooth figure of a built-in code centred on `centre`, half size R in
// pixels, pen R * lineWidthRatio. Colours are 0x00BBGGRR with `opacity`
// (0..255) as alpha; a colour of kNoColor or above is not drawn. Below a
// half size of 2 the figure becomes a square of side max(R, 1) whose
// top-left corner is the centre. Codes outside -15..-1 draw nothing.
void DrawGdiPlusPointSymbol(QPainter* g, int code, QPointF centre, float halfSize, double angle,
                            std::int32_t fillColor, std::int32_t lineColor, float lineWidthRatio,
                            int opacity);

// Special symbol `code` of radius size * scale device pixels centred on
// `centre`, turned by `angle` radians: 1 filled star (in the line colour),
// 2 inverted T, 3 triangle outline, 4 filled triangle. The colours are used
// as given, alpha included. The pen is penWidth pixels wide with square caps
// and round joins. Other codes draw nothing. Always returns 0.
int DrawSpecialPointSymbol(int code, QPoint centre, double scale, double angle, QPainter* g,
                           QColor lineColor, QColor fillColor, double penWidth, float size);

// The sample a symbol list paints in a cell: built-in codes as a default
// point (white fill, black outline, half size 10 pixels), special codes
// black at radius 12 with a 4-pixel pen.
void DrawPointSymbolSample(QPainter* g, int code, QPoint cellCentre);

// A point feature through the two sets: position, size, angle, colours,
// ratio and scale factor taken from the feature. Crisp drawing needs the
// context (none draws nothing) and draws built-in codes only. Smooth drawing
// without a context takes the feature's x and y as device pixels and size
// as twice the half size in pixels; codes 0 and up go to the special
// symbols with scale = zoom * the feature's scale factor (1 without a
// context). Both return true.
bool DrawPointFeatureGdi(QPainter* dc, const D2PointFeature& point, const MapDrawContext* ctx);
bool DrawPointFeatureGdiPlus(QPainter* g, const D2PointFeature& point, const MapDrawContext* ctx,
                             int opacity);

} // namespace zr::model
