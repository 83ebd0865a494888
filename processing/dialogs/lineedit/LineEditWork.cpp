/*
 * Plans how a line's samples are split, thinned or matched to planned lines, writes such plans as
 * new lines, and sorts or unrolls array columns. The planning functions only compute on
 * coordinates, keys or cut indices and return a ZrSplitPlan of point indices; WriteLinePlans takes
 * such plans from a caller's planner, one raw line at a time, and writes the pieces to the
 * database. CorridorPieces needs a built PlannedLineIndex, whose grid limits the search to
 * segments near the sample. The array functions work apart from the plans: they read whole member
 * columns into memory, then ReorderArrayRecords writes back to the same database while ArrayToRows
 * fills and saves a new one.
 */
#include "processing/dialogs/lineedit/LineEditWork.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "database/columns/ZrDialogText.h"
#include "libs/processing/NullValue.h"

namespace zr::proc {

namespace {

// The plans test samples with IsNullValue, while the columns carry the database's own null
// constant. The assertion stops the build if the two ever differ, since nulls would then pass as
// real times, keys or coordinates.
constexpr double kLeNull = kNullValue;
static_assert(kLeNull == ZR_NULL_VALUE);

// Squared distance from (px, py) to the segment (x0, y0)-(x1, y1).
double LeSegmentDistance2(double px, double py, double x0, double y0, double x1, double y1)
{
    // The foot of the perpendicular is clamped to the segment, so a point past an end is measured
    // to that end. For the segment (0,0)-(10,0), the point (13,4) gives t = 1 and 9 + 16 = 25. A
    // segment of zero length keeps t = 0 and is measured as a point. The square root is spared
    // because callers compare squares.
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
    const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return ex * ex + ey * ey;
}

} // namespace

// One pass compares each timed sample with the timed one before it, so a long line without pauses
// stays whole however long it lasts. With a gap of 60, the times 100, 101, null, 300 give the
// pieces 0-2 and 3: the null stays with the samples before it.
zrsplit::ZrSplitPlan TimeGapPieces(std::span<const double> seconds, double gapSeconds)
{
    zrsplit::ZrSplitPlan plan;
    const int n = static_cast<int>(std::min<std::size_t>(seconds.size(), INT_MAX));
    if (n == 0)
        return plan;
    int start = 0;
    double last = kLeNull;
    for (int i = 0; i < n; ++i) {
        const double t = seconds[static_cast<std::size_t>(i)];
        if (IsNullValue(t))
            continue;
        if (!IsNullValue(last)) {
            // Time running back (a day's clock without its date) breaks
            // the line as a pause does.
            const bool gap = std::abs(t - last) > gapSeconds;
            // Days are whole multiples of 86400 seconds. From 86399 to 86401 only two seconds
            // pass, but the day number goes from 0 to 1 and the line is cut.
            const bool newDay = std::floor(t / 86400.0) != std::floor(last / 86400.0);
            if ((gap || newDay) && i > start) {
                plan.BeginPiece();
                plan.AddRun(start, i - start);
                start = i;
            }
        }
        last = t;
    }
    // The last piece is still open when the loop ends. A line with no timed sample gets here with
    // start at 0 and becomes a single whole piece.
    plan.BeginPiece();
    plan.AddRun(start, n - start);
    return plan;
}

// Steps are counted from the first key and not from the last kept sample, so irregular spacing
// does not accumulate. With step 10, the keys 0, 4, 10, 12, 25 fall in bins 0, 0, 1, 1, 2, and
// samples 0, 2 and 4 are kept.
zrsplit::ZrSplitPlan DecimationPlan(std::span<const double> key, double step)
{
    zrsplit::ZrSplitPlan plan;
    const int n = static_cast<int>(std::min<std::size_t>(key.size(), INT_MAX));
    const bool stepped = step > 0 && std::isfinite(step);
    double first = kLeNull;
    // Starting below every bin lets the first keyed sample, whose bin is 0, always be kept.
    double lastBin = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double k = key[static_cast<std::size_t>(i)];
        if (IsNullValue(k))
            continue;
        if (IsNullValue(first))
            first = k;
        // A key a hair below a whole step (accumulated distances, seconds
        // of a date far from 1970) counts as that step.
        const double bin = stepped ? std::floor((k - first) / step + 1e-6) : static_cast<double>(i);
        if (bin > lastBin) {
            // The piece is opened only with the first kept sample, so a line without keys returns
            // a plan with no piece, which WriteLinePlans leaves alone.
            if (plan.PieceCount() == 0)
                plan.BeginPiece();
            plan.AddPoint(i);
            lastBin = bin;
        }
    }
    return plan;
}

