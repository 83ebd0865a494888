#pragma once
// The property file (".pro") of a grid image: its colours, colouring range,
// display settings and coordinate system, so reopening a grid shows it as it
// was left. Binary, little-endian, front to back:
//   8    version tag "PRO3.0" (or "PRO2.0" when read) + zero bytes
//   41   "hashcode:" + identifier, zero-terminated unless it fills the field
//   4    N, the number of colours (int32)
//   3N   colours, red green blue
//   8+8  colouring minimum and maximum (float64)
//   4+4  transform, reserved (int32)
//   96   colour-processing record (CImgColorToolData)
//   256  coordinate-system name, zero-terminated
//   512  projection parameters (proj4), zero-terminated
//   512  "PRO3.0" only: second projection-parameter text
// Other readers look only at the fixed positions above, so the layout must
// not move. Texts are UTF-8.
#include "libs/raster/ColorTemplate.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Colour-processing parameters, kept byte for byte. Only the first fields
// are used here; the rest is reserved and written as zeros.
struct CImgColorToolData {
    static constexpr int kBytes = 96;
    std::int32_t transform = 0;
    double transparency = 0.0;
    std::array<unsigned char, kBytes> raw{}; // as read; rewritten from the fields on save
};

struct GridProperty {
    QByteArray version = "PRO3.0";
    QByteArray identifier;
    std::vector<zr::ColorRef> colours;
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    std::int32_t transform = 0;
    CImgColorToolData tool;
    QString coordSystemName;
    QString projParams;
    QString projParams2;
};

struct GridPropertyResult {
    bool ok = true;
    QString english;
    QString chinese;
};

// Reads a property file. Anything damaged or cut short gives a message and
// leaves `out` untouched.
GridPropertyResult ReadGridProperty(const QString& path, GridProperty& out);
// Writes a property file ("PRO3.0") through a temporary file, so a failed
// write leaves any earlier file as it was. Texts too long for their field are
// cut at a character boundary.
GridPropertyResult WriteGridProperty(const QString& path, const GridProperty& property);
