#pragma once
// Survey lines drawn over a grid window, sampled off the grid into a line
// database: the work of "Grid Extract Line" without its dialog.
//
// Each drawn line becomes one database line of n rows, n = the integer part
// of (length / point spacing), at start + j * step for j = 0 .. n - 1 (the
// end point itself is not sampled), with the columns "X", "Y" and the grid's
// value there (the database null where the grid has none).
//
// A line's columns are written whole inside one bulk change of the engine,
// never row by row. Writing into an open database runs as one tool run: a
// cancel or a failure returns the database to where it was before the run
// (the user's earlier unsaved edits kept). A new database is built at the
// path it is given (a temporary name the caller renames in) and saved once.
// Nothing here shows a window.
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CGrdData;
class ZrDataBase;

namespace zr::gridextract {

// One drawn line.
struct ExtractionPoint {
    QString lineName;
    double spacing = 10.0; // map units between samples
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
};

// The spacing a freshly drawn line gets.
inline constexpr double kDrawnLineSpacing = 10.0;

double ExtractionLength(const ExtractionPoint& line);
// The number of samples: 0 for a spacing that is not a positive finite
// number; never more than one past the engine's row limit, so a caller that
// checks the limit sees an oversized line without an overflow.
long long ExtractionSampleCount(const ExtractionPoint& line);
// The step between samples: `spacing` long, pointing from start to end
// (exactly along an axis for vertical and horizontal lines); (0, 0) for a
// line of no length.
void ExtractionStep(const ExtractionPoint& line, double& dx, double& dy);

// The lines of a segments pick: points 1-2, 3-4, ... (a last unpaired point
// is dropped), named "1", "2", ... with the drawn spacing.
std::vector<ExtractionPoint> ExtractionLinesFromPicks(const std::vector<model::D2DPoint>& points);

// The four cells of a line's list row: name, spacing "%.2f", n "%d" and
// "(%.2f,%.2f)-(%.2f,%.2f)".
QStringList ExtractionRowTexts(const ExtractionPoint& line);

// The line types offered, "Defined" last (the one chosen at first).
QStringList ExtractionLineTypes();

// The engine's row-limit message for the first line holding more samples
// than a line may; "" when every line fits.
QString ExtractionRowLimitRefusal(const std::vector<ExtractionPoint>& lines);

// Samples j = first .. first + count - 1 of `line` into `xs`, `ys` and `zs`
// (each of `count` values).
void SampleExtractionLine(const CGrdData& grid, const ExtractionPoint& line, long long first, long long count,
                          double* xs, double* ys, double* zs);

enum class ExtractionResult {
    Done,
    Cancelled, // nothing kept
    Failed     // `message` says why; nothing kept
};

// How the lines are written.
struct ExtractionWrite {
    QString lineType = QStringLiteral("Defined");
    QString gridColumn;                                 // the name of the grid's column
    std::function<bool(long long, long long)> step;     // (samples done, total); false cancels
    // Makes a line of n missing rows and returns its index, -1 when refused
    // (the reason in the database's last error). Null: ZrDataBase::AddLine.
    std::function<int(ZrDataBase& db, int rows, const QString& type, const QString& name)> addLine;
};

// Adds the columns "X", "Y" and the grid's, then one line per drawn line (in
// order) with its samples; the first new line becomes the current line.
// Does not take a checkpoint: the callers below do.
ExtractionResult WriteExtractionLines(ZrDataBase& db, const CGrdData& grid, const std::vector<ExtractionPoint>& lines,
                                      const ExtractionWrite& how, QString& message);

// Into a database open in a window (`busyKey` its document, may be null),
// as one tool run.
ExtractionResult AppendExtractionLines(ZrDataBase& db, const void* busyKey, const CGrdData& grid,
                                       const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                       QString& message);

// A new database written at `path`. On anything but Done the caller discards
// what may be left at `path` (ZrNewDatabaseFile::Discard).
ExtractionResult WriteExtractionDatabase(const QString& path, const CGrdData& grid,
                                         const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                         QString& message);

} // namespace zr::gridextract
