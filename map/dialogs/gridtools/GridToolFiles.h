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

#include <vector>

class CGrdData;
class CmImage;
struct MASKGRID;
struct Point2d;

namespace zr::gridtools {

enum class GridToolStatus {
    Written, // the output file holds the result
    Empty,   // the clip kept no node; nothing was written
    Failed,  // message says why; nothing was written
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
// Keeps the nodes of `source` where `outline` (another grid) holds a value
// at its nearest node; the result covers the smallest node rectangle holding
// every kept node.
GridToolResult ClipGridByGrid(const CmImage& source, const CGrdData& outline, const QString& outputPath);

// Writes one polygon in polygon-file form ("poly 1", then one "x y" line per
// vertex) through a temporary file beside `path`. False with the reason in
// `error` when the file cannot be written (the old file is then untouched).
bool WriteClipPolygonFile(const QString& path, const std::vector<model::D2DPoint>& points, QString* error);

} // namespace zr::gridtools
