// The work of the reference-column, fiducial, distance, point-spacing and
// azimuth-distance split tools. Each reads the columns it decides by once,
// plans the pieces in memory and hands them to the bulk writer
// (database/tools/lines/split/ZrLineSplit.h); the dialogs return to the
// checkpoint when a method does not report done.
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <vector>

#include "database/tools/lines/split/ZrLineSplit.h"
#include "database/tools/lines/split/ZrSplitPieces.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zrsplit {

namespace {

// The text a numeric reference value names its block by: "" for the null
// value, the column's display format when it has one, else the value with
// the column's decimals.
QString SplitReferenceNumberText(double value, int format, int decimals)
{
    // The null value must be caught before any formatting, or it would come out as the text of an
    // ordinary number.
    if (value == ZR_NULL_VALUE)
        return QString();
    if (format != 0)
        return ProcessTools::FormatVal2Str(format, decimals, value);
    // A value of 12.5 with 2 decimals gives "12.50".
    return QString::asprintf("%.*f", decimals, value);
}

// The tools over a line scope: plan every listed line, write its pieces,
// and with "Not Retain" delete the raw lines and make line 0 current.
template <typename Planner>
int SplitScopeLines(ZrDataBase* db, zrtool::ZrStepper* stepper, int x, int y, int scope, int retain,
                    bool copySelect, Planner plan)
{
    // Bad input is refused before the bulk change opens or a line is read. Otherwise each line is
    // read, planned and written in turn, and the first result other than done ends the work.
    if (!db)
        return kSplitInvalid;
    const int channels = db->GetChannelCount();
    if (x < 0 || y < 0 || x >= channels || y >= channels)
        return kSplitInvalid;
    // The new lines reach the journal together at the end of the work.
    ZrBulkChange bulk(*db);
    // The list is fixed before new lines are made, so the pieces written below are not split again
    // in the same run.
    const std::vector<int> lines = zrtool::LinesOfScope(*db, scope);
    long long total = 0;
    // The budget takes one column more than the database has; the loop also advances by the length
    // of xs before it writes a line's pieces.
    for (int index : lines)
        if (ZrLine* line = db->GetLine(index))
            total += WriteWork(line->GetPointCount(), channels + 1);
    ZrSplitProgress progress(stepper, total);
    for (int index : lines) {
        ZrLine* line = db->GetLine(index);
        if (!line)
            continue;
        const std::vector<double> xs = ReadLineColumn(*line, x);
        const std::vector<double> ys = ReadLineColumn(*line, y);
        if (!progress.Advance(static_cast<long long>(xs.size())))
            return kSplitCancelled;
        const ZrSplitPlan pieces = plan(xs, ys);
        // The planner sees only the x and y values. WritePieces makes the lines and calls back
        // with each new index, where the new line takes over what it inherits from the raw line,
        // which must therefore still exist.
        const ZrSplitResult r = WritePieces(
            *db, index, pieces, [&](int, int newLine) { InheritRawLine(*db, index, newLine, copySelect); },
            &progress);
        if (r != kSplitDone)
            return r;
        if (!progress.Flush())
            return kSplitCancelled;
    }
    // The delete waits until all listed lines are written: the loop still needs their indexes, and
    // a cancelled or failed run returns before raw data is removed. Any retain other than 1 keeps
    // the raw lines.
    if (retain == 1) {
        DeleteRawLines(*db, lines);
        db->SetIndex(0);
    }
    return kSplitDone;
}

int SplitByReferenceWork(ZrDataBase* db, zrtool::ZrStepper* stepper, int lineIndex, int channel, int retain)
{
    // A missing database, line or channel and a negative channel index all end in a null ref, so
    // one test covers them.
    ZrLine* line = db ? db->GetLine(lineIndex) : nullptr;
    ZrChannel* ref = line && channel >= 0 ? line->GetChannel(channel) : nullptr;
    if (!ref)
        return kSplitInvalid;
    const int points = line->GetPointCount();
    // Where the column starts relative to the line, in fiducials. A line starting at 100 with a
    // column starting at 110 gives 10; a column that starts earlier gives a negative offset.
    const int offset = ref->GetChannelFidStart() - line->GetLineFidStart();
    const int samples = ref->GetChannelPointCount();
    const QString rawType = line->GetLineStyle();
    std::vector<QString> texts;
    ZrSplitPlan plan;
    if (ref->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
        const std::vector<QString> column = ref->GetChannelTexts();
        // The callback turns a sample index into block text. Indexes outside the column and the
        // text "*" both read as empty, just as the null value does in the numeric branch.
        plan = ReferencePieces(points, offset, ref->GetChannelIncrement(), samples,
                               [&](int s) {
                                   if (s < 0 || s >= static_cast<int>(column.size()))
                                       return QString();
                                   const QString& t = column[static_cast<size_t>(s)];
                                   return t == QLatin1String("*") ? QString() : t;
                               },
                               texts);
    } else {
        const std::vector<double> column = ref->GetChannelValues();
        const int format = ref->GetChannelFormat();
        const int decimals = ref->GetChannelDecimals();
        plan = ReferencePieces(points, offset, ref->GetChannelIncrement(), samples,
                               [&](int s) {
                                   const double v = s >= 0 && s < static_cast<int>(column.size())
                                                        ? column[static_cast<size_t>(s)]
                                                        : ZR_NULL_VALUE;
                                   return SplitReferenceNumberText(v, format, decimals);
                               },
                               texts);
    }
    // Read before WritePieces adds lines to the database. After that the code fetches lines by
    // index again instead of using the old pointer.
    const int master = line->GetLineMasterSample();
    const bool selected = line->GetLineSelect();
    ZrBulkChange bulk(*db);
    ZrSplitProgress progress(stepper, WriteWork(points, db->GetChannelCount()));
    const ZrSplitResult r = WritePieces(
        *db, lineIndex, plan,
        [&](int piece, int newLine) {
            // ReferencePieces filled texts along with the plan, so the piece number indexes both.
            // The raw line's style goes along for building the name.
            const ZrLineName name =
                LineNameFromText(texts[static_cast<size_t>(piece)], rawType, ZrNameRule::ReferenceColumn);
            db->SetLineFullName(newLine, name.type, name.number);
            if (ZrLine* made = db->GetLine(newLine)) {
                made->SetLineMasterSample(master);
                made->SetLineSelect(selected);
            }
        },
        &progress);
    // The raw line is still whole here, as it is deleted only after the pieces are written and the
    // progress is flushed. The progress is set to its end on this way out too.
    if (r != kSplitDone) {
        db->SetProgress(1.0);
        return r;
    }
    if (!progress.Flush())
        return kSplitCancelled;
    // A column without samples makes no new line: the raw line then stays
    // even with "Not Retain", or its points would be lost.
    if (retain == 1 && plan.PieceCount() > 0)
        db->DeleteLine(lineIndex, 1);
    db->SetIndex(lineIndex);
    db->SetProgress(1.0);
    return kSplitDone;
}

int SplitAtFiducialWork(ZrDataBase* db, zrtool::ZrStepper* stepper, int lineIndex, const QString& name, int fiducial,
                        int fiducialMode)
{
    // Here the tail of the line is moved, not copied: it is written as a new line first and then
    // removed from the raw one. There is no retain choice.
    ZrLine* line = db ? db->GetLine(lineIndex) : nullptr;
    if (!line)
        return kSplitInvalid;
    const long long first = line->GetLineFidStart();
    const long long points = line->GetPointCount();
    // A line starting at 100 with 50 points accepts 100 to 149. An empty line has its last
    // fiducial below its first, so it accepts none. The long long values keep the sum from
    // overflowing.
    if (fiducial < first || fiducial > first + points - 1)
        return kSplitInvalid;
    // In that line fiducial 120 gives cut = 20 and moved = 30, so rows 20 to 49 form the single
    // run. A cut at the first fiducial moves all points.
    const int cut = static_cast<int>(fiducial - first);
    const int moved = static_cast<int>(points - cut);
    ZrSplitPlan plan;
    plan.AddRun(cut, moved);
    const QString date = line->GetLineDate();
    const int flight = line->GetLineFlightNo();
    const int master = line->GetLineMasterSample();
    const bool selected = line->GetLineSelect();
    const int channels = line->GetChannelCount();
    ZrBulkChange bulk(*db);
    ZrSplitProgress progress(stepper, WriteWork(moved, channels));
    std::vector<int> made;
    const ZrSplitResult r = WritePieces(
        *db, lineIndex, plan,
        [&](int, int newLine) {
            const ZrLineName n = LineNameFromText(name, QString(), ZrNameRule::Fiducial);
            db->SetLineFullName(newLine, n.type, n.number);
            if (ZrLine* out = db->GetLine(newLine)) {
                out->SetLineDate(date);
                out->SetLineFlightNo(flight);
                out->SetLineMasterSample(master);
                out->SetLineSelect(selected);
            }
        },
        &progress, &made);
    if (r != kSplitDone)
        return r;
    // The plan has one run, so the first entry of made is the new line. Its columns get their
    // fiducial starts only now, after the data is written.
    ZrLine* out = made.empty() ? nullptr : db->GetLine(made.front());
    if (out) {
        for (int k = 0; k < channels; ++k) {
            ZrChannel* ch = out->GetChannel(k);
            if (!ch)
                continue;
            long long start = 0;
            // Mode 0 keeps the fiducials of the raw line; with any other mode each column of the
            // new line starts at 0.
            if (fiducialMode == 0) {
                // The first moved fiducial on the column's own fiducial grid.
                const long long inc = std::max(1, ch->GetChannelIncrement());
                // The remainder of a negative number is negative in C++, hence the second modulo.
                // A column starting at 103 with increment 5, cut at 120, gives -17 % 5 = -2, then
                // 3, so it starts at 123, which is 103 + 4 * 5. If the moved part has 3 points or
                // fewer, the start is 120 itself. The increment is at least 1, so there is no
                // division by zero.
                const long long lag = ((ch->GetChannelFidStart() - static_cast<long long>(fiducial)) % inc + inc) % inc;
                start = lag < moved ? fiducial + lag : fiducial;
            }
            ch->SetChannelFidStart(static_cast<int>(start));
        }
    }
    // The rows leave the raw line only after their copy was written; a failed write has returned
    // above. The line is fetched again by index because lines were added since.
    if (ZrLine* raw = db->GetLine(lineIndex))
        raw->DeleteRow(cut, moved);
    // A cancel seen here comes after the rows have moved, so the caller has to go back to its
    // checkpoint to undo the split.
    if (!progress.Flush())
        return kSplitCancelled;
    return kSplitDone;
}

} // namespace

} // namespace zrsplit

