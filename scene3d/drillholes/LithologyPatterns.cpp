#include "scene3d/drillholes/LithologyPatterns.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <array>
#include <bitset>

namespace zr::scene3d::drillholes {

namespace {

constexpr int kSide = kLithologyPatternSide;
constexpr int kCount = 8;

struct PatternEntry {
    const char* name;
    std::uint32_t stroke;
    std::uint32_t back;
};

constexpr std::array<PatternEntry, kCount> kPatterns = {{
    {"Granite", 0xA6A6A6, 0xCED9DD},
    {"Sandstone", 0x8080FF, 0xDCF0F0},
    {"Limestone", 0xD5FFFF, 0xA0A0A0},
    {"Marl", 0x50FA14, 0x00BDBD},
    {"Mudstone", 0x5F5F5F, 0xAAAAFF},
    {"Shale", 0xA8A8A8, 0xE66E78},
    {"Gravel", 0xFFFFDC, 0x3C7800},
    {"Andesite", 0xA6A6A6, 0xCED9DD},
}};

using Mask = std::bitset<kSide * kSide>;

// Lines every `step` rows across the whole picture: the bedding most
// sediments share.
void Bedding(QPainter& p, int step)
{
    for (int y = 0; y < kSide; y += step)
        p.drawLine(0, y, kSide - 1, y);
}

// The strokes of one pattern in black on white. Every figure is placed so
// that the picture tiles without a seam when the texture repeats.
void PaintPattern(QPainter& p, int index)
{
    switch (index) {
    case 0: // granite: crosses of 5 by 5 on an 8-pixel grid, rows staggered by 4
        for (int row = 0; row < kSide / 8; ++row) {
            const int cy = row * 8 + 3;
            for (int col = 0; col < kSide / 8; ++col) {
                const int cx = (col * 8 + 3 + (row % 2) * 4) % kSide;
                p.drawLine(cx - 2, cy, cx + 2, cy);
                p.drawLine(cx, cy - 2, cx, cy + 2);
            }
        }
        break;
    case 1: // sandstone: bedding every 8 rows, 2 by 2 grains 8 apart, bands staggered by 4
        Bedding(p, 8);
        for (int band = 0; band < kSide / 8; ++band)
            for (int col = 0; col < kSide / 8; ++col)
                p.fillRect(QRect((col * 8 + 2 + (band % 2) * 4) % kSide, band * 8 + 3, 2, 2), Qt::black);
        break;
    case 2: // limestone: brick courses of 8 rows, joints every 16, staggered by 8
        Bedding(p, 8);
        for (int course = 0; course < kSide / 8; ++course)
            for (int x = (course % 2) * 8; x < kSide; x += 16)
                p.drawLine(x, course * 8, x, course * 8 + 7);
        break;
    case 3: // marl: bedding every 8 rows, strokes slanting up to the right 11 apart
        Bedding(p, 8);
        for (int band = 0; band < kSide / 8; ++band)
            for (int x = 2; x < kSide - 4; x += 11)
                p.drawLine(x, band * 8 + 6, x + 4, band * 8 + 2);
        break;
    case 4: // mudstone: bedding every 8 rows, dashes of 4 every 8, bands staggered by 4
        Bedding(p, 8);
        for (int band = 0; band < kSide / 8; ++band)
            for (int col = 0; col < kSide / 8; ++col) {
                const int x = (col * 8 + 2 + (band % 2) * 4) % kSide;
                p.drawLine(x, band * 8 + 4, x + 3, band * 8 + 4);
            }
        break;
    case 5: // shale: fine bedding every 4 rows
        Bedding(p, 4);
        break;
    case 6: // gravel: bedding every 8 rows, outlined pebbles of about 8 by 5, bands staggered
        Bedding(p, 8);
        for (int band = 0; band < kSide / 8; ++band)
            for (int col = 0; col < kSide / 16; ++col)
                p.drawEllipse(QRect(col * 16 + 3 + (band % 2) * 8, band * 8 + 2, 7, 4));
        break;
    case 7: // andesite: V marks, two staggered rows in every 16
        for (int row = 0; row < kSide / 8; ++row) {
            const int top = row * 8 + 2;
            for (int col = 0; col < kSide / 16; ++col) {
                const int x = col * 16 + 2 + (row % 2) * 8;
                p.drawLine(x, top, x + 3, top + 3);
                p.drawLine(x + 3, top + 3, x + 6, top);
            }
        }
        break;
    default:
        break;
    }
}

Mask MakeMask(int index)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 0)); // cosmetic: one pixel wide
        p.setBrush(Qt::NoBrush);
        PaintPattern(p, index);
    }
    Mask mask;
    for (int y = 0; y < kSide; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < kSide; ++x)
            if ((line[x] & 0x00FFFFFFu) == 0)
                mask.set(size_t(y * kSide + x));
    }
    return mask;
}

// The masks are drawn once per process.
const Mask& PatternMask(int index)
{
    static const std::array<Mask, kCount> masks = [] {
        std::array<Mask, kCount> made;
        for (int i = 0; i < kCount; ++i)
            made[size_t(i)] = MakeMask(i);
        return made;
    }();
    return masks[size_t(index)];
}

bool InTable(int index) { return index >= 0 && index < kCount; }

QRgb ColorRefToRgb(std::uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

} // namespace

int LithologyPatternCount() { return kCount; }

QString LithologyPatternName(int index)
{
    return InTable(index) ? QString::fromLatin1(kPatterns[size_t(index)].name) : QString();
}

std::uint32_t LithologyPatternDefaultStroke(int index) { return InTable(index) ? kPatterns[size_t(index)].stroke : 0; }

std::uint32_t LithologyPatternDefaultBack(int index) { return InTable(index) ? kPatterns[size_t(index)].back : 0; }

QImage LithologyPatternImage(int index, std::uint32_t stroke, std::uint32_t back)
{
    if (!InTable(index))
        return {};
    const Mask& mask = PatternMask(index);
    const QRgb strokeRgb = ColorRefToRgb(stroke);
    const QRgb backRgb = ColorRefToRgb(back);
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = mask.test(size_t(y * kSide + x)) ? strokeRgb : backRgb;
    }
    return image;
}

QByteArray LithologyPatternRgba(int index, std::uint32_t stroke, std::uint32_t back)
{
    if (!InTable(index))
        return {};
    const Mask& mask = PatternMask(index);
    QByteArray bytes(kSide * kSide * 4, Qt::Uninitialized);
    char* out = bytes.data();
    for (size_t i = 0; i < size_t(kSide * kSide); ++i) {
        const std::uint32_t c = mask.test(i) ? stroke : back;
        *out++ = char(c & 0xFF);
        *out++ = char((c >> 8) & 0xFF);
        *out++ = char((c >> 16) & 0xFF);
        *out++ = char(0xFF);
    }
    return bytes;
}

} // namespace zr::scene3d::drillholes
