#pragma once
// The two halves of building a section curve map from a line database.
//
// The worker half (CollectSectionLine) reads one line, touching no page:
// each channel it needs is read once with the engine's bulk read (X, Y and
// every plotted channel); it gathers the stations, their horizontal
// positions, the value of every curve at every kept station, the data
// ranges and the curve colours (the colour template is read here too). It
// may run on a worker thread while the user interface stays live.
//
// The page half (CSectionLine::PlaceSectionLine) turns the result into the
// plot, curves, markers, title and companion layers, on the user-interface
// thread inside the run's edit scope.
//
// CSectionLine::CreateFromDatabase runs both in a row on the calling thread.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/memory/UnfilledAllocator.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLineParam.h"

class ZrDataBase;

namespace zr::section {

class CSectionLine;

// What the worker half reads of the layer: a copy made on the user-interface
// thread, so the layer may not be touched while the worker runs.
struct SectionLineRequest {
    SectionLineParam Param;
    std::vector<std::int32_t> ArrayChannels;

    static SectionLineRequest FromLayer(const CSectionLine& layer);
};

// One curve: the channel it plots, its name and colour, and its value at
// each kept station (a logarithm on a logarithmic axis; the null value
// 4294967295.0 where the station gives no vertex).
struct SectionLineCurve {
    std::int32_t Channel = -1;
    QString Name;
    std::int32_t Color = 0;
    // Unfilled: a column is read into its whole buffer, so zero-filling it
    // first would write every value twice.
    std::vector<double, zr::UnfilledAllocator<double>> Values;
};

// What the worker half gives the page half.
struct SectionLineData {
    // False when the database has no line at Param.Line.
    bool HasLine = false;
    // Every station with usable X and Y, in row order, with the centroid,
    // axis angle and distance offset.
    SectionLineGeometry Geometry;
    // The kept stations' horizontal positions, in line order (a logarithm
    // on a logarithmic axis; a station without one is not kept).
    std::vector<double> Positions;
    // Data ranges over the kept positions and the curves' values; 0 to 1
    // where nothing was usable.
    double XMin = 0.0;
    double XMax = 1.0;
    double YMin = 0.0;
    double YMax = 1.0;
    // The title when the map has no name, and the two axes' names.
    QString LineFullName;
    QString XAxisName;
    QString YAxisName;
    // In plotting order. A channel the line no longer has gives no curve.
    std::vector<SectionLineCurve> Curves;
};

enum class SectionLineStatus {
    Ok,
    NoDatabase,
    NoLine,
    Cancelled,
};

// Progress of the worker half: (done, all); false cancels.
using SectionLineProgress = std::function<bool(int done, int all)>;

// Reads the line and fills data; progress is told on the calling thread,
// once per plotted channel. On a long line each column is turned into
// values on a few helper threads while the next one is read.
SectionLineStatus CollectSectionLine(ZrDataBase* db, const SectionLineRequest& request, SectionLineData& data,
                                     const SectionLineProgress& progress = {});

// The curve colours of array mode: the template's colours reversed, fitted
// to `count` entries by ResizeColorList. Empty when the template gives no
// colour (the curves are then drawn black).
std::vector<std::int32_t> SectionLineArrayColors(const QString& templatePath, int count);

} // namespace zr::section