// The result is a zrsplit code, not the 0 or 1 of the search and sort methods. A null m_db comes
// back as kSplitInvalid.
int DatabaseProcessor::SplitByReference(int line, int channel, int retain)
{
    return zrsplit::SplitByReferenceWork(m_db, m_stepper, line, channel, retain);
}

int DatabaseProcessor::SplitAtFiducial(int line, const QString& name, int fiducial, int fiducialMode)
{
    return zrsplit::SplitAtFiducialWork(m_db, m_stepper, line, name, fiducial, fiducialMode);
}

// Shares SplitScopeLines with the two methods below and differs only in its planner, here cutting
// by the PathLength rule. The planner runs once per line, so no distance carries over from one
// line to the next.
int DatabaseProcessor::SplitOnDistance(int x, int y, int scope, double limit, int retain)
{
    return zrsplit::SplitScopeLines(m_db, m_stepper, x, y, scope, retain, true,
                           [limit](const std::vector<double>& xs, const std::vector<double>& ys) {
                               return zrsplit::DistancePieces(xs, ys, limit, zrsplit::ZrDistanceRule::PathLength);
                           });
}

// Same planner function as SplitOnDistance, but with the PointSpacing rule, so the number is a
// limit for spacing between points, not for path length.
int DatabaseProcessor::SplitPointDistance(int x, int y, int scope, double spacing, int retain)
{
    return zrsplit::SplitScopeLines(m_db, m_stepper, x, y, scope, retain, true,
                           [spacing](const std::vector<double>& xs, const std::vector<double>& ys) {
                               return zrsplit::DistancePieces(xs, ys, spacing, zrsplit::ZrDistanceRule::PointSpacing);
                           });
}

// Passes false for copySelect, where the two distance splits pass true, so InheritRawLine handles
// the new lines differently here.
int DatabaseProcessor::SplitXYBreaks(int x, int y, int scope, int direction, double distance, int retain)
{
    return zrsplit::SplitScopeLines(m_db, m_stepper, x, y, scope, retain, false,
                           [direction, distance](const std::vector<double>& xs, const std::vector<double>& ys) {
                               return zrsplit::AzimuthDistancePieces(xs, ys, direction, distance);
                           });
}
