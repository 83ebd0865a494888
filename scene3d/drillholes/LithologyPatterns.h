#pragma once
// The eight built-in lithology patterns: their names, the colours an entry
// is given when its pattern is chosen, and the 32 x 32 pictures. The
// pictures are drawn by our own painter code as strokes on a background;
// a texture or a dialog's sample takes its two colours from the entry.
//
// Colours are 0x00BBGGRR (red in the low byte), as the settings and the map
// records store them.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace zr::scene3d::drillholes {

inline constexpr int kLithologyPatternSide = 32;

// 8: "Granite", "Sandstone", "Limestone", "Marl", "Mudstone", "Shale",
// "Gravel", "Andesite", in the order every pattern drop-down lists them.
int LithologyPatternCount();
// Empty outside 0 .. count - 1.
QString LithologyPatternName(int index);
// The stroke and background colours an entry takes when its pattern is
// chosen; 0 outside the table.
std::uint32_t LithologyPatternDefaultStroke(int index);
std::uint32_t LithologyPatternDefaultBack(int index);

// The picture of a pattern, 32 x 32 pixels (QImage::Format_ARGB32, opaque):
// every stroke pixel in `stroke`, every other pixel in `back`. A null image
// outside the table.
QImage LithologyPatternImage(int index, std::uint32_t stroke, std::uint32_t back);
// The same picture as RGBA bytes, rows from the top (a texture's image);
// empty outside the table.
QByteArray LithologyPatternRgba(int index, std::uint32_t stroke, std::uint32_t back);

} // namespace zr::scene3d::drillholes
