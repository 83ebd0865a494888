#pragma once
// Writing a colour bar (colours with the values that go with them) as one of
// four colour files; the palette (map/items/ColorPalette.h) gives the colour
// numbers of one of them. The writers take plain lists so that any owner of a colour bar can
// use them.
//
// Text files are written with CR LF line ends, which is what the programs
// that read these formats expect.
#include "map/items/ColorPalette.h"
#include "map/items/ColorTemplate.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace zr {

// A colour bar to export: colour k goes with value k when there is one.
struct ColorLegendEntry {
    QString name;
    std::vector<items::ColorRef> colours;
    std::vector<double> values;
};

enum class ColorFileFormat {
    Unknown,
    Vel,  // binary palette-numbered colour file
    Clr,  // text colour map, positions 0..100
    Lvl,  // text level file
    Tbl,  // this system's colour template
};

// By the text after the last '.' of the file name (letter case ignored).
ColorFileFormat ColorFileFormatOf(const QString& fileName);

struct Hsv {
    double h = -1.0;  // degrees 0..360, or -1 for black
    double s = 0.0;
    double v = 0.0;
};
Hsv RgbToHsv(items::ColorRef colour);

// The palette number whose colour lies nearest in the HSV cone; the lower
// number wins a tie; an empty palette gives 1.
int NearestPaletteColor(const ColorPalette& palette, items::ColorRef colour);

// The bytes of each format. The colours are written from the last to the
// first.
QByteArray ColorTblBytes(const std::vector<items::ColorRef>& colours);
QByteArray ColorClrBytes(const std::vector<items::ColorRef>& colours);
QByteArray ColorLvlBytes(const std::vector<items::ColorRef>& colours, const std::vector<double>& values);
// Empty when there are more colours than the format's 16-bit count holds.
QByteArray ColorVelBytes(const std::vector<items::ColorRef>& colours, const std::vector<double>& values,
                         const ColorPalette& palette);

// Writes the colour file of `format` at `path`, replacing any file there;
// the file appears whole or not at all. False when it cannot be written or
// the format is unknown.
bool WriteColorFile(const QString& path, ColorFileFormat format, const ColorLegendEntry& legend,
                    const ColorPalette& palette);

} // namespace zr
