// DatabaseProcessor: splitting lines by azimuth and by polygon.
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <vector>

#include "database/tools/PolygonSet.h"
#include "database/tools/lines/split/ZrAzimuthSplit.h"
#include "database/tools/lines/split/ZrLineSplit.h"
#include "database/tools/lines/split/ZrPolygonSplit.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// Work units of a run over `lines`: each point is searched once and written
// at most once per column.
long long SplitAzPolyWork(ZrDataBase& db, const std::vector<int>& lines)
{
    // A line index that GetLine cannot resolve adds no work, matching the loops of both splits,
    // which skip such a line without advancing the progress.
    long long points = 0;
    for (int l : lines)
        if (ZrLine* line = db.GetLine(l))
            points += line->GetPointCount();
    return points + zrsplit::WriteWork(points, db.GetChannelCount());
}

// Both indices must lie in 0 .. channel count - 1; x and y may name the same column. Each split
// checks this before it reads or changes a line.
bool SplitAzPolyColumnsValid(ZrDataBase& db, int x, int y)
{
    const int columns = db.GetChannelCount();
    return x >= 0 && x < columns && y >= 0 && y < columns;
}

} // namespace

// Cuts each line of the scope into pieces by azimuth and writes every piece as a new line. The
// originals are touched only after all lines are split, so a cancelled or refused run returns with
// them neither deselected nor deleted.
int DatabaseProcessor::SplitByAzimuth(int x, int y, int scope, int retain, int deviate, int decimate,
                                      const std::vector<saLineAngle>& entries)
{
    using namespace zrsplit;
    if (!m_db || !SplitAzPolyColumnsValid(*m_db, x, y) || decimate < 1)
        return kSplitInvalid;
    // The intervals are filled in on a copy, because the caller's entries are const.
    std::vector<saLineAngle> list = entries;
    zrazimuth::FillAzimuthIntervals(list);
    // The new lines reach the journal together at the end of the work.
    ZrBulkChange bulk(*m_db);
    // The indices are collected before the first piece is written, so lines made by this run are
    // not split again, and the deselecting or deleting at the end works on the originals alone.
    const std::vector<int> lines = zrtool::LinesOfScope(*m_db, scope);
    ZrSplitProgress progress(m_stepper, SplitAzPolyWork(*m_db, lines));
    for (int rawIndex : lines) {
        ZrLine* raw = m_db->GetLine(rawIndex);
        if (!raw)
            continue;
        const std::vector<double> xs = ReadLineColumn(*raw, x);
        const std::vector<double> ys = ReadLineColumn(*raw, y);
        // Points exist only where both columns have a value slot: 100 X values and 80 Y values
        // give 80 points to search.
        const int count = static_cast<int>(std::min(xs.size(), ys.size()));
        long long searched = 0;
        const auto pieces = zrazimuth::FindAzimuthPieces(
            xs.data(), ys.data(), count, decimate, list, deviate == 1, [&](int p) {
                // The search reports an absolute position while Advance takes an increment:
                // reports of 100 and then 250 advance by 100 and then 150. Returning false stops
                // the search, which then yields no pieces.
                const bool go = progress.Advance(p - searched);
                searched = p;
                return go;
            });
        if (!pieces)
            return kSplitCancelled;
        // Covers the points after the last report: with 300 points and a last report at 250, the
        // missing 50 are added here.
        if (!progress.Advance(count - searched))
            return kSplitCancelled;
        ZrSplitPlan plan;
        for (const zrazimuth::AzimuthPiece& piece : *pieces) {
            plan.BeginPiece();
            // Both ends belong to the piece, so first 10 and last 14 make a run of 5 points.
            plan.AddRun(piece.first, piece.last - piece.first + 1);
        }
        const ZrSplitResult written = WritePieces(
            *m_db, rawIndex, plan, [&](int, int newLine) { InheritRawLine(*m_db, rawIndex, newLine, true); },
            &progress);
        if (written != kSplitDone)
            return written;
        if (!progress.Flush())
            return kSplitCancelled;
    }
    // With 0 the originals stay and are only deselected; every other value deletes them.
    // SplitByPolygon reads its own parameter the other way round in part: there only 1 deletes.
    if (retain == 0) {
        for (int rawIndex : lines)
            m_db->SelectLine(rawIndex, false);
    } else {
        DeleteRawLines(*m_db, lines);
        // If no piece was written and every line was in the scope, the deletion empties the
        // database. A default content is added then, and X and Y go to -1, meaning no column is
        // set.
        if (m_db->GetLineCount() == 0) {
            m_db->AddDefaultDB();
            m_db->SetXIndex(-1);
            m_db->SetYIndex(-1);
        }
    }
    return kSplitDone;
}