// Sorting and removing repeats first lets one forward pass close each piece where the next begins.
// For 10 points and the cuts 7, 3, 3, 0, 12, the cuts 0 and 12 are skipped and the pieces are 0-2,
// 3-6 and 7-9.
zrsplit::ZrSplitPlan CutPieces(int points, std::vector<int> cuts)
{
    zrsplit::ZrSplitPlan plan;
    if (points <= 0)
        return plan;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    int start = 0;
    for (int c : cuts) {
        if (c <= start || c >= points)
            continue;
        plan.BeginPiece();
        plan.AddRun(start, c - start);
        start = c;
    }
    plan.BeginPiece();
    plan.AddRun(start, points - start);
    return plan;
}

// Builds the segments first and then a uniform grid of cells, each listing the segments that pass
// through or near it. A corridor that is not positive and finite becomes 0, and then only samples
// exactly on a segment match. Returning early leaves the index without segments, and Nearest
// answers -1.
PlannedLineIndex::PlannedLineIndex(std::vector<LayoutLine> lines, double corridor)
    : m_lines(std::move(lines)), m_corridor(corridor > 0 && std::isfinite(corridor) ? corridor : 0)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double length = 0;
    for (int l = 0; l < static_cast<int>(m_lines.size()); ++l) {
        const LayoutLine& p = m_lines[static_cast<std::size_t>(l)];
        const std::size_t n = std::min(p.x.size(), p.y.size());
        // Reset for each planned line so that no segment joins two lines. A null vertex is skipped
        // without breaking the line: its located neighbours are joined directly.
        int prev = -1;
        for (std::size_t i = 0; i < n; ++i) {
            if (IsNullValue(p.x[i]) || IsNullValue(p.y[i]))
                continue;
            if (prev >= 0) {
                const auto q = static_cast<std::size_t>(prev);
                m_segments.push_back({l, p.x[q], p.y[q], p.x[i], p.y[i]});
                length += std::hypot(p.x[i] - p.x[q], p.y[i] - p.y[q]);
            }
            prev = static_cast<int>(i);
            minX = std::min(minX, p.x[i]);
            maxX = std::max(maxX, p.x[i]);
            minY = std::min(minY, p.y[i]);
            maxY = std::max(maxY, p.y[i]);
        }
    }
    if (m_segments.empty())
        return;
    // Coordinates near the ends of the number range: the extent or the
    // lengths overflow and no grid can be laid over them.
    if (!std::isfinite(maxX - minX) || !std::isfinite(maxY - minY) || !std::isfinite(length)) {
        m_segments.clear();
        m_tooWide = true;
        return;
    }
    // Cells of a few mean segment lengths, at least the corridor, and never
    // more cells than a few per segment.
    const double mean = length / static_cast<double>(m_segments.size());
    // The tiny lower bound keeps the cell size above zero when every segment has zero length and
    // the corridor is 0; the divisions below need that.
    m_cell = std::max({mean * 2.0, m_corridor, 1e-9});
    const double spanX = maxX - minX, spanY = maxY - minY;
    const double limit = 4.0 * static_cast<double>(m_segments.size()) + 16.0;
    // Doubling ends at the latest when one cell covers the extent. Eight segments of mean length
    // 50 with a corridor of 30 start with cells of 100; an extent of 1000 by 400 would need 11 * 5
    // = 55 cells, over the limit of 48, so the cells grow to 200 and 6 * 3 = 18 are made.
    while ((std::floor(spanX / m_cell) + 1) * (std::floor(spanY / m_cell) + 1) > limit)
        m_cell *= 2;
    m_minX = minX;
    m_minY = minY;
    m_nx = static_cast<long long>(std::floor(spanX / m_cell)) + 1;
    m_ny = static_cast<long long>(std::floor(spanY / m_cell)) + 1;
    m_cells.assign(static_cast<std::size_t>(m_nx * m_ny), {});
    // Each segment goes into the cells of points along it half a cell
    // apart (not its bounding box: a long diagonal would fill the grid), so
    // every point of it lies within one cell of a cell that lists it.
    for (int s = 0; s < static_cast<int>(m_segments.size()); ++s) {
        const Segment& g = m_segments[static_cast<std::size_t>(s)];
        const double steps = std::ceil(std::hypot(g.x1 - g.x0, g.y1 - g.y0) / (m_cell * 0.5));
        // The added 1 keeps count above zero for a segment of zero length, so the division by
        // count below is valid. The loop runs to count inclusive, so both ends of the segment are
        // entered.
        const long long count = static_cast<long long>(std::min(steps, 4.0 * static_cast<double>(m_nx + m_ny))) + 1;
        long long lastCell = -1;
        for (long long k = 0; k <= count; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(count);
            // Clamping keeps a vertex on the edge of the extent inside the grid when rounding
            // would put it one cell out.
            const auto cx = std::clamp(static_cast<long long>(std::floor((g.x0 + t * (g.x1 - g.x0) - m_minX) / m_cell)),
                                       0LL, m_nx - 1);
            const auto cy = std::clamp(static_cast<long long>(std::floor((g.y0 + t * (g.y1 - g.y0) - m_minY) / m_cell)),
                                       0LL, m_ny - 1);
            const long long cell = cy * m_nx + cx;
            if (cell == lastCell)
                continue;
            std::vector<int>& list = m_cells[static_cast<std::size_t>(cell)];
            // Segments are entered in ascending order, so if s is already in this cell's list it
            // is the last entry. Checking the back is enough to prevent repeats.
            if (list.empty() || list.back() != s)
                list.push_back(s);
            lastCell = cell;
        }
    }
}

