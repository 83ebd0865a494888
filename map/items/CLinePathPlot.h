#pragma once
// The survey lines of one line database drawn as paths on a plan map: one
// curve per continuous stretch of a selected line, optional station symbols,
// a label at both ends of every line, and for every path the database line
// and samples it came from, so that a picked vertex names its database row.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::items {

// The settings the "Draw Line" dialog hands the layer (its map settings
// keys are the field names). Defaults are the dialog's.
struct LinePathParam {
    std::int32_t LineColor = 0;
    double LineThick = 0.15;        // mm
    std::int32_t kDrawLine = 1;     // 1: paths in LineColor, else not coloured
    std::int32_t kInterrupt = 1;    // 1: paths break at missing points and gaps
    std::int32_t DrawTicks = 1;     // line labels
    std::int32_t LabelLocation = 0; // 0 start and end, 1 top/right, 2 lower/left, 3 none
    double FontSize = 2.0;          // mm
    std::int32_t LabelFromat = 0;   // text form 0..9
    std::int32_t LineDirection = 1; // "<" / ">" arrows
    std::int32_t CompassDirection = 1; // 0 none, 1 +Y, 2 +X, 3 -Y, 4 -X is north
    std::int32_t LabelColor = 0;
    std::int32_t LabelWeight = 0;   // 0..5
    double LabelHOffset = 0.0;      // mm
    double LabelVOffset = 0.0;      // mm
    double Resolution = 0.0;        // simplification; below 0.001 none
    std::int32_t DrawStation = 0;
    std::int32_t StationSymbol = 1; // 0 short vertical line, 1 circle, 2 diamond
    std::int32_t StationColor = 0;
    double StationSymbolSize = 2.0;
    double Reserved1 = 0.0;         // stored, not used
    double Reserved2 = 0.0;
    double LagerGaps = 0.0;         // largest point spacing (map units); below 0.001 no test

    bool operator==(const LinePathParam&) const = default;
};

// The text of a line label without suffix and arrow: format 0..9 from the
// line's type, number, full name, version and flight; "" for other formats.
QString LinePathLabelText(int format, const QString& style, const QString& number, const QString& fullName,
                          int version, int flight);
// The compass suffix (" N" ... " NW") of a line of azimuth `azimuth`
// (degrees clockwise from +y) for CompassDirection 1..4; "" otherwise.
QString LinePathCompassSuffix(int compassDirection, double azimuth);

class CLinePathPlot : public zr::model::CBaseGroup {
public:
    // Written as "LinePathPlot_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    static constexpr std::int32_t kMaxPaths = 1 << 26;

    // Type code 4, data coordinates, empty lists, nothing picked.
    CLinePathPlot();
    ~CLinePathPlot() override;
    // The base part and every field below; the picked path is this layer's
    // curve at the picked index. Assigning a layer to itself does nothing.
    CLinePathPlot& operator=(const CLinePathPlot& other);

    void SetPathParam(const LinePathParam& param) { Param = param; }

    // Base record, then the layer's record. Storing always writes 1.0.0
    // (without kDrawLine and kInterrupt, which a loaded layer keeps at their
    // defaults). A wrong name, a newer version or a damaged record throws
    // CArchiveException and leaves the layer's own fields as they were.
    void Serialize(CArchive& ar) override;

    // Rebuilds the paths, station symbols and labels from the selected lines
    // of `db`, then simplifies the paths when Resolution asks. The layer
    // changes only when the whole build succeeded: without X or Y columns
    // (message), or on a cancel on the progress display, it keeps everything
    // it held and the answer is false.
    bool BuildLinePathPlot(ZrDataBase& db);

    // The vertex (of a path's first part) nearest to (x, y) among the paths
    // whose box meets the square of half side `tolerance` around it; it
    // becomes the picked vertex (path, database line, sample). (-1, -1) when
    // no path qualifies; the picked state then stays.
    zr::model::D2DPoint PickVertex(double x, double y, double tolerance);
    // The vertex of the picked path nearest to (x, y), which becomes the
    // picked sample; (-1, -1) without a picked path.
    zr::model::D2DPoint TrackVertex(double x, double y);
    // The database sample of vertex `vertex` of path `path`; -1 when there
    // is no such vertex. A layer read from a file knows only where its
    // paths start: its vertices count samples from there.
    std::int32_t SampleOfVertex(int path, int vertex) const;

    LinePathParam Param;
    std::vector<std::int32_t> PathLineIndices;
    std::vector<std::int32_t> PathStartPoints;
    // Per path, the database sample of every vertex (kept through
    // simplification and missing points); not stored in the map file.
    std::vector<std::vector<std::int32_t>> PathVertexSamples;

    zr::model::D2CurveFeature* PickedPath = nullptr;
    std::int32_t PickedPathIndex = -1;
    std::int32_t PickedLineIndex = -1;
    std::int32_t PickedPointIndex = -1;
    QString DatabaseName;
    // Settings of the map view's linked-line highlight; not stored.
    std::int32_t ShowHighlight = 1;
    std::int32_t ShowLabel = 1;
    std::int32_t HighlightColor = 255;
    std::int32_t HighlightWeight = 2;
    std::int32_t ShowDatabaseName = 0;
    std::int32_t ShowLineName = 1;
    std::int32_t ShowCoordinates = 1;
    std::int32_t ShowFiducial = 0;
    // The map view's current line name; copied, not stored.
    QString CurrentLineName;

private:
    // The nearest vertex of path i's first part; -1 when it has none.
    int NearestVertex(int path, double x, double y, double& distance) const;
};

} // namespace zr::items
