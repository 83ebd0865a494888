/*
 * Turns a raw line's point runs into new database lines and supplies the naming, deleting, reading
 * and progress steps around that write. A plan keeps its runs in one flat array with a start index
 * and a point count per piece, so pieces are filled one after another. WritePieces hands the runs
 * to the database in a single call, whose step callback feeds ZrSplitProgress, and then lets the
 * caller's setup finish each line made.
 */
#include "database/tools/lines/split/ZrLineSplit.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zrsplit {

// ---- plan --------------------------------------------------------------------

void ZrSplitPlan::BeginPiece()
{
    m_pieceFirstRun.push_back(static_cast<int>(m_runs.size()));
    m_piecePoints.push_back(0);
}

void ZrSplitPlan::AddRun(int first, int count)
{
    if (count < 1 || first < 0)
        return;
    // A piece cannot outgrow the int point count of a line.
    if (!m_piecePoints.empty() && m_piecePoints.back() > std::numeric_limits<int>::max() - count)
        return;
    if (m_pieceFirstRun.empty())
        BeginPiece();
    // Merging stops at a piece border: after {0, 5}, AddRun(5, 3) gives {0, 8} within the same
    // piece but a separate {5, 3} after BeginPiece. The sum is formed in 64 bits because first
    // plus count can pass the int range.
    const bool pieceHasRun = static_cast<int>(m_runs.size()) > m_pieceFirstRun.back();
    if (pieceHasRun && static_cast<long long>(m_runs.back().first) + m_runs.back().count == first)
        m_runs.back().count += count;
    else
        m_runs.push_back({first, count});
    m_piecePoints.back() += count;
}

int ZrSplitPlan::PiecePointCount(int piece) const
{
    return piece >= 0 && piece < PieceCount() ? m_piecePoints[static_cast<size_t>(piece)] : 0;
}

std::span<const ZrPointRun> ZrSplitPlan::PieceRuns(int piece) const
{
    if (piece < 0 || piece >= PieceCount())
        return {};
    const size_t begin = static_cast<size_t>(m_pieceFirstRun[static_cast<size_t>(piece)]);
    const size_t end = piece + 1 < PieceCount() ? static_cast<size_t>(m_pieceFirstRun[static_cast<size_t>(piece) + 1])
                                                : m_runs.size();
    // The span looks into m_runs, so it can go stale once another run is added to the plan.
    return std::span<const ZrPointRun>(m_runs.data() + begin, end - begin);
}

long long ZrSplitPlan::TotalPoints() const
{
    long long total = 0;
    for (int n : m_piecePoints)
        total += n;
    return total;
}

bool ZrSplitPlan::CoversInOrder(int points) const
{
    // A gap, overlap or step back makes a run start elsewhere than the expected index: {0, 3} and
    // {3, 2} cover 5 points, while {0, 3} and {4, 1} fail at the second run.
    long long next = 0;
    for (const ZrPointRun& run : m_runs) {
        if (run.first != next)
            return false;
        next += run.count;
    }
    return next == points;
}

// ---- progress ------------------------------------------------------------------

ZrSplitProgress::ZrSplitProgress(zrtool::ZrStepper* stepper, long long total)
    : m_stepper(stepper), m_total(std::max(0LL, total))
{
}

void ZrSplitProgress::SetTotal(long long total)
{
    m_total = std::max(total, m_done);
}

bool ZrSplitProgress::Advance(long long work)
{
    if (m_cancelled)
        return false;
    if (work > 0)
        m_done += work;
    // With 40000 units per call the first call stays below the block, the second reaches 80000 and
    // steps, and the next step is due from 145536.
    if (m_done - m_lastStep >= kBlock)
        return Flush();
    return true;
}

bool ZrSplitProgress::Flush()
{
    if (m_cancelled)
        return false;
    m_lastStep = m_done;
    // Work beyond the total is shown as the total, and a total of 0 is passed as 1 so that the
    // stepper gets no empty range. A cancel is latched: later calls answer false without asking
    // the stepper again.
    if (m_stepper && !m_stepper->Step(std::min(m_done, m_total), std::max(m_total, 1LL)))
        m_cancelled = true;
    return !m_cancelled;
}

// ---- writing pieces --------------------------------------------------------------

