/*
 * Writes row-ordered doubles to a single-band Float64 GeoTIFF through GDAL's C interface. The two
 * functions differ only in shape, square or columns by rows: each checks the value count, creates
 * the file, sets georeferencing and null value, writes the raster in one call and closes it.
 */
#include "bench/bench_geotiff.h"

#include <gdal.h>

bool WriteBenchGeoTiff(const QString& path, const std::vector<double>& values, int side, double originX,
                       double originY, double cell, double nullValue)
{
    // The factors are widened before multiplying: a side of 50000 gives 2500000000 cells, more
    // than a 32-bit int holds.
    if (side <= 0 || values.size() != size_t(side) * size_t(side))
        return false;
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), side, side, 1, GDT_Float64, nullptr);
    if (!ds)
        return false;
    double transform[6] = {originX, cell, 0, originY + cell * side, 0, -cell};
    GDALSetGeoTransform(ds, transform);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, nullValue);
    const CPLErr err = GDALRasterIO(band, GF_Write, 0, 0, side, side, const_cast<double*>(values.data()), side, side,
                                    GDT_Float64, 0, 0);
    GDALClose(ds);
    return err == CE_None;
}

bool WriteBenchGeoTiffGrid(const QString& path, const std::vector<double>& values, int columns, int rows,
                           double originX, double originY, double cellWidth, double cellHeight, double nullValue)
{
    if (columns <= 0 || rows <= 0 || values.size() != size_t(columns) * size_t(rows))
        return false;
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), columns, rows, 1, GDT_Float64, nullptr);
    if (!ds)
        return false;
    // GDAL anchors the raster at its upper-left corner and steps down by a negative height:
    // originY 100, cellHeight 10 and 3 rows put the top edge at 130 and the bottom edge back at
    // 100.
    double transform[6] = {originX, cellWidth, 0, originY + cellHeight * rows, 0, -cellHeight};
    GDALSetGeoTransform(ds, transform);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, nullValue);
    const CPLErr err = GDALRasterIO(band, GF_Write, 0, 0, columns, rows, const_cast<double*>(values.data()), columns,
                                    rows, GDT_Float64, 0, 0);
    GDALClose(ds);
    return err == CE_None;
}
