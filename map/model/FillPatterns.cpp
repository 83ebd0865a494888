#include "FillPatterns.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QStaticText>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace zr::model {

// Helpers carry their own namespace name: the library is built as one unity
// source, where anonymous namespaces of different files meet.
namespace fillpatterns_impl {

// The hatches as 8 x 8 cells, one byte a row, the high bit leftmost; a set
// bit is foreground. Qt's own pattern styles would only come close (its
// horizontal pattern has the spacing of pattern 4 but there is no light
// horizontal, dashed vertical or brick style, and its dot densities are
// 6 % and 37 %), and they leave the background to the painter's background
// mode; a texture painted in both colours is exact and takes the alpha of
// each colour as it comes.
using HatchCell = std::uint8_t[8];

// 1: thin horizontal lines every 4 pixels.
constexpr HatchCell kLightHorizontal = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
// 2: about 40 % dots: every other pixel on even rows, every fourth on odd
// rows, staggered (24 of 64 pixels).
constexpr HatchCell kDots40 = {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11};
// 3: horizontal bricks 8 long and 4 high, each row offset by half a brick.
constexpr HatchCell kBricks = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
// 4: horizontal lines every 8 pixels.
constexpr HatchCell kHorizontal = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// 5: vertical dashes 4 long, every 4 pixels, neighbours offset by a dash.
constexpr HatchCell kDashedVertical = {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08};
// 6: 5 % dots: three pixels of 64, spread out.
constexpr HatchCell kDots5 = {0x80, 0x00, 0x00, 0x08, 0x00, 0x00, 0x20, 0x00};

const std::uint8_t* HatchFor(int pattern)
{
    switch (pattern) {
    case 1: return kLightHorizontal;
    case 2: return kDots40;
    case 3: return kBricks;
    case 4: return kHorizontal;
    case 5: return kDashedVertical;
    case 6: return kDots5;
    default: return nullptr;
    }
}

QImage HatchImage(const std::uint8_t* cell, const QColor& foreground, const QColor& background)
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb fg = qPremultiply(foreground.rgba());
    const QRgb bg = qPremultiply(background.rgba());
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 8; ++x)
            line[x] = (cell[y] & (0x80 >> x)) ? fg : bg;
    }
    return img;
}

// Pattern 2 writes a grid of letters over its dots.
void DrawLetterGrid(QPainter* painter, const QPolygonF& ring, const QRectF& box)
{
    QPainterPath clip;
    clip.addPolygon(ring);
    clip.closeSubpath();
    clip.setFillRule(Qt::WindingFill);
    // Within any clip the caller set (the map frame, a print band).
    painter->setClipPath(clip, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);

    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(15);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(QColor(0, 0, 0));

    const double cellW = box.width() / 20;
    const double cellH = box.height() / 20;
    // Each letter hangs from its cell's corner: its layout box starts at the
    // point. The bottom row starts at the box's lower edge, so it falls
    // outside the polygon and the top strip stays empty. The letter is laid
    // out once; cells whose glyph misses the visible part are skipped.
    QStaticText letter(QStringLiteral("S"));
    letter.setTextFormat(Qt::PlainText);
    letter.prepare(painter->transform(), font);
    const QFontMetricsF metrics(font);
    const QRectF glyph = metrics.boundingRect(QStringLiteral("S")).translated(0, metrics.ascent()).adjusted(-1, -1, 1, 1);
    const QRectF visible = painter->clipBoundingRect();
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            const QPointF corner(box.left() + j * cellW, box.bottom() - i * cellH);
            if (!visible.intersects(glyph.translated(corner)))
                continue;
            painter->drawStaticText(corner, letter);
        }
    }
}

} // namespace fillpatterns_impl

QBrush PatternBrush(int pattern, const QColor& foreground, const QColor& background)
{
    if (pattern == kPatternGrey)
        return QBrush(QColor(0xF5, 0xF5, 0xF5));
    const std::uint8_t* cell = fillpatterns_impl::HatchFor(pattern);
    if (!cell)
        return QBrush(Qt::NoBrush);
    return QBrush(fillpatterns_impl::HatchImage(cell, foreground, background));
}

void FillPolygonPattern(int pattern, const QPoint* points, int count, QPainter* painter, const QColor& foreground,
                        const QColor& background)
{
    if (!painter || !painter->isActive() || !points || count < 1)
        return;
    QPolygonF ring;
    ring.reserve(count);
    for (int i = 0; i < count; ++i)
        ring.append(QPointF(points[i]));
    const QRectF box = ring.boundingRect();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The outline goes first, as drawn (a ring not closed by its caller stays
    // open); the fill then covers its inner half.
    QPen outline(QColor(0, 0, 0));
    outline.setWidthF(1.0);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(ring);

    const QBrush brush = PatternBrush(pattern, foreground, background);
    if (brush.style() != Qt::NoBrush && count >= 3) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        // The brush's cells start at the device origin, so neighbouring
        // polygons' hatches line up.
        painter->setBrushOrigin(0, 0);
        painter->drawPolygon(ring, pattern == kPatternLightHorizontal ? Qt::OddEvenFill : Qt::WindingFill);
        if (pattern == kPatternDotsWithLetters)
            fillpatterns_impl::DrawLetterGrid(painter, ring, box);
    }
    painter->restore();
    if (pattern == kPatternDotsWithLetters && brush.style() != Qt::NoBrush && count >= 3) {
        // Text drawn later on the same painter is antialiased from now on,
        // as after every letter grid.
        painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

} // namespace zr::model
