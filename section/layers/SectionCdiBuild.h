#pragma once
// The two halves of building a resistivity-depth section from a line
// database.
//
// The worker half (CollectSectionCdi) reads one line, touching no page: each
// channel it needs is read once with the engine's bulk read (X, Y,
// topography, every depth and value element); it gathers the distinct
// stations by exact (x, y), their positions along the section, the distinct
// depth levels and the station x level value matrix. It may run on a worker
// thread while the user interface stays live, and can be cancelled.
//
// The page half (CSectionCDI::PlaceSectionCdi) turns the result into the
// layer's frame, cells, depth lines, title and companion layers, on the
// user-interface thread inside the run's edit scope.
//
// CSectionCDI::CreateFromDatabase runs both in a row on the calling thread.
#include <QString>

#include <functional>
#include <vector>

#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionFrame.h"

class ZrDataBase;

namespace zr::section {

class CSectionCDI;

// What the worker half reads of the layer: a copy made on the user-interface
// thread (SectionCdiRequest::FromLayer), so the layer may not be touched
// while the worker runs.
struct SectionCdiRequest {
    int Line = -1;
    int XChannel = -1;
    int YChannel = -1;       // -1: YConstant serves as every station's Y
    double YConstant = 0.0;
    int TopoChannel = -1;    // -1 none
    int XLog = 0;
    double XLogBase = 10.0;
    int XAxisSet = 0;        // 0 distances start at 0, else offset by the centroid's X
    std::vector<int> DepthChannels;
    std::vector<int> ColorChannels;

    static SectionCdiRequest FromLayer(const CSectionCDI& layer);
};

// What the worker half gives the page half.
struct SectionCdiData {
    // Stations kept (the first row of each distinct exact (x, y); a station
    // whose position has no logarithm on a logarithmic axis is dropped), in
    // order of ascending distance, with the centroid, the axis angle and the
    // distance offset.
    SectionLineGeometry Geometry;
    // Per station, in station order: horizontal section position (a
    // logarithm on a logarithmic axis) and topography (0 where none).
    std::vector<double> Positions;
    std::vector<double> Topography;
    // The distinct depth values of every row of the line, ascending,
    // compared exactly.
    std::vector<double> Levels;
    // Station-major: Values[j * Levels.size() + i] is station j at level i;
    // 4294967295.0 where missing. Of two rows of one station the later
    // one's value wins.
    SectionCdiValues Values;
    // The line's full name (the title when the layer has none), the X
    // channel's name and the first depth channel's array label (the axes'
    // titles).
    QString LineFullName;
    QString XChannelName;
    QString DepthLabel;
};

enum class SectionCdiStatus {
    Ok,
    NoDatabase,
    NoChannels,   // the depth or value channel list is empty
    NoLine,
    NoXChannel,
    Cancelled,
};

// Progress of the worker half: (done, all); false cancels.
using SectionCdiProgress = std::function<bool(int done, int all)>;

// Reads the line and fills data. A line with no usable station gives Ok
// with no stations (the page half then lays out an empty section with
// ranges 0 to 1). Value channels beyond the depth list's length, and pairs
// whose depth or value channel the line lacks, give nothing. Steps the
// progress over the first half of 2 x (rows of the line).
SectionCdiStatus CollectSectionCdi(ZrDataBase* db, const SectionCdiRequest& request, SectionCdiData& data,
                                   const SectionCdiProgress& progress = {});

// The order of the stations by ascending distance: order[r] is the index
// of the station that goes to place r. Stations of exactly equal distance
// keep the order the exchange sort gives (each place in turn swaps with every
// later station of strictly smaller distance), so a section looks as it
// always did; without such ties it is the one ascending order.
std::vector<int> SectionCdiStationOrder(const std::vector<StationPoint>& stations);

// The class boundaries of histogram equalisation: what zr::MakeQuantileLevels
// gives for values free of NaN (the values at its positions of the sorted
// list), found without sorting them all: the values are counted by their
// leading bits, and only the few groups holding a position are gathered and
// ordered. Leaves levels untouched when there are no values.
void SectionCdiQuantileLevels(const std::vector<double>& values, int count, std::vector<double>& levels);

// A status in words for the user, naming the line (English or Chinese by the
// current language); empty for Ok.
QString SectionCdiStatusText(SectionCdiStatus status, const QString& lineName);

} // namespace zr::section
