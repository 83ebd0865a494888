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

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
};
