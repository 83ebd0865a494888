#pragma once
// The two halves of building a section grid from a line database.
//
// The worker half reads one line and grids it, touching no page:
// CollectSectionGrid reads every channel it needs once (X, Y, topography,
// each depth and value element) and gathers the distinct stations, their
// positions along the section, the distinct levels and the station x level
// value matrix; GridSectionData hands them to the gridding library, which
// writes the grid file. Both may run on a worker thread while the user
// interface stays live; both can be cancelled.
//
// The page half (CSectionGrid::PlaceSectionGrid) turns the result into the
// layer's image, frame, title, clip outline and companion layers, on the
// user-interface thread inside the run's edit scope.
//
// CSectionGrid::CreateFromDatabase runs all three in a row on the calling
// thread.
#include <QString>

#include <functional>
#include <vector>

#include "libs/gridding/GridingParam.h"
#include "section/layers/SectionFrame.h"

class ZrDataBase;

namespace zr::gridding {
struct GridRunOptions;
}

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionGrid;

// What the worker half reads of the layer: a copy made on the user-interface
// thread (SectionGridRequest::FromLayer), so the layer may not be touched
// while the worker runs.
struct SectionGridRequest {
    int Line = -1;
    int XChannel = -1;
    int YChannel = -1;       // -1: YConstant serves as every station's Y
    double YConstant = 0.0;
    int Offset = -1;         // topography channel, -1 none
    int XLog = 0;
    double XLogBase = 10.0;
    int YLog = 0;
    double YLogBase = 10.0;
    int XAxisSet = 0;        // 0 the section starts at 0, 1 and 2 at the centroid's X
    int YAxisType = 0;       // 0 regular array, 1 depth array
    double XCellSize = 0.0;
    double YCellSize = 0.0;
    int Methods = 0;
    std::vector<int> DepthChannels;
    std::vector<int> ColorChannels;
    GridingParam GridParam;
    QString GridPath;

    static SectionGridRequest FromLayer(const CSectionGrid& layer);
};

// What the worker half gives the page half.
struct SectionGridData {
    // Stations kept (first row of each distinct exact (x, y); a station whose
    // position has no logarithm on a logarithmic axis is dropped), their
    // distances along the line axis, the centroid, the axis angle and the
    // distance offset.
    SectionLineGeometry Geometry;
    // Per kept station, in station order: its horizontal section coordinate
    // (a logarithm on a logarithmic axis) and its topography (0 where none).
    std::vector<double> Positions;
    std::vector<double> Topography;
    // The distinct depth values, ascending, compared exactly.
    std::vector<double> Levels;
    // One row per station, one entry per level; 4294967295.0 where missing.
    // Of two rows of one station the later one's value wins.
    std::vector<std::vector<double>> Values;
    // The line's full name (the title when the layer has no name).
    QString LineFullName;
    // The gridding record as used: method set, zero radii made unlimited.
    GridingParam GridParam;
};

enum class SectionGridStatus {
    Ok,
    NoDatabase,
    NoLine,
    NoXChannel,
    NoStations,   // no row with a usable X and Y
    GridFailed,   // the gridding library refused or failed; the message says why
    Cancelled,
};

// Progress of the worker half: (done, all); false cancels.
using SectionGridProgress = std::function<bool(int done, int all)>;

// Reads the line and fills data (everything but GridParam). The collection
// steps the progress over the first half of 2 x (rows of the line). On any
// status but Ok, data holds what was gathered so far.
SectionGridStatus CollectSectionGrid(ZrDataBase* db, const SectionGridRequest& request, SectionGridData& data,
                                     const SectionGridProgress& progress = {});

// The radii the gridding uses: both set to 1e13 (no limit) when either is 0,
// the method index from the request.
GridingParam SectionGridParam(const SectionGridRequest& request);

// Grids data into the request's grid file. Cancelled (through the options'
// flag or progress) leaves no grid file; an older file at the path stays as
// it was. message (when given) receives the library's reason on failure.
SectionGridStatus GridSectionData(const SectionGridRequest& request, SectionGridData& data,
                                  const zr::gridding::GridRunOptions& options, QString* message = nullptr);

// Both worker steps in a row.
SectionGridStatus PrepareSectionGrid(ZrDataBase* db, const SectionGridRequest& request, SectionGridData& data,
                                     const zr::gridding::GridRunOptions& options, QString* message = nullptr);

// A grid file path that no other grid layer of the page shows: path itself
// when it is free (or shown only by `self`), else the first free
// "<folder>/<name>_<n>.<ext>" for n = 1, 2, ... Paths are compared as
// absolute, cleaned paths.
QString FreeSectionGridPath(const zr::model::ZrSecBasemap& page, const QString& path,
                            const zr::model::CBaseGroup* self = nullptr);

// A status in words for the user, naming the line (English or Chinese by
// the current language); empty for Ok.
QString SectionGridStatusText(SectionGridStatus status, const QString& lineName, const QString& detail = QString());

} // namespace zr::section