// Collects the runs of each line that the polygon search returns and writes them as new lines. It
// shares the reading, progress and cancelling steps of SplitByAzimuth, but groups the runs by
// `split` and sets the current line index at the end.
int DatabaseProcessor::SplitByPolygon(int x, int y, int scope, int retain, int split, int location,
                                      const PolygonSet& polygons)
{
    using namespace zrsplit;
    if (!m_db || !SplitAzPolyColumnsValid(*m_db, x, y))
        return kSplitInvalid;
    ZrBulkChange bulk(*m_db);
    const std::vector<int> lines = zrtool::LinesOfScope(*m_db, scope);
    // Counted before any new line exists; the current index at the end is derived from it.
    const int before = m_db->GetLineCount();
    ZrSplitProgress progress(m_stepper, SplitAzPolyWork(*m_db, lines));
    for (int rawIndex : lines) {
        ZrLine* raw = m_db->GetLine(rawIndex);
        if (!raw)
            continue;
        const std::vector<double> xs = ReadLineColumn(*raw, x);
        const std::vector<double> ys = ReadLineColumn(*raw, y);
        const int count = static_cast<int>(std::min(xs.size(), ys.size()));
        long long searched = 0;
        const auto runs = zrpolysplit::FindPolygonRuns(xs.data(), ys.data(), count, polygons, location == 1,
                                                       [&](int j) {
                                                           const bool go = progress.Advance(j - searched);
                                                           searched = j;
                                                           return go;
                                                       });
        if (!runs)
            return kSplitCancelled;
        if (!progress.Advance(count - searched))
            return kSplitCancelled;
        ZrSplitPlan plan;
        for (size_t r = 0; r < runs->size(); ++r) {
            const zrpolysplit::PolygonRun& run = (*runs)[r];
            // With split 0 each run opens its own piece, so three runs make three lines. Otherwise
            // only the first run opens one and the others join it, giving one line of three runs.
            // Without runs the plan stays empty.
            if (split == 0 || r == 0)
                plan.BeginPiece();
            plan.AddRun(run.first, run.last - run.first + 1);
        }
        const ZrSplitResult written = WritePieces(
            *m_db, rawIndex, plan, [&](int, int newLine) { InheritRawLine(*m_db, rawIndex, newLine, false); },
            &progress);
        if (written != kSplitDone)
            return written;
        if (!progress.Flush())
            return kSplitCancelled;
    }
    const int n = static_cast<int>(lines.size());
    if (retain == 1) {
        // Every line would go and none was made: keep one empty line.
        if (m_db->GetLineCount() == n) {
            // The spare line is added before the deletion, so the database does not pass through a
            // state without lines. With 4 lines, all in the scope and no piece written, the count
            // is still 4 and this applies; 3 new pieces make it 7 and it does not.
            const int keep = m_db->AddLine(0, QString(), QString());
            // Nothing has been deleted yet, so a refusal here leaves the originals in place.
            if (keep < 0)
                return kSplitRefused;
            m_db->SetLineFullName(keep, QStringLiteral("Defined"), QStringLiteral("0"));
        }
        DeleteRawLines(*m_db, lines);
        // Ten lines with three removed give index 7, the first place after the originals that
        // stay.
        m_db->SetIndex(before - n);
    } else {
        m_db->SetIndex(before);
    }
    return kSplitDone;
}
