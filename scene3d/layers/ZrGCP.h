#pragma once
// A georeferenced picture for draping in a 3-D map: its control points, read
// from a registration file (".gcp") by the map dialogs' own reader, and its
// pixels as blue-green-red-alpha bytes, row 0 the picture's top row, the way
// control points count pixel rows. AddBorder_3D completes a set of control
// points with the four corners of a pixel rectangle, so that the triangles
// drawn over the points cover the whole picture.
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::scene3d {

// One control point: a pixel position (column, row from the top) and the map
// position X, Y, Z it stands for.
struct GCPParam {
    double column = 0, row = 0, x = 0, y = 0, z = 0;
    bool operator==(const GCPParam&) const = default;
};

// A pixel rectangle, edges included (a picture w x h pixels is 0, 0, w, h).
struct GcpPixelRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GcpPixelRect&) const = default;
};

class ZrGCP {
public:
    // Reads the registration file: the four corner points first (top left,
    // top right, bottom right, bottom left, those present), then the others
    // in file order. False when the file is missing or unreadable; the list
    // stays as it was then.
    bool LoadGCP(const QString& path);
    // Reads the picture through the raster library (PNG, JPEG, BMP, TIFF).
    // False when it cannot be read or has no pixels; nothing changes then.
    bool LoadImage(const QString& path);
    // Appends to `points` each corner of `rect` that no point sits on yet
    // (top left, top right, bottom right, bottom left): X and Y from the
    // least-squares affine fit of pixel position to map position over the
    // given points, Z by inverse squared pixel distance from them. False,
    // `points` unchanged, with fewer than three points not on one line or
    // an empty or non-finite rectangle.
    bool AddBorder_3D(std::vector<GCPParam>& points, const GcpPixelRect& rect) const;

    int ImageWidth = 0;
    int ImageHeight = 0;
    // Pictures read here are never clipped; the rectangle is honoured when set.
    bool HasClipRect = false;
    GcpPixelRect ClipRect;
    // ImageWidth x ImageHeight x 4 bytes: blue, green, red, alpha; top row first.
    std::vector<std::uint8_t> Pixels;
    std::vector<GCPParam> ControlPoints;
};

} // namespace zr::scene3d
