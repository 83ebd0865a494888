#pragma once
// The sample plan map, written with the program's own gridder, contour
// builder and map document:
//   MagSurvey.grd  the survey's total field (column "Mag") gridded by
//                  inverse distance, as the Gridding command does;
//   Sample.map     that grid as a coloured grid layer under its contour
//                  lines, on a page at a survey scale.
// The map benchmark makes its own, larger map of the same kind through
// WriteGridContourMap.
#include <QString>

#include <functional>

namespace zr {

namespace model {
class ZrBasemap;
}

// Grids the "Mag" column of every line of the survey at `surveyPath` onto
// square cells of `cellSize` metres covering the readings, by inverse
// distance (power 2) within `searchRadius` metres, and writes a native grid
// at `gridPath` (replacing one that is there).
bool WriteSampleFieldGrid(const QString& surveyPath, const QString& gridPath, double cellSize, double searchRadius,
                          QString& error);

struct GridMapLayout {
    QString gridPath;      // a grid file the grid layer and the contours read
    QString mapPath;       // the map file to write
    QString gridLayer;     // the grid layer's name; the contours are "Contour_" + it
    double scaleDenominator = 10000.0; // the page at 1:n, in metres
    double contourBase = 0.0;          // contour levels: base + k interval
    double contourInterval = 1.0;
    int majorEvery = 5;                // every n-th level is major
    bool labelContours = false;        // label the major levels (the benchmark's map has none)
    QString coordName;                 // the coordinate system of the grid's
    QString proj4;                     // coordinates (empty: not set)
    int windowWidth = 800;             // the page is saved fitted into a window
    int windowHeight = 540;            // of this many pixels (96 dots per inch)
    // Paper around the map area, page cm: the margins inside the frame, the
    // frame's width and the paper outside it.
    double frameWidth = 0.0;
    double outerMargin = 0.0;
    double marginLeft = 2.0;
    double marginRight = 2.0;
    double marginTop = 2.0;
    double marginBottom = 2.0;
    // Called with the laid-out page holding the grid and contour layers,
    // before the page is fitted and saved: adds what else the sheet shows.
    // False stops the writing with `error` set.
    std::function<bool(model::ZrBasemap& page, QString& error)> finishPage;
};

struct GridMapResult {
    double zMin = 0.0;
    double zMax = 0.0;
    long long contourLines = 0;
    long long contourVertices = 0;
};

// Writes a map of one page: the grid at its node extent, coloured from blue
// to magenta over its histogram, under its contour lines (black, major ones
// 0.3 mm wide, minor ones 0.15 mm), with a 2 cm margin on paper of just that
// size. The grid's colours go to its property file beside the grid; the map
// is saved by the map document (temporary file, fsync, rename). Needs the map item types
// registered (zr::items::RegisterMapItemGroupTypes).
bool WriteGridContourMap(const GridMapLayout& layout, GridMapResult* result, QString& error);

} // namespace zr
