#pragma once
// Pattern fills of polygons (fill styles 0 and above): a light grey fill or
// one of six hatches, one of them overlaid with a grid of letters. The
// polygon renderer and the symbol samples paint through FillPolygonPattern.
#include <QColor>
#include <QPoint>

class QBrush;
class QPainter;

namespace zr::model {

// Pattern codes.
inline constexpr int kPatternGrey = 0;
inline constexpr int kPatternLightHorizontal = 1;
inline constexpr int kPatternDotsWithLetters = 2;
inline constexpr int kPatternBricks = 3;
inline constexpr int kPatternHorizontal = 4;
inline constexpr int kPatternDashedVertical = 5;
inline constexpr int kPatternSparseDots = 6;
inline constexpr int kPatternCount = 7; // 0..6 fill; others draw the outline only

// The brush of a fill pattern, foreground hatch on background; pattern 0
// ignores the colours. A Qt::NoBrush brush for patterns without a fill.
QBrush PatternBrush(int pattern, const QColor& foreground, const QColor& background);

// Draws the ring `points[0..count)` (device pixels) as an open black
// one-pixel polyline and fills it closed with `pattern` over it. The caller
// closes the ring by repeating its first point if it wants a closed outline.
// The letter grid of pattern 2 is clipped to the ring within the painter's
// own clip. The painter's state is restored, except that after the letter
// grid text antialiasing stays on for later text on the same painter. A null
// painter, null points or count < 1 draw nothing.
void FillPolygonPattern(int pattern, const QPoint* points, int count, QPainter* painter,
                        const QColor& foreground, const QColor& background);

} // namespace zr::model
