#pragma once
// The widget-free half of digitising a line into an ".xyz" file: the grid
// value at a point, the text of one row and the writing of the rows.
#include "libs/raster/GridFile.h"
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zr::digitise {

// The grid value at (x, y), bilinear between the nodes around the point.
// None outside the nodes' extent, and when a node that carries weight is
// null (a null node never enters the sum). A point on the last node column
// or row, and any point of a one-column or one-row grid, is interpolated
// along that edge alone: nothing beyond the grid is read. A point on a node
// gives that node whatever its neighbours hold.
std::optional<double> InterpolateBilinear(const GridRaster& grid, double x, double y);

// One row: prefix, X, separator, Y, separator, Z with nothing in between;
// each number with `digits` significant digits, Z "*" when there is none.
QString XyzRow(const QString& prefix, const QString& separator, double x, double y, std::optional<double> z,
               int digits);

// The rows of `points` against `grid` (an empty grid gives every Z "*").
QStringList XyzRows(const std::vector<model::D2DPoint>& points, const GridRaster& grid, const QString& prefix,
                    const QString& separator, int digits);

// `name` with ".xyz" appended unless its extension already is "xyz" (any case).
QString WithXyzSuffix(const QString& name);

// Writes `rows`, each ended by CR LF, in the local code page: appended to
// the end of the file (made when missing) or replacing it. False, with the
// reason in `error`, when the file cannot be opened or written; a replaced
// file is then left as it was.
bool WriteXyzFile(const QString& path, const QStringList& rows, bool append, QString* error = nullptr);

} // namespace zr::digitise