// Measures the exact distance to the segments listed in up to 25 cells around the sample and
// returns the planned line of the nearest one, as an index into Lines(). The two-cell reach
// depends on the constructor's cell size and half-cell sampling; changing either one means
// changing this search too.
int PlannedLineIndex::Nearest(double x, double y) const
{
    if (m_segments.empty() || IsNullValue(x) || IsNullValue(y))
        return -1;
    // The corridor reaches at most one cell beyond the sample's (cells are
    // at least the corridor wide), and a segment is listed within one cell
    // of each of its points: two cells around the sample's hold it.
    const double fx = std::floor((x - m_minX) / m_cell), fy = std::floor((y - m_minY) / m_cell);
    // Beyond these bounds the search window misses the grid entirely. The test is made on doubles
    // before the conversion, because converting a value too large for long long is undefined.
    if (fx < -2 || fy < -2 || fx > static_cast<double>(m_nx + 1) || fy > static_cast<double>(m_ny + 1))
        return -1;
    const auto cx = static_cast<long long>(fx), cy = static_cast<long long>(fy);
    const double limit2 = m_corridor * m_corridor;
    double best = std::numeric_limits<double>::infinity();
    int bestSegment = -1;
    for (long long j = std::max(0LL, cy - 2); j <= std::min(m_ny - 1, cy + 2); ++j)
        for (long long i = std::max(0LL, cx - 2); i <= std::min(m_nx - 1, cx + 2); ++i)
            for (int s : m_cells[static_cast<std::size_t>(j * m_nx + i)]) {
                const Segment& g = m_segments[static_cast<std::size_t>(s)];
                const double d2 = LeSegmentDistance2(x, y, g.x0, g.y0, g.x1, g.y1);
                // A segment may be met in several cells, which is harmless: the second time it
                // ties with itself and changes nothing. The index comparison makes ties
                // independent of the order in which cells are visited.
                if (d2 <= limit2 && (d2 < best || (d2 == best && s < bestSegment))) {
                    best = d2;
                    bestSegment = s;
                }
            }
    return bestSegment < 0 ? -1 : m_segments[static_cast<std::size_t>(bestSegment)].line;
}

