#pragma once
// Square grids of doubles written as single-band GeoTIFFs, so the command-line
// peers (gdal_contour, gmt) read the very values our own grid holds.
#include <QString>

#include <vector>

#include "libs/raster/GridFile.h"

// The geometry of a side × side grid of square cells whose south-west node
// is (originX, originY).
inline zr::GridGeometry BenchSquareGeometry(int side, double originX, double originY, double cell)
{
    zr::GridGeometry g;
    g.columns = side;
    g.rows = side;
    g.originX = originX;
    g.originY = originY;
    g.cellWidth = cell;
    g.cellHeight = cell;
    return g;
}

// values: side × side, northernmost row first; (originX, originY) is the
// south-west node and pixel centres lie on the nodes.
bool WriteBenchGeoTiff(const QString& path, const std::vector<double>& values, int side, double originX,
                       double originY, double cell, double nullValue);

// A grid of columns × rows cells of cellWidth × cellHeight; values northernmost
// row first, (originX, originY) the south-west corner of the grid.
bool WriteBenchGeoTiffGrid(const QString& path, const std::vector<double>& values, int columns, int rows,
                           double originX, double originY, double cellWidth, double cellHeight, double nullValue);
