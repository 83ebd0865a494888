#pragma once
// The work of the column and line tools on a database, apart from their
// dialogs: a tool constructs one on the stack for one call (on the UI thread
// or inside its worker) and drops it afterwards. Tools of other folders add
// their work as free functions or derived classes taking the processor's
// database, so that each keeps to its own files.
#include <QString>

#include <vector>

#include "database/tools/frame/ZrToolFrame.h"

class PolygonSet;
class ZrDataBase;
struct saLineAngle;

class DatabaseProcessor {
public:
    explicit DatabaseProcessor(ZrDataBase* db, zrtool::ZrStepper* stepper = nullptr)
        : m_db(db), m_stepper(stepper)
    {
    }

    ZrDataBase* GetDataBase() const { return m_db; }

    // Fills the missing values of column `input` into column `output` on
    // every selected line: the output becomes the input with its gaps filled
    // along the sample index by `method` ("Linear", "Cubic Spline", "Akima",
    // "Nearest Neighbor"; any other text copies the input unchanged), and
    // with both edges extrapolated when `edge` is 1. Steps the stepper once
    // per line; on a cancel returns 0 at once (the caller restores the
    // database). 1 when every selected line was done. Bad column indices do
    // nothing for that line.
    int InterpolateDummies(int input, int output, const QString& method, int edge);

    // ---- column search, repeated values and repeated locations ----
    // Replaces, on every line of `lines` in order, the cells of column
    // `column` whose shown text (the spreadsheet's, "*" for a missing number)
    // matches `value` (ReplaceMatches: lowered unless `matchCase`; equal with
    // `whole`, else contained): the new text is `replacement` (whole cell) or
    // the shown text with its first occurrence of the value replaced. Each
    // changed column is written once. Steps the stepper once per line; on a
    // cancel returns 0 at once (the caller restores the database). 1 when
    // done; `replaced` receives the number of cells replaced.
    int ReplaceColumnData(const std::vector<int>& lines, int column, const QString& value, const QString& replacement,
                          bool matchCase, bool whole, long long* replaced = nullptr);
    // On every selected line: in each run of consecutive equal values of
    // column `channel` all but one value become missing (method 0 keeps the
    // first, 1 the last, 2 the middle one; see ZrRepeatRules.h). Steps per
    // line; 0 on a cancel (the caller restores the database), else 1.
    int MaskRepeats(int channel, int method);
    // On every selected line: points repeating an earlier point's X and Y
    // (columns `x`, `y`) within `range` points have their `target` values
    // combined into it by `method` (0 maximum, 1 minimum, 2 average, 3 first
    // value) and made missing. Steps per line; false on a cancel (the caller
    // restores the database) or bad columns, else true.
    bool CollateSameLocation(int x, int y, int target, int method, long long range);

    // ---- line copying, merging and collating ----
    // Copies every point of line `source` over line `target` in bulk: the
    // target ends with the source's point count and every column equal to
    // the source's. A target of -1 is a new line appended behind the others,
    // named (`type`, `number`) and given the source's selection flag; an
    // existing target keeps its name and flag. The target becomes the
    // current line. 1 when done; 0 on a cancel or when no line could be
    // added (FailureText then says why).
    int CopyLine(int source, int target, const QString& type, const QString& number);
    // Appends `firstLine` and then the lines of `lines`, in order, into one
    // new line named from `outputName` (a leading type letter gives its type;
    // see LineTypeNameFromLetter); `lines` gets `firstLine` at its front.
    // With an existing output line the new line takes over its record and
    // the old one is deleted; with `retain` 0 the merged lines are deleted
    // too, each distinct line once. The new line becomes the current line.
    // 1 when made; 0 on a cancel or when the line could not be added.
    int MergeLines(int firstLine, std::vector<int>& lines, int existingOutput, const QString& outputName, int retain);
    // Moves the points of `line` into the lines named by the text of column
    // `channel` at each point (a numeric column in fixed notation with its
    // decimals; a missing value or empty text names the line "Null"),
    // creating the lines that do not exist in order of first appearance.
    // With `removeFlag` the line's own points are removed afterwards (and the
    // line when none is left). The line that received the first point
    // becomes the current line. 1 when done; 0 for a missing line or column,
    // a cancel, or a line that could not be added.
    int NeatenLineChannel(int line, int channel, int removeFlag);
    // Why the last of the calls above gave 0 without a cancel ("" otherwise).
    QString FailureText() const { return m_failure; }