zrsplit::ZrSplitPlan CorridorPieces(std::span<const double> x, std::span<const double> y,
                                    const PlannedLineIndex& index, std::vector<int>& plannedOfPiece)
{
    zrsplit::ZrSplitPlan plan;
    plannedOfPiece.clear();
    const int n = static_cast<int>(std::min<std::size_t>(std::min(x.size(), y.size()), INT_MAX));
    int current = -1; // planned line of the open piece; -1 outside
    int pendingStart = -1; // unlocated samples waiting for the next located one
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!zrsplit::IsLocated(x[k], y[k])) {
            if (current >= 0)
                plan.AddPoint(i);
            else if (pendingStart < 0)
                pendingStart = i;
            continue;
        }
        const int near = index.Nearest(x[k], y[k]);
        // Leaving the corridors closes the piece, so coming back to the same planned line starts a
        // new one. Dropping the pending start also keeps unlocated samples from before this point
        // out of later pieces.
        if (near < 0) {
            current = -1;
            pendingStart = -1;
            continue;
        }
        if (near != current) {
            plan.BeginPiece();
            plannedOfPiece.push_back(near);
            // Unlocated samples before the first located sample of the line
            // ride in its first piece.
            if (pendingStart == 0)
                plan.AddRun(0, i);
            current = near;
        }
        pendingStart = -1;
        plan.AddPoint(i);
    }
    return plan;
}

// Works line by line: plan, write the pieces, then note whether the raw line was replaced. Indices
// with no line behind them are skipped. An early return leaves the lines written so far in place,
// which is why the caller needs a checkpoint.
zrsplit::ZrSplitResult WriteLinePlans(ZrDataBase& db, const std::vector<int>& lines, bool deleteRaw,
                                      const LinePlanner& planner, zrtool::ZrStepper* stepper)
{
    const int columns = db.GetChannelCount();
    // The new lines reach the journal together at the end of the work.
    ZrBulkChange bulk(db);
    // The whole amount of work is summed beforehand, because the progress is created with its
    // total before the first line is planned.
    long long total = 0;
    for (int index : lines)
        if (ZrLine* line = db.GetLine(index))
            total += zrsplit::WriteWork(line->GetPointCount(), columns + 1);
    zrsplit::ZrSplitProgress progress(stepper, total);
    int firstNew = -1;
    std::vector<int> replaced;
    for (int index : lines) {
        ZrLine* line = db.GetLine(index);
        if (!line)
            continue;
        zrsplit::ZrSplitPlan plan;
        std::vector<zrsplit::ZrLineName> names;
        if (!planner(index, *line, plan, names))
            return zrsplit::kSplitInvalid;
        if (!progress.Advance(line->GetPointCount()))
            return zrsplit::kSplitCancelled;
        std::vector<int> made;
        const zrsplit::ZrSplitResult r = zrsplit::WritePieces(
            db, index, plan,
            [&](int piece, int newLine) {
                // Inheriting comes first and the planner's name second, so that the given name is
                // the one that stays. Pieces beyond the end of names keep what they inherited.
                zrsplit::InheritRawLine(db, index, newLine, true);
                if (piece >= 0 && piece < static_cast<int>(names.size()))
                    db.SetLineFullName(newLine, names[static_cast<std::size_t>(piece)].type,
                                       names[static_cast<std::size_t>(piece)].number);
            },
            &progress, &made);
        if (r != zrsplit::kSplitDone)
            return r;
        if (firstNew < 0 && !made.empty())
            firstNew = made.front();
        // Raw lines are only collected here and deleted after the loop. Deleting one at once would
        // shift the indices still waiting in lines.
        if (plan.PieceCount() > 0)
            replaced.push_back(index);
        if (!progress.Flush())
            return zrsplit::kSplitCancelled;
    }
    if (deleteRaw && !replaced.empty()) {
        zrsplit::DeleteRawLines(db, replaced);
        db.SetIndex(0);
    } else if (firstNew >= 0) {
        db.SetIndex(firstNew);
    }
    return zrsplit::kSplitDone;
}

