#pragma once
// Square grids of doubles written as single-band GeoTIFFs, so the command-line
// peers (gdal_contour, gmt) read the very values our own grid holds.
#include <QString>

#include <vector>

// values: side × side, northernmost row first; (originX, originY) is the
// south-west node and pixel centres lie on the nodes.
bool WriteBenchGeoTiff(const QString& path, const std::vector<double>& values, int side, double originX,
                       double originY, double cell, double nullValue);
