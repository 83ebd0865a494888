#pragma once
// Window-aligned text in a GL frame: the text is rasterised once with
// QPainter into an image (cached by face, pixel size, text and colour) and
// drawn with glDrawPixels at the current raster position, which then moves
// on by the text's advance. Nothing is drawn while the raster position is
// invalid (clipped). The cache holds images only, no GL names, so it is
// valid in every context.
#include <QColor>
#include <QImage>
#include <QString>

namespace zr::scene3d {

// The image of a text: height = pixel size, baseline at the ascent, RGB the
// colour, alpha the coverage; rows bottom-up as glDrawPixels reads them.
// Its width is the text's advance (at least 1 pixel).
QImage BitmapTextImage(const QString& face, int pixelSize, const QString& text, QColor colour);

// Draws at the current raster position (needs a current context).
void DrawBitmapText(const QString& face, int pixelSize, const QString& text, QColor colour);

// Images held by the cache (tests).
int BitmapTextCacheSize();

} // namespace zr::scene3d