// Sorts an index list and then applies it to both spans through the scratch copies, as writing in
// place would overwrite elements still to be read. The abscissae 30, null, 10, 10 with the values
// 1, 2, 3, 4 become 10, 10, 30, null with 3, 4, 1, 2. When the lengths differ, only the abscissae
// are changed.
void SortRecordByAbscissa(std::span<double> abscissa, std::span<double> values, RecordSortScratch& scratch)
{
    const std::size_t n = abscissa.size();
    std::vector<std::size_t>& order = scratch.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Two nulls compare as equal and a null is never less than a real abscissa. This gives
        // std::stable_sort the consistent ordering it requires and keeps nulls in their original
        // sequence.
        const bool va = !IsNullValue(abscissa[a]), vb = !IsNullValue(abscissa[b]);
        if (va != vb)
            return va;
        return va && abscissa[a] < abscissa[b];
    });
    std::vector<double>& a = scratch.abscissa;
    std::vector<double>& v = scratch.values;
    a.resize(n);
    v.assign(values.size(), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = abscissa[order[i]];
        if (i < values.size() && order[i] < values.size())
            v[i] = values[order[i]];
    }
    std::copy(a.begin(), a.end(), abscissa.begin());
    if (values.size() == n)
        std::copy(v.begin(), v.end(), values.begin());
}

void SortRecordByAbscissa(std::span<double> abscissa, std::span<double> values)
{
    RecordSortScratch scratch;
    SortRecordByAbscissa(abscissa, values, scratch);
}

// Member e of abscissa is paired with member e of values, and a record is row k across these
// columns. Column numbers are checked before the first write, so bad members leave the database
// unchanged.
bool ReorderArrayRecords(ZrDataBase& db, const std::vector<int>& lines, const std::vector<int>& abscissa,
                         const std::vector<int>& values, zrtool::ZrStepper* stepper)
{
    const std::size_t m = abscissa.size();
    if (m == 0 || (!values.empty() && values.size() != m))
        return false;
    const int columns = db.GetChannelCount();
    for (int c : abscissa)
        if (c < 0 || c >= columns)
            return false;
    for (int c : values)
        if (c < 0 || c >= columns)
            return false;
    ZrBulkChange bulk(db);
    long long done = 0;
    for (int index : lines) {
        ZrLine* line = db.GetLine(index);
        if (!line)
            continue;
        const int points = line->GetPointCount();
        std::vector<std::vector<double>> a(m), v(values.size());
        for (std::size_t e = 0; e < m; ++e) {
            a[e] = zrsplit::ReadLineColumn(*line, abscissa[e]);
            if (!values.empty())
                v[e] = zrsplit::ReadLineColumn(*line, values[e]);
        }
        std::vector<double> ra(m), rv(values.size());
        // Marks the members whose column differs after sorting; the others are not written back. A
        // record already in order marks nothing.
        std::vector<bool> changed(m, false);
        RecordSortScratch scratch;
        for (int r = 0; r < points; ++r) {
            const auto k = static_cast<std::size_t>(r);
            for (std::size_t e = 0; e < m; ++e) {
                ra[e] = a[e][k];
                if (!values.empty())
                    rv[e] = v[e][k];
            }
            SortRecordByAbscissa(ra, rv, scratch);
            for (std::size_t e = 0; e < m; ++e) {
                // NaN differs from itself under !=, so two NaNs are explicitly taken as unchanged.
                // The values below are compared by their bytes, which needs no such exception.
                if (a[e][k] != ra[e] && !(std::isnan(a[e][k]) && std::isnan(ra[e])))
                    changed[e] = true;
                a[e][k] = ra[e];
                if (!values.empty()) {
                    if (std::memcmp(&v[e][k], &rv[e], sizeof(double)) != 0)
                        changed[e] = true;
                    v[e][k] = rv[e];
                }
            }
        }
        for (std::size_t e = 0; e < m; ++e) {
            if (!changed[e])
                continue;
            if (!line->GetChannel(abscissa[e])->SetChannelData(a[e].data(), points))
                return false;
            if (!values.empty() && !line->GetChannel(values[e])->SetChannelData(v[e].data(), points))
                return false;
        }
        ++done;
        if (stepper && !stepper->Step(done, static_cast<long long>(lines.size())))
            return false;
    }
    return true;
}