    // ---- line splitting by azimuth and polygon ----
    // Results as for the splits above. Every piece is a new line bearing the
    // raw line's name, appended behind all lines.
    //
    // The lines of `scope` cut where the class of their steps changes: each
    // step of `decimate` points is classed by the entry of `list` its
    // direction matches (-1 none; a step turning back within 45 degrees of
    // the segment's direction counts apart), and the exact cut is found
    // point by point. `deviate` 1 drops the segments matching no entry.
    // `retain` 0 deselects the raw lines, 1 deletes them (a database left
    // without lines gets its placeholder line and no X/Y columns). The new
    // lines take the raw line's selection flag.
    int SplitByAzimuth(int x, int y, int scope, int retain, int deviate, int decimate,
                       const std::vector<saLineAngle>& list);
    // The lines of `scope` copied, run by run, where their located points lie
    // inside any of `polygons` (`location` 0) or outside all (1): each run a
    // new line (`split` 0) or every run of a raw line in one (1). `retain` 1
    // deletes the raw lines (a database that would be left without lines
    // keeps an empty line "Defined" "0"). The first new line becomes current.
    int SplitByPolygon(int x, int y, int scope, int retain, int split, int location, const PolygonSet& polygons);

    // ---- sorting of points and columns ----
    // Each sort gives the arrangement of a selection sort (see
    // database/tools/columns/sort/ZrSortOrder.h), texts compared with
    // ZoralTools::StrCmpLogical, numbers as doubles (the null value an
    // ordinary large number). Progress: the stepper gets the line index times
    // n plus the positions done, of the line count times n, every 64k
    // positions and at the end of a line. On a cancel they return false (0)
    // at once; the caller returns the database to its checkpoint.
    //
    // Puts the points of every selected line in the order of column
    // `channel` (data style 0 or 1; another style leaves the line as it is),
    // moving every column, or every column but the protected ones when
    // `skipProtected`.
    bool SortLinesByChannel(int channel, bool ascending, bool skipProtected);
    // The same by up to four key columns with their own directions, the first
    // key deciding first (SortKeyLess). Lines of fewer than two points are
    // skipped without a progress step.
    bool SortLinesByChannels(const std::vector<int>& channels, const std::vector<bool>& ascending,
                             bool skipProtected);
    // Sorts the values of column `channel` alone on every selected line (its
    // own point count); the other columns stay. 1 done, 0 cancelled.
    int SortChannelValues(int channel, bool ascending);
    // Moves the points of line `line`: position j of each column receives
    // the value of point permutation[j]. A column shorter than the line is
    // first filled up with missing values to the line's point count, so that
    // its values stay with their points. False when the line does not exist,
    // the permutation is not one of the line's points, or a column refused.
    bool ApplyPointOrder(int line, const std::vector<int>& permutation, bool skipProtected);

    // ---- line splitting ----
    // The split tools' work (database/tools/lines/split/). Each returns a
    // zrsplit::ZrSplitResult: 1 done, 0 cancelled (the caller returns to the
    // checkpoint), -1 a new line refused by the database (its GetLastError
    // says why; the caller returns to the checkpoint), -2 bad arguments with
    // nothing changed. New lines are appended behind all lines.
    //
    // Cuts `line` wherever the text of column `channel` changes (blocks of
    // the column's increment); each run becomes a line named by its text.
    // `retain` 1 ("Not Retain") deletes the raw line, unless no new line came
    // of it. The raw line's index (or the last line) becomes current.
    int SplitByReference(int line, int channel, int retain);
    // Moves the points from `fiducial` to the end of `line` into a new line
    // named `name`, cut from the raw line. `fiducialMode` 0 "Retain Raw
    // Fiducial" keeps the fiducials on, 1 starts the new columns at 0.
    int SplitAtFiducial(int line, const QString& name, int fiducial, int fiducialMode);
    // The lines of `scope` (zrtool::ZrLineScope) cut into pieces whose path
    // length along the located points does not pass `limit`.
    int SplitOnDistance(int x, int y, int scope, double limit, int retain);
    // The lines of `scope` cut wherever two consecutive located points lie
    // `spacing` or more apart.
    int SplitPointDistance(int x, int y, int scope, double spacing, int retain);
    // The lines of `scope` cut wherever X (direction 0), Y (1) or either (2)
    // moved more than `distance` from the last cut.
    int SplitXYBreaks(int x, int y, int scope, int direction, double distance, int retain);

    // ---- column resampling ----
    // Completes every selected line on the grid of reference column
    // `reference` (see database/tools/columns/resample/ZrResampleGrid.h),
    // walked from row `start` with `increment`: each line is built anew in
    // one pass, every column written once with its grid rows missing (the
    // reference gets the grid values), then for each k column outputs[k] is
    // filled from sources[k] against the reference by `method` (0 linear,
    // 1 cubic spline, 2 Akima, 3 nearest neighbour), bridging reference
    // distances up to `maxGap`, ends extrapolated. Before anything changes,
    // a line that would pass 10^8 rows is refused: -1 with FailureText
    // naming it (also for bad arguments). 0 on a cancel (the caller returns
    // to the checkpoint), 1 when done. Steps once per line built and once
    // per column filled.
    int ResampleChannels(int reference, long long start, double increment, double maxGap, int method,
                         const std::vector<int>& sources, const std::vector<int>& outputs);

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
    QString m_failure;
};
