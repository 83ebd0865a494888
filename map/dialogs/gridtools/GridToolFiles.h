#pragma once
// What the map view's grid tools do with a grid once their dialog has said
// what to do: clip by a rectangle or by the polygons of a polygon file,
// expand, fill nulls. Each result is written beside its target under a
// temporary name and renamed over it only when the write succeeded, so a
// failed tool never leaves half a grid (or the previous result posing as
// the new one) behind; the caller reopens the output only on success.
//
// The grid library calls these rely on (CmImage, libs/raster):
//   CreateMaskImg(source, result, MASKGRID)             static, fills result
//   CreateMaskImgFromPolygon(source, result, polygons, mode)
//                                                       static; polygons as
//                                                       one vector per ring
//   CreateImage(grid, colours, width, height)           on the new image
//   Expand(left, right, top, bottom, output, differs)   on the new image; it
//                                                       writes the output
//   FillDummy(source, result)                           static
// Every one returns non-zero on success and leaves the reason in the
// result's GetLastError otherwise.
#include "map/model/Geometry.h"

#include <QString>

#include <functional>
#include <vector>

class CmImage;
struct MASKGRID;
struct Point2d;

namespace zr::gridtools {

enum class GridToolStatus {
    Written, // the output file holds the result
    Empty,     // the clip kept no node; nothing was written
    Failed,    // message says why; nothing was written
    Cancelled, // the user stopped it; nothing was written, nothing to say
};

struct GridToolResult {
    GridToolStatus status = GridToolStatus::Failed;
    QString message;
    bool Ok() const { return status == GridToolStatus::Written; }
};

// The message for a clip that kept nothing.
QString ClippedGridEmptyMessage();

// The rectangle of two map points dragged in either direction.
MASKGRID ClipRectangleFromPoints(const QString& outputPath, const model::D2DPoint& a, const model::D2DPoint& b);

// Columns added on the west and east and rows on the north and south when a
// width x height grid is expanded by px and py percent: each side by its own
// percentage when `eachSide`, else grown further to a square.
struct ExpandMargins {
    int columns = 0;
    int rows = 0;
};
ExpandMargins ComputeExpandMargins(int width, int height, double px, double py, bool eachSide);

// Writes `image`'s grid to `outputPath` through a temporary file beside it,
// with the image's property file (the grid's default property path).
GridToolResult SaveGridImageTo(CmImage& image, const QString& outputPath);

// The tools. `source` is the open grid's image.
GridToolResult ClipGridToFile(const CmImage& source, const MASKGRID& mask);
GridToolResult ClipGridByPolygons(const CmImage& source, const std::vector<std::vector<::Point2d>>& polygons,
                                  int clipMode, const QString& outputPath);
GridToolResult ClipGridByPolygonFile(const CmImage& source, const QString& polygonFile, int clipMode,
                                     const QString& outputPath);
GridToolResult ExpandGridToFile(const CmImage& source, double px, double py, bool eachSide,
                                const QString& outputPath);
GridToolResult FillNullToFile(const CmImage& source, const QString& outputPath);
// Which cells of the clip grid a clip by another grid keeps.
enum class GridOutlineMode {
    Internal = 0, // those over a valid node of the reference grid
    External = 1, // those outside the reference grid or over its nulls
};

// Reports row `row` of `rows` of a running clip; false stops it.
using GridClipProgress = std::function<bool(int row, int rows)>;

// Clips the grid file `clipPath` by the valid data of the grid file
// `referencePath` and writes the cells kept, cropped to the smallest
// rectangle of rows and columns holding them all, as a native grid at
// `outputPath`. A clip-grid node (column c, row k from the south) at
// (x, y) is judged by the reference node nearest it, column
// trunc((x - Rx) / Rw + 0.5) and row trunc((y - Ry) / Rh + 0.5), when x and
// y lie within Rx .. Rx + Rc * Rw and Ry .. Ry + Ra * Rh (limits included).
// The output keeps the clip grid's cell sizes and null value; cells inside
// the rectangle that are not kept hold the null value. `progress` is asked
// once per clip-grid row that lies within the reference grid's rows.
// The output file is written whole or not at all: on any failure an
// existing file at `outputPath` stays as it was.
GridToolResult ClipGridByGridOutline(const QString& referencePath, const QString& clipPath,
                                     const QString& outputPath, GridOutlineMode mode,
                                     const GridClipProgress& progress = {});

// Writes one polygon in polygon-file form ("poly 1", then one "x y" line per
// vertex) through a temporary file beside `path`. False with the reason in
// `error` when the file cannot be written (the old file is then untouched).
bool WriteClipPolygonFile(const QString& path, const std::vector<model::D2DPoint>& points, QString* error);

} // namespace zr::gridtools
