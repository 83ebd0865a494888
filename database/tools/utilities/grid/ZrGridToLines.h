#pragma once
// Save as Data, the work without its dialog: samples a grid along parallel
// lines at an azimuth, spaced evenly, covering the grid and clipped to its
// rectangle, into a new line database (one database line per sampling line,
// columns "X", "Y", "Z" and optionally "Index").
//
// The work writes the file it is given (a temporary name of ZrNewDatabaseFile)
// in one go at its end; it touches no widget.
#include <QString>

#include <functional>
#include <vector>

class CGrdData;

namespace zrtool {

struct ZrGridLine {
    double sx, sy, ex, ey;
};

struct ZrGridSaveParams {
    double azimuth = 0;       // degrees clockwise from +Y
    double lineSpacing = 0;
    double pointSpacing = 0;
    int nullMode = 0;         // 0 remove all, 1 retain all, 2 remove the first and last
    bool indexColumn = true;
};

enum class ZrGridSaveResult {
    Written,   // the file is complete
    NoData,    // the grid holds no valid value: nothing written
    Refused,   // spacing not positive or too many lines / samples: Message()
    Cancelled, // nothing kept
    Failed     // the file could not be written: Message()
};

// Whether the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross, and where
// (each segment's box widened by 0.001).
bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double& px, double& py);

// The sampling lines of a run, clipped, in order; empty for spacings that
// are not positive. `refusal` receives a message when the run would pass the
// row limit (too many lines or samples on a line).
std::vector<ZrGridLine> GridSamplingLines(const CGrdData& grid, const ZrGridSaveParams& params,
                                          QString& refusal);

// Writes the database of the run to `path`. `step(done, total)` answers
// false to cancel; on anything but Written no file is left at `path`.
ZrGridSaveResult SaveGridAsLines(const CGrdData& grid, const ZrGridSaveParams& params, const QString& path,
                                 QString& message, const std::function<bool(long long, long long)>& step = {});

} // namespace zrtool