ZrSplitResult WritePieces(ZrDataBase& db, int rawLine, const ZrSplitPlan& plan, const ZrPieceSetup& setup,
                          ZrSplitProgress* progress, std::vector<int>* newLines)
{
    if (!db.GetLine(rawLine))
        return kSplitInvalid;
    const int pieces = plan.PieceCount();
    std::vector<std::span<const ZrPointRun>> runs(static_cast<size_t>(pieces));
    for (int p = 0; p < pieces; ++p)
        runs[static_cast<size_t>(p)] = plan.PieceRuns(p);
    // The database makes the lines and gathers every column of the raw line
    // (read once) into them; progress advances per new line and column.
    std::vector<int> created;
    std::function<bool(int, int)> step;
    if (progress)
        step = [&](int piece, int) { return progress->Advance(plan.PiecePointCount(piece)); };
    const int made = db.AddLinesOfPoints(rawLine, runs, created, step);
    if (setup)
        for (size_t p = 0; p < created.size(); ++p)
            setup(static_cast<int>(p), created[p]);
    if (made < 0)
        return kSplitRefused;
    if (newLines)
        *newLines = created;
    return made == 0 ? kSplitCancelled : kSplitDone;
}

void InheritRawLine(ZrDataBase& db, int rawLine, int newLine, bool copySelect)
{
    ZrLine* raw = db.GetLine(rawLine);
    if (!raw)
        return;
    const QString type = raw->GetLineStyle();
    const QString number = raw->GetLineNo();
    // The flag has to be read before CopyLineProperty, which overwrites the new line's own value.
    const bool selected = copySelect ? raw->GetLineSelect() : db.GetLineSelect(newLine);
    db.SetLineFullName(newLine, type, number);
    db.CopyLineProperty(rawLine, newLine);
    // CopyLineProperty carries the selection flag too: put back the one the
    // tool wants.
    if (ZrLine* line = db.GetLine(newLine))
        if (line->GetLineSelect() != selected)
            line->SetLineSelect(selected);
}

ZrLineName LineNameFromText(const QString& text, const QString& rawType, ZrNameRule rule)
{
    ZrLineName name;
    name.type = ProcessTools::GetLineStyle(text);
    const bool defined = name.type.compare(QLatin1String("Defined"), Qt::CaseInsensitive) == 0;
    bool cut = false;
    // The first character is cut when the text names a type other than Defined or starts with D:
    // "D12" gives the number "12". A plain "12" that reads as Defined stays whole, and under
    // ReferenceColumn it takes the raw line's type.
    if (!defined || text.startsWith(QLatin1Char('D'), Qt::CaseInsensitive)) {
        name.number = text.mid(1);
        cut = true;
    } else {
        name.number = text;
        if (rule == ZrNameRule::ReferenceColumn)
            name.type = rawType;
    }
    if (rule == ZrNameRule::ReferenceColumn) {
        name.number = name.number.trimmed();
        if (name.number.isEmpty())
            name.number = QStringLiteral("0");
    } else if (cut) {
        name.number = name.number.trimmed();
    }
    return name;
}

void DeleteRawLines(ZrDataBase& db, const std::vector<int>& lines)
{
    // A scope list is ascending, so deleting from its last entry to its first
    // keeps the indices still to be deleted valid; a list in any other order
    // is put so first, and an index listed twice is deleted once.
    std::vector<int> order(lines);
    std::sort(order.begin(), order.end(), std::greater<int>());
    // std::unique removes only neighbouring repeats, so it relies on the sort: {2, 5, 5, 3}
    // becomes 5, 3, 2.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (int index : order)
        db.DeleteLine(index, 1);
}

std::vector<double> ReadLineColumn(ZrLine& line, int column)
{
    ZrChannel* ch = column >= 0 ? line.GetChannel(column) : nullptr;
    if (!ch)
        return {};
    std::vector<double> v = ch->GetChannelValues();
    // The resize works both ways: a column of 3 values on a line of 5 points gains two nulls, and
    // values past the line's point count are dropped.
    v.resize(static_cast<size_t>(std::max(0, line.GetPointCount())), ZR_NULL_VALUE);
    return v;
}

QString SettingsFamily()
{
    return QStringLiteral("LineTools");
}

QString HelpTopic(const QString& file)
{
    return QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\") + file;
}

QStringList RetainTexts()
{
    return {zr::Lang("Retain", "保留"), zr::Lang("Not Retain", "不保留")};
}

} // namespace zrsplit
