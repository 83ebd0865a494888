// The work of the fiducial tools and of row insertion.
#include <QString>

#include <algorithm>
#include <climits>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

// Applies the new base and increment to each listed channel of each listed line. Indices out of
// range are skipped without a message, and an index listed twice is applied twice.
void DatabaseProcessor::ChangeFiducial(const std::vector<int>& lines, const std::vector<int>& channels, int base,
                                       int increment)
{
    if (!m_db)
        return;
    ZrDataBase& db = *m_db;
    const int columns = db.GetChannelCount();
    for (int l : lines) {
        ZrLine* line = l >= 0 && l < db.GetLineCount() ? db.GetLine(l) : nullptr;
        if (!line)
            continue;
        for (int c : channels)
            if (c >= 0 && c < columns)
                line->ChangeFiducial(c, base, increment);
    }
}

// Writes a running number per point into the output column of the selected lines. The base column
// supplies only its increment and start, never its values.
void DatabaseProcessor::CreateFiducialChannel(int base, int output, int decimals)
{
    if (!m_db)
        return;
    ZrDataBase& db = *m_db;
    const int lines = db.GetLineCount();
    const int columns = db.GetChannelCount();
    // With a bad column index the loop below still runs and reports progress, but writes nothing.
    const bool columnsOk = base >= 0 && base < columns && output >= 0 && output < columns;
    std::vector<double> numbers;
    bool written = false;
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = db.GetLine(i);
        if (columnsOk && line && line->GetLineSelect()) {
            ZrChannel* from = line->GetChannel(base);
            ZrChannel* to = line->GetChannel(output);
            if (from && to) {
                // A negative point count is raised to 0, since it would turn into a huge size in
                // the resize below.
                const int n = std::max(0, line->GetPointCount());
                // The start and increment are read before the output is
                // written: the output may be the base column itself.
                const int increment = from->GetChannelIncrement();
                const int fidStart = from->GetChannelFidStart();
                // Numbering starts one above the line's fiducial start: a start of 100 with 3
                // points gives 101, 102, 103.
                const double first = double(line->GetLineFidStart()) + 1.0;
                numbers.resize(std::size_t(n));
                for (int j = 0; j < n; ++j)
                    numbers[std::size_t(j)] = first + double(j);
                to->SetChannelData(numbers.data(), n);
                to->SetChannelIncrement(increment);
                to->SetChannelFidStart(fidStart);
                written = true;
            }
        }
        // Skipped lines are stepped as well. When the step returns false, the lines done so far
        // stay written, but the decimals and the final progress are not set.
        if (!zrtool::WorkerStep(db, i, lines))
            return;
    }
    if (written)
        db.SetChannelDecimals(output, decimals);
    db.SetProgress(1.0);
}

// Returns false with an empty m_failure for unusable arguments, and false with a message when the
// line would grow too long. The line is untouched in both cases.
bool DatabaseProcessor::InsertRows(int lineIndex, int at, long long count)
{
    m_failure.clear();
    if (!m_db || count < 1)
        return false;
    ZrLine* line = lineIndex >= 0 && lineIndex < m_db->GetLineCount() ? m_db->GetLine(lineIndex) : nullptr;
    if (!line)
        return false;
    // The sum is formed in long long, because two int-sized counts can add up to more than an int
    // holds.
    const long long rows = (long long)line->GetPointCount() + count;
    // The INT_MAX test is also what lets count be narrowed to int for the insertion below.
    if (rows > kMaxToolRows || rows > INT_MAX) {
        m_failure = Lang("Line %1 would hold %2 rows, more than a line may hold (%3)! Nothing was changed.",
                         "测线%1将有%2行，超过测线允许的行数（%3）！未做任何修改。")
                        .arg(line->GetLineFullName())
                        .arg(rows)
                        .arg(kMaxToolRows);
        return false;
    }
    line->InsertRow(at, int(count));
    return true;
}