// Reads from db and builds a separate database in memory, which reaches the disk only in SaveFile
// at the end; a cancel or a failed line returns before that. Elements vary fastest: two records of
// three elements give six rows, with Station 1, 1, 1, 2, 2, 2 and Element 1, 2, 3, 1, 2, 3 when no
// station column is chosen.
bool ArrayToRows(ZrDataBase& db, const ArrayRowsInput& input, const QString& path, zrtool::ZrStepper* stepper,
                 QString& error)
{
    error.clear();
    const std::size_t m = input.values.size();
    if (m == 0 || (!input.abscissa.empty() && input.abscissa.size() != m))
        return false;
    ZrDataBase out;
    out.SetDbPath(path);
    out.SetCreateDateTime();
    out.SetProjParam(db.GetProjParam());
    const int cStation = out.AddChannel(QStringLiteral("Station"), ZR_STYLE_NUMERIC);
    const int cElement = out.AddChannel(QStringLiteral("Element"), ZR_STYLE_NUMERIC);
    const int cAbscissa = out.AddChannel(QStringLiteral("Abscissa"), ZR_STYLE_NUMERIC);
    const int cValue = out.AddChannel(QStringLiteral("Value"), ZR_STYLE_NUMERIC);
    long long done = 0;
    {
        ZrBulkChange bulk(out);
        for (int index : input.lines) {
            ZrLine* line = db.GetLine(index);
            if (!line)
                continue;
            const long long points = line->GetPointCount();
            // Multiplied as long long so that the product can be compared with INT_MAX before it
            // is narrowed to the int that AddLine takes.
            const long long rows = points * static_cast<long long>(m);
            if (rows > INT_MAX) {
                error = Lang("Line %1 would need %2 rows, more than a line holds.", "测线 %1 需要 %2 行，超过一条测线的容量。")
                            .arg(db.GetLineFullName(index))
                            .arg(rows);
                return false;
            }
            std::vector<std::vector<double>> v(m), a(input.abscissa.size());
            for (std::size_t e = 0; e < m; ++e) {
                v[e] = zrsplit::ReadLineColumn(*line, input.values[e]);
                if (!input.abscissa.empty())
                    a[e] = zrsplit::ReadLineColumn(*line, input.abscissa[e]);
            }
            const std::vector<double> station =
                input.station >= 0 ? zrsplit::ReadLineColumn(*line, input.station) : std::vector<double>();
            const auto count = static_cast<std::size_t>(rows);
            std::vector<double> s(count), el(count), ab(count), val(count);
            std::size_t row = 0;
            for (long long r = 0; r < points; ++r) {
                const auto k = static_cast<std::size_t>(r);
                for (std::size_t e = 0; e < m; ++e, ++row) {
                    // A chosen station column that is shorter than the line gives null for the
                    // remaining records, not the record number.
                    s[row] = input.station >= 0 ? (k < station.size() ? station[k] : kLeNull) : static_cast<double>(r + 1);
                    el[row] = static_cast<double>(e + 1);
                    ab[row] = input.abscissa.empty() ? static_cast<double>(e + 1) : a[e][k];
                    val[row] = v[e][k];
                }
            }
            const LineIndex record = db.GetLineIndex(index);
            const int made = out.AddLine(static_cast<int>(rows), record.lineStyle, record.lineNo);
            ZrLine* target = out.GetLine(made);
            if (made < 0 || !target) {
                error = out.GetLastError();
                return false;
            }
            const int n = static_cast<int>(rows);
            if (!target->GetChannel(cStation)->SetChannelData(s.data(), n) ||
                !target->GetChannel(cElement)->SetChannelData(el.data(), n) ||
                !target->GetChannel(cAbscissa)->SetChannelData(ab.data(), n) ||
                !target->GetChannel(cValue)->SetChannelData(val.data(), n)) {
                error = out.GetLastError();
                return false;
            }
            ++done;
            if (stepper && !stepper->Step(done, static_cast<long long>(input.lines.size())))
                return false;
        }
    }
    // The bulk change has ended with the block above, so the lines are complete before the first
    // one is made current and the file is saved.
    out.SetIndex(0);
    if (!out.SaveFile()) {
        error = out.GetLastError();
        if (error.isEmpty())
            error = Lang("The file %1 could not be written.", "无法写入文件 %1。").arg(path);
        return false;
    }
    return true;
}

} // namespace zr::proc
