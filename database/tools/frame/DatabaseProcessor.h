#pragma once
// The work of the column and line tools on a database, apart from their
// dialogs: a tool constructs one on the stack for one call (on the UI thread
// or inside its worker) and drops it afterwards. Tools of other folders add
// their work as free functions or derived classes taking the processor's
// database, so that each keeps to its own files.
#include <QString>

#include <functional>
#include <vector>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/interp/ZrNullFill.h"

class PolygonSet;
class QWidget;
class ZrDataBase;
namespace zrmask {
struct ZrXYCopies;
}

class ZrLine;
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

    // ---- array columns and timestamps ----
    // Fills the missing values of the array whose member columns are
    // `members` (in element order) on every selected line, in place: across
    // the members within each row (`byColumn` false; a value's position is
    // its element number) or down each member's own samples (`byColumn`
    // true), with `method` and `edge` as the array form of ZrNullFill.h and
    // no gap limit. Each member is read once and written once per line, and
    // only when a value changed. Rows past a shorter member's end count as
    // missing there and do not lengthen it. Steps per member (by column) or
    // every 64k rows (by row); 0 on a cancel (the caller returns to the
    // checkpoint), 1 when done. Bad indices are skipped.
    int InterpolateArray(const std::vector<int>& members, bool byColumn, ZrFillMethod method, int edge);
    // On every line: each point whose `stamp` value (seconds since
    // 1970-01-01 00:00:00 UTC) is not missing gets the local date and time
    // `zoneHours` east of UTC in columns `date` and `time` (see
    // ZrTimestamp.h); a point whose moment lies outside the years 0-9999 gets
    // the null value in both. Points with a missing timestamp keep what the
    // outputs hold. Returns the number of points set to null that way.
    long long TimestampToDateTime(int stamp, int date, int time, int zoneHours);
    // The inverse: each point with both date and time present gets its
    // timestamp in `stamp` (null for a date or time that is no calendar
    // moment); points missing either keep what `stamp` holds. Returns the
    // number of points set to null that way.
    long long DateTimeToTimestamp(int date, int time, int stamp, int zoneHours);

    // ---- polygon and reference masks ----
    // Blanking sets values to the null value. Codes are zrmask::ZrMaskCode.
    //
    // On every selected line, the value of column `mask` at each point
    // becomes null when X (column `x`) or Y is null, or when the point lies
    // inside `polygons` (`mode` 1) or outside all of them (`mode` 0, only
    // when there is a polygon). Worker thread (progress form B): shows
    // nothing; 1 done, 0 cancelled (the caller returns to the checkpoint),
    // kMaskBadXY for a column index out of range (nothing changed).
    int MaskChannelByPolygon(int x, int y, int mask, const PolygonSet& polygons, int mode);
    // The same for a polygon file: kMaskUnreadable (nothing changed) when it
    // cannot be read.
    int MaskChannelByPolygon(int x, int y, int mask, const QString& path, int mode);
    // Saves the current X and Y columns into their copies ("_X", "_Y") on
    // every line and blanks X and Y on the selected lines where the point
    // lies inside the polygons of `path` (`mode` 1) or outside all (`mode` 0,
    // only when there is a polygon), or where X or Y is null. The file is
    // read before any copy is added. Existing copies are replaced only when
    // the user agrees. UI thread (form A, the stepper once per line); tells
    // the user about every refusal. False when refused, failed or cancelled
    // (the caller returns to the checkpoint after a cancel).
    bool MaskXYByPolygon(const QString& path, int mode, QWidget* parent = nullptr);
    // The UI-thread half of MaskXYByZ: finds the current X and Y columns and
    // their copies, adding the copies that are absent. kMaskDone, or the
    // refusal (kMaskNoXY, kMaskBadXY, kMaskCopyRefused with `why`).
    int PrepareXYCopies(zrmask::ZrXYCopies& copies, QString* why = nullptr);
    // Fills the copies `copies` added (on every line) and blanks X and Y on
    // the selected lines where the value of column `reference` is null,
    // below `minimum` or above `maximum`. Worker thread (form B): 1 done,
    // 0 cancelled.
    int MaskXYByZ(int reference, double minimum, double maximum, const zrmask::ZrXYCopies& copies);
    // Copies the saved copies back into the X and Y columns on every line
    // (the copies stay). UI thread; tells the user why it cannot (no line: no
    // message). 1 restored, 0 not.
    int RestoreXY(QWidget* parent = nullptr);

    // ---- derived columns ----
    // Distances between the located points of every selected line, from
    // columns `x` and `y` into column `output` (a point is located when
    // neither its X nor its Y is missing). `type` 0: the distance walked
    // from the line's first located point (0 there); 1: the distance from
    // the previous located point of the line (0 at the first). A point that
    // is not located gets the missing value and is passed over; each line
    // starts afresh. Progress goes to the stepper as the line index times
    // the point count of the line count times it (type 0 over the database's
    // lines, type 1 over the selected ones). False on a cancel, returning at
    // once (the caller returns the database to its checkpoint); true else,
    // also when a column is missing (nothing written).
    bool MakeDistanceChannel(int x, int y, int output, int type);
    // Writes `text(line)` into every point of column `output` on every
    // selected line; steps as above. False on a cancel.
    bool FillLineChannel(int output, const std::function<QString(ZrLine&)>& text);
    // Mask column `mask` on every line: without a reference (-1) every point
    // 1; else 1 where column `reference` holds a value (a non-empty text for
    // a text column) and missing where it does not, over the reference's
    // points (points past them keep their value).
    void FillMaskChannel(int reference, int mask);
    // Rotates the located points of every selected line about (cx, cy) by
    // `degrees` (clockwise for a positive angle) from columns `x`, `y` into
    // `outX`, `outY`; points with a missing X or Y keep the outputs' values.
    // Every point is read before any is written, so outputs may be the
    // inputs. False on a cancel (the caller restores the database).
    bool RotateCoordinates(int x, int y, int outX, int outY, double cx, double cy, double degrees);
    // Worker-thread work of anomaly picking: on every selected line, each
    // value of column `source` (the j-th at point relative start + j times
    // increment of column `result`) above `base` that rises at least
    // `minAmplitude` above the lowest value met so far on the line is copied
    // into `result`; every other point of `result` is left missing. Reports
    // progress and reads the cancel flag through the database after every
    // line. The number of points written; -1 once cancelled (the caller
    // restores the database), -2 for a missing column (nothing written).
    long long PickAnomalies(int source, int result, double base, double minAmplitude);

    // ---- fiducials, column deletion and row insertion ----
    // Gives every column of `channels` on every line of `lines` (each in its
    // order) the fiducial start `base` (zero-based) and the increment
    // (ZrLine::ChangeFiducial). Indices that name no line or column are
    // skipped.
    void ChangeFiducial(const std::vector<int>& lines, const std::vector<int>& channels, int base, int increment);
    // Worker work (progress form B): on every selected line, point j of
    // column `output` becomes the line's fiducial start + j + 1, written in
    // one piece, and the output takes the increment and fiducial start of
    // column `base`; the output column gets `decimals` decimal places. Sets
    // the database's progress after each line and returns at once when its
    // cancel flag is set (the caller returns the database to its checkpoint).
    void CreateFiducialChannel(int base, int output, int decimals);
    // The most rows a tool lets a line grow to.
    static constexpr long long kMaxToolRows = 100000000;
    // Inserts `count` rows of missing values at row `at` of line `line`.
    // Refused, with nothing changed, when the line would pass kMaxToolRows
    // rows or the int range (the count worked out in 64 bits); FailureText
    // then names the line. False also for a count below 1 or no such line.
    bool InsertRows(int line, int at, long long count);

    // ---- statistics reports and track length ----
    // Writes the line/column report of the selected lines to `path` as UTF-8:
    // per line the X and Y extents, point count and track length with a total
    // row; then, for a column other than "X" and "Y", per line its minimum,
    // maximum, mean, standard deviation, point and null counts with an "ALL"
    // row. 1 when written, 0 when the file could not be written.
    int WriteColumnLineReport(const QString& path, const QString& column);
    // The summed track length of the selected lines through the columns named
    // `xName` and `yName` (ignoring case) of the current line; 0 when either
    // is missing. When those are the database's X and Y columns and its
    // coordinate system is geographic, asks whether to project first (through
    // zrstat::ChooseProjectedSystem): `projected` becomes 1 when a system was
    // chosen, 0 when declined or none chosen, and is left as it came
    // otherwise. Null coordinates are left out of the projection and a step
    // touching one does not count.
    double TotalDistance(const QString& xName, const QString& yName, int& projected);

    // ---- column copy, decimation, unit conversion, decimal places ----
    // Lines never grow past this many rows through these tools.
    static constexpr long long kColumnToolMaxRows = 100000000;
    // Copies column `source` of every line into `target` (-1: a new column
    // `name` of the source's data style): source points 0, f, 2f, ... land
    // at points start + k * e, e being `increment`, or `factor` when the
    // increment is 1 or less; the rest of the target is cleared, the line
    // grows to the last point written, and the target takes the source's
    // unit, format, decimals, protect and show flags and, per line, the
    // fiducial start `start` and increment e. The source is read before the
    // target is written, so a column copies onto itself. Before anything
    // changes, a line that would pass kColumnToolMaxRows rows (or bad
    // arguments) gives 0 with FailureText naming it. Steps once per line; 0
    // on a cancel (the caller returns to its checkpoint). 1 when done.
    int CopyChannel(int source, const QString& name, int target, int factor, int start, int increment);
    // Copies column `source` with its fiducials into `target` (-1: a new
    // column `name`) on every line, then makes the copy missing wherever the
    // column named `mask` ("" for none) is missing. Results as CopyChannel.
    int CopyChannelByMask(int source, const QString& name, int target, const QString& mask);
    // On every selected line, column `target` gets column `source` at the
    // points that are multiples of the target's increment on that line and
    // missing values (empty texts) elsewhere; points past the source keep
    // their values. Steps per line; 0 on a cancel, else 1.
    int DecimateChannel(int source, int target);
    // On every selected line, output column k gets input column k times
    // `rate` (its magnitude with `absolute`) at each point of the line whose
    // input is not missing; other points stay. Every input is read before
    // it is overwritten. Steps per line; 0 on a cancel or unequal lists.
    int ConvertUnits(const std::vector<int>& inputs, const std::vector<int>& outputs, double rate, bool absolute);
    // On every selected line, column `output` gets column `input` rounded
    // to `places` (0-9) decimals with `mode` (zrdecimal::RoundDecimalValue),
    // for a column of data format type `formatType`, at each point of the
    // line whose input is not missing. Steps per line; 0 on a cancel or bad
    // arguments, else 1.
    int SetDecimalPlaces(int input, int output, int places, int mode, int formatType);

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

    // ---- renumbering and common fiducials ----
    // Renumbers every line on column `reference`, whose values (truncated
    // toward zero) are sample numbers: every other column's samples move to
    // the position of their number (of several with one number the one that
    // sorts last by value, then fiducial, wins), numeric gaps are filled by
    // `method` (0 linear, 1 cubic spline, 2 Akima, 3 nearest) up to `maxGap`
    // samples, text columns move their texts (empty in the gaps); the
    // reference becomes start, start + 1, ..., N - 1 and every column gets
    // fiducial start `start` and increment `increment`. A line whose
    // reference holds no number stays as it is. Every line is checked first:
    // a negative number or a line past the row limit gives -1 with
    // FailureText and nothing changed. Steps once per column written; 0 on a
    // cancel (the caller returns to its checkpoint), else 1.
    int RefidDatabase(int reference, int start, int increment, int maxGap, int method);
    // Trims every column of each line to the fiducial range of column
    // `reference` and gives it that column's fiducial start and increment.
    // A line whose reference column holds no sample stays as it is. Runs on
    // a worker: progress through SetProgress, stops (returning false) once
    // ProgressCancel is set; true when every line was done.
    bool SameFidIncrement(int reference);

    // ---- database merge ----
    // Merge modes: "Merge" keeps the values the database already had and
    // only extends them; "Replace" overwrites the first rows; "Append" adds
    // a second line of the same name; "Append Merge" appends the rows.
    enum MergeMode : int { kMergeKeep = 0, kMergeReplace = 1, kMergeAppend = 2, kMergeAppendMerge = 3 };
    // Merges every database of `sources` in order (null entries and empty
    // databases are skipped) into this processor's database: lines match by
    // full name (letter case counts), columns by name (letter case does not);
    // missing columns are made with the source's head, array elements next
    // to their array's other elements by element number. `lineChoice` 0
    // takes each source's selected lines, 1 all, any other none;
    // `columnChoice` 0 the shown columns, 1 all, any other none. Steps once
    // per line. 1 when done; 0 on a cancel or a failure (FailureText says
    // why): the database is then partly changed and the caller returns it to
    // its checkpoint.
    int MergeDatabase(const std::vector<ZrDataBase*>& sources, unsigned lineChoice, unsigned columnChoice,
                      int mode);
    // Copies the columns `channels` (source indices) of line `source` into
    // line `target` of this database by `mode`; `columnMap` holds per column
    // the target column, or -1 in mode "Merge" for a column the database
    // already had (found by name). Numeric columns move as numbers, others
    // as texts the target reads. 1 when done, 0 for bad arguments or a line
    // that would pass the row limit (FailureText).
    int MergeLineData(ZrLine* target, ZrLine* source, const std::vector<int>& columnMap,
                      const std::vector<int>& channels, int mode);

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
    QString m_failure;
};
