#pragma once
// Files of other programs about the sample survey, for the imports onto
// maps:
//   SurveyOutline.shp (.shx, .dbf, .prj)  the survey's extent as one polygon
//                  in the survey's coordinate system, written by GDAL's
//                  shapefile driver;
//   Roads.dxf      a few roads around and across the survey, written by
//                  GDAL's DXF driver;
//   Creek.wal      a creek across the survey as a MapGIS text line file;
//   MagSurvey.png  the gridded total field in its map colours, one pixel a
//                  grid cell, and MagSurvey.gcp, its registration file: the
//                  picture's corners in map coordinates;
//   Stations.txt   the total field at a few stations as comma-separated
//                  text (Name,X,Y,Value), for labelling values by file.
#include <QString>

namespace zr {

// The survey outline of the survey database at `surveyPath` as a shapefile
// at `shpPath` (its .shx, .dbf and .prj beside it, all replaced).
bool WriteSampleSurveyOutline(const QString& surveyPath, const QString& shpPath, QString& error);

// Three roads around the survey at `surveyPath` as polylines of a DXF file
// at `dxfPath` (replaced).
bool WriteSampleRoads(const QString& surveyPath, const QString& dxfPath, QString& error);

// A creek winding across the survey at `surveyPath` as a MapGIS text line
// file at `walPath` (replaced): the line's width is chosen so that it draws
// about 0.3 mm wide on a map laid out like the sample survey map (y scale
// `mapScaleY` map units to the page centimetre).
bool WriteSampleCreek(const QString& surveyPath, double mapScaleY, const QString& walPath, QString& error);

// The grid at `gridPath`, coloured as its property file says (the sample
// map writes it), as a picture at `picturePath` (PNG; cells without a value
// white) and its registration file at `gcpPath`: the picture's four corners
// tied to the outer edges of the grid's corner cells.
bool WriteSampleGridPicture(const QString& gridPath, const QString& picturePath, const QString& gcpPath,
                            QString& error);

// The total field of every 250th reading of every fifth line of the survey
// at `surveyPath` as comma-separated text at `txtPath` (replaced): a remark
// line, the header Name,X,Y,Value, then one row a station.
bool WriteSampleStations(const QString& surveyPath, const QString& txtPath, QString& error);

} // namespace zr
