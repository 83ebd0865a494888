#pragma once
// The work of the line and array editing functions, apart from their
// dialogs. The splits and decimations plan each raw line in memory and hand
// the plan to the line tools' bulk writer (database/tools/lines/split), so
// every column arrives bit-identical in the new lines; the array tools read
// and write each member column whole.
#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "database/tools/lines/split/ZrLineSplit.h"

class ZrDataBase;
class ZrLine;

namespace zrtool {
class ZrStepper;
}

namespace zr::proc {

// ---- plans of one line -----------------------------------------------------------

// Pieces by real time (seconds, null where unknown): a new piece starts at a
// timed sample that lies more than `gapSeconds` after (or before) the last
// timed sample, or on another calendar day than it (so a line running over
// midnight is cut at the first sample of the new day). Untimed samples ride in the piece they
// lie in. Every point is in exactly one piece, in order; an empty line gives
// no piece.
zrsplit::ZrSplitPlan TimeGapPieces(std::span<const double> seconds, double gapSeconds);

// One piece holding the first sample of each step of `step` along `key`
// (distance or seconds, null where unknown), counted from the first keyed
// sample: sample i is kept when floor((key[i] - key0) / step) passes the step
// of the last kept sample. Unkeyed samples and samples going back are not
// kept. A step that is not positive and finite keeps every keyed sample.
// No sample kept: no piece (the line is left as it is).
zrsplit::ZrSplitPlan DecimationPlan(std::span<const double> key, double step);

// Pieces of a line of `points` points cut before each of `cuts` (point
// indices; outside 1 .. points-1 and repeats ignored): n cuts give n+1 pieces
// whose points are the line's in order.
zrsplit::ZrSplitPlan CutPieces(int points, std::vector<int> cuts);

// The planned lines of a layout database as segments on a uniform grid, for
// the nearest planned line of a sample.
struct LayoutLine {
    QString type;
    QString number;
    std::vector<double> x;
    std::vector<double> y;
};

class PlannedLineIndex {
public:
    // Segments of consecutive located vertices of every line; `corridor` is
    // the largest distance a sample may lie from its planned line.
    PlannedLineIndex(std::vector<LayoutLine> lines, double corridor);
    bool HasSegments() const { return !m_segments.empty(); }
    // The lines' coordinates lie so far apart (near the ends of the number
    // range) that their extent is not a number: the index holds no segment.
    bool TooWide() const { return m_tooWide; }
    const std::vector<LayoutLine>& Lines() const { return m_lines; }
    // The planned line whose nearest segment lies within the corridor of
    // (x, y) (the nearest one when several do; the earlier segment on a tie),
    // or -1.
    int Nearest(double x, double y) const;

private:
    struct Segment {
        int line;
        double x0, y0, x1, y1;
    };
    std::vector<LayoutLine> m_lines;
    std::vector<Segment> m_segments;
    std::vector<std::vector<int>> m_cells;
    double m_corridor = 0;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    long long m_nx = 0, m_ny = 0;
    bool m_tooWide = false;
};

// Pieces of a line along its planned lines: each run of consecutive located
// samples within the corridor of the same planned line is a piece; samples
// outside every corridor are left out, samples without coordinates ride in
// the piece they lie in. `plannedOfPiece` receives each piece's planned line.
zrsplit::ZrSplitPlan CorridorPieces(std::span<const double> x, std::span<const double> y,
                                    const PlannedLineIndex& index, std::vector<int>& plannedOfPiece);

// ---- writing plans ------------------------------------------------------------------

// Plans one raw line. `names` may be filled with a name per piece (type,
// number); left empty, the new lines bear the raw line's name. False stops
// the run as invalid (nothing more written).
using LinePlanner = std::function<bool(int line, ZrLine& raw, zrsplit::ZrSplitPlan& plan,
                                       std::vector<zrsplit::ZrLineName>& names)>;

// Every line of `lines` planned and its pieces written as new lines behind
// all lines (WritePieces), inheriting the raw line's properties and
// selection; then with `deleteRaw` the raw lines are deleted and line 0 made
// current, else the first new line is current. A raw line whose plan has no
// piece is left as it is, never deleted: nothing of it would remain. The
// caller returns to its checkpoint on anything but kSplitDone.
zrsplit::ZrSplitResult WriteLinePlans(ZrDataBase& db, const std::vector<int>& lines, bool deleteRaw,
                                      const LinePlanner& planner, zrtool::ZrStepper* stepper);

// ---- arrays -----------------------------------------------------------------------

// Puts the elements of one record in ascending abscissa order: `abscissa`
// and `values` (equally long) move together; null abscissae go last; equal
// ones keep their order.
void SortRecordByAbscissa(std::span<double> abscissa, std::span<double> values);
// The same with working storage kept between records (one allocation per
// line, not per record).
struct RecordSortScratch {
    std::vector<std::size_t> order;
    std::vector<double> abscissa;
    std::vector<double> values;
};
void SortRecordByAbscissa(std::span<double> abscissa, std::span<double> values, RecordSortScratch& scratch);

// On every line of `lines`: each record of the arrays whose members are
// `abscissa` and `values` (equal counts; `values` may be empty to reorder
// the abscissa alone) reordered by SortRecordByAbscissa. Each member is read
// and written once per line. False on a cancel (the caller returns to the
// checkpoint) or bad members.
bool ReorderArrayRecords(ZrDataBase& db, const std::vector<int>& lines, const std::vector<int>& abscissa,
                         const std::vector<int>& values, zrtool::ZrStepper* stepper);

// What ArrayToRows writes.
struct ArrayRowsInput {
    std::vector<int> lines;
    std::vector<int> values;   // member columns of the value array
    std::vector<int> abscissa; // member columns of the abscissa array (empty: the element number)
    int station = -1;          // the station column (-1: the record number, from 1)
};

// Writes a new database at `path`: one line per line of `input.lines` (its
// name kept) with the columns "Station", "Element", "Abscissa", "Value" and
// one row per record and element. False with `error` when a line would pass
// the rows a line may hold, on a cancel (`error` empty) or when the file
// could not be written.
bool ArrayToRows(ZrDataBase& db, const ArrayRowsInput& input, const QString& path, zrtool::ZrStepper* stepper,
                 QString& error);

} // namespace zr::proc
