#pragma once
// The program's colour palette: the "PCOLOR 3" file beside the program that
// turns the colour numbers of other programs' files into colours. Palette
// numbers are 1-based.
#include "map/items/ColorTemplate.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace zr {

// One palette colour, each channel 0..255.
struct PaletteRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};
using ColorPalette = std::vector<PaletteRgb>;

// The palette file of the program folder: "ColorTbl_Zoral.ini", or
// "ColorTbl.ini" for the plain palette.
QString PaletteFilePath(bool zoralPalette = true);

// Reads a palette file. True when it opens and starts with "PCOLOR 3";
// otherwise false with an empty palette. Entries past the end of the file,
// or more than the file's count, are never read.
bool ReadPalette(const QString& path, ColorPalette& palette);
bool ReadPaletteBytes(QByteArrayView bytes, ColorPalette& palette);

// Colour of palette number 1..count; any other number gives white.
items::ColorRef GetPaletteColor(const ColorPalette& palette, int number);

} // namespace zr
