// The work of the array interpolation and the timestamp conversion: whole
// columns read once per line, computed in memory, written once per line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "database/tools/columns/timestamp/ZrTimestamp.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {

// Whether two values differ as stored (NaN against NaN counts as equal).
bool ArrayValueChanged(double a, double b)
{
    // Comparing bytes instead of using != keeps a gap that stays NaN from counting as changed. It
    // also means 0.0 and -0.0 count as different.
    return std::memcmp(&a, &b, sizeof a) != 0;
}

// Rows between progress steps of the row-wise fill.
constexpr int kArrayRowsPerStep = 65536;
// Steps of one line in the row-wise fill's progress scale.
constexpr long long kArrayLineScale = 1000000;

} // namespace

// Fills gaps in the selected lines, either down each member column or across the members row by
// row. Returns 1 when the work is finished or there was nothing to do, and 0 as soon as a progress
// step asks to stop. Stopping undoes nothing: whatever was written before it stays written.
int DatabaseProcessor::InterpolateArray(const std::vector<int>& members, bool byColumn, ZrFillMethod method, int edge)
{
    if (!m_db || members.empty())
        return 1;
    const int lines = m_db->GetLineCount();
    const long long m = static_cast<long long>(members.size());
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        if (!line)
            continue;
        std::vector<ZrChannel*> channels;
        channels.reserve(members.size());
        // A negative index or an absent channel keeps its place as a null entry, so k stays the
        // member's position in both modes. In the row-wise fill such a member reads as
        // ZR_NULL_VALUE in each row and still takes up one place in the width.
        for (int c : members)
            channels.push_back(c >= 0 ? line->GetChannel(c) : nullptr);

        if (byColumn) {
            for (size_t k = 0; k < channels.size(); ++k) {
                if (ZrChannel* ch = channels[k]) {
                    std::vector<double> values = ch->GetChannelValues();
                    // Valid values never change: only the gaps are looked at
                    // again, and a column without a filled gap is not written.
                    std::vector<size_t> gaps;
                    for (size_t p = 0; p < values.size(); ++p)
                        if (!zrfill::IsValid(values[p]))
                            gaps.push_back(p);
                    if (!gaps.empty()) {
                        std::vector<double> before(gaps.size());
                        // The fill works in place on the copy, so the old gap values must be saved
                        // first to tell afterwards whether anything was filled.
                        for (size_t g = 0; g < gaps.size(); ++g)
                            before[g] = values[gaps[g]];
                        FillDummyGaps(method, values.data(), static_cast<int>(values.size()), edge,
                                      zrfill::kNoGapLimit);
                        bool filled = false;
                        // One changed gap is enough to stop looking, because the column is written
                        // back whole.
                        for (size_t g = 0; g < gaps.size() && !filled; ++g)
                            filled = ArrayValueChanged(before[g], values[gaps[g]]);
                        if (filled)
                            ch->SetChannelData(values.data(), static_cast<int>(values.size()));
                    }
                }
                if (m_stepper && !m_stepper->Step(static_cast<long long>(i) * m + static_cast<long long>(k),
                                                  static_cast<long long>(lines) * m))
                    return 0;
            }
            continue;
        }

        // Row by row across the members: every member is read once, the rows
        // are filled from the member arrays, and each changed member written
        // once at the end of the line.
        std::vector<std::vector<double>> values(channels.size());
        size_t rows = 0;
        for (size_t k = 0; k < channels.size(); ++k) {
            if (channels[k])
                values[k] = channels[k]->GetChannelValues();
            // The longest member sets the row count; absent members stay empty and add nothing to
            // it.
            rows = std::max(rows, values[k].size());
        }
        std::vector<char> changed(channels.size(), 0);
        std::vector<double> row(channels.size());
        const int width = static_cast<int>(row.size());
        for (size_t j = 0; j < rows; ++j) {
            bool gap = false;
            for (size_t k = 0; k < values.size(); ++k) {
                // Past its own end a short member takes part as a null. The fill may put a value
                // there in row, but that value is dropped below.
                row[k] = j < values[k].size() ? values[k][j] : ZR_NULL_VALUE;
                gap = gap || !zrfill::IsValid(row[k]);
            }
            if (gap) {
                // Only row is filled here. values[k][j] still holds the stored value, which the
                // comparison below depends on.
                FillDummyGaps(method, row.data(), width, edge, zrfill::kNoGapLimit);
                for (size_t k = 0; k < values.size(); ++k) {
                    // A member shorter than the line is not lengthened.
                    if (j < values[k].size() && ArrayValueChanged(values[k][j], row[k])) {
                        values[k][j] = row[k];
                        changed[k] = 1;
                    }
                }
            }
            if (m_stepper && (j + 1) % kArrayRowsPerStep == 0 &&
                !m_stepper->Step(static_cast<long long>(i) * kArrayLineScale +
                                     static_cast<long long>((j + 1) * kArrayLineScale / rows),
                                 static_cast<long long>(lines) * kArrayLineScale))
                return 0;
        }
        // A flag is set only for a member that has values, so a flagged channel is never null
        // here.
        for (size_t k = 0; k < channels.size(); ++k)
            if (changed[k])
                channels[k]->SetChannelData(values[k].data(), static_cast<int>(values[k].size()));
        // This closing step also serves lines with fewer than kArrayRowsPerStep rows, which report
        // nothing inside the loop. The line is already stored when it is called.
        if (m_stepper && !m_stepper->Step(static_cast<long long>(i + 1) * kArrayLineScale,
                                          static_cast<long long>(lines) * kArrayLineScale))
            return 0;
    }
    return 1;
}

namespace {

// The values of an output column, at least `count` long (nulls appended).
std::vector<double> StampOutputValues(ZrChannel* ch, size_t count)
{
    // Starting from the present content lets rows that the conversion skips keep their old values,
    // and a column longer than count keeps its tail.
    std::vector<double> v = ch->GetChannelValues();
    if (v.size() < count)
        v.resize(count, ZR_NULL_VALUE);
    return v;
}

} // namespace

// Converts each line whether selected or not, and returns the number of points for which
// StampToDateTime returned false. Without a database the result is 0.
long long DatabaseProcessor::TimestampToDateTime(int stamp, int date, int time, int zoneHours)
{
    long long outside = 0;
    if (!m_db)
        return outside;
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* source = line ? line->GetChannel(stamp) : nullptr;
        ZrChannel* dateCh = line ? line->GetChannel(date) : nullptr;
        ZrChannel* timeCh = line ? line->GetChannel(time) : nullptr;
        // The three channels must be distinct. Both outputs are written as whole columns, so a
        // shared one would overwrite the source or the other result.
        if (!source || !dateCh || !timeCh || dateCh == source || timeCh == source || dateCh == timeCh)
            continue;
        const std::vector<double> stamps = source->GetChannelValues();
        std::vector<double> dates = StampOutputValues(dateCh, stamps.size());
        std::vector<double> times = StampOutputValues(timeCh, stamps.size());
        bool any = false;
        for (size_t p = 0; p < stamps.size(); ++p) {
            // A null stamp leaves the date and time of its row as they were and is not counted as
            // outside.
            if (stamps[p] == ZR_NULL_VALUE)
                continue;
            if (!zrstamp::StampToDateTime(stamps[p], zoneHours, dates[p], times[p]))
                ++outside;
            any = true;
        }
        // With no stamp to convert nothing is stored, so the output columns are not lengthened
        // with nulls either.
        if (!any)
            continue;
        dateCh->SetChannelData(dates.data(), static_cast<int>(dates.size()));
        timeCh->SetChannelData(times.data(), static_cast<int>(times.size()));
    }
    return outside;
}

// The reverse conversion, again over all lines, returning the number of points for which
// DateTimeToStamp returned false.
long long DatabaseProcessor::DateTimeToTimestamp(int date, int time, int stamp, int zoneHours)
{
    long long outside = 0;
    if (!m_db)
        return outside;
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* dateCh = line ? line->GetChannel(date) : nullptr;
        ZrChannel* timeCh = line ? line->GetChannel(time) : nullptr;
        ZrChannel* output = line ? line->GetChannel(stamp) : nullptr;
        if (!dateCh || !timeCh || !output || output == dateCh || output == timeCh)
            continue;
        const std::vector<double> dates = dateCh->GetChannelValues();
        const std::vector<double> times = timeCh->GetChannelValues();
        // Only rows present in both inputs are converted: 10 dates and 8 times give 8 rows, and an
        // output of 5 values is extended to 8.
        const size_t count = std::min(dates.size(), times.size());
        std::vector<double> stamps = StampOutputValues(output, count);
        bool any = false;
        for (size_t p = 0; p < count; ++p) {
            // A row needs both parts; if either is null, the stamp already stored there is kept.
            if (dates[p] == ZR_NULL_VALUE || times[p] == ZR_NULL_VALUE)
                continue;
            if (!zrstamp::DateTimeToStamp(dates[p], times[p], zoneHours, stamps[p]))
                ++outside;
            any = true;
        }
        if (any)
            output->SetChannelData(stamps.data(), static_cast<int>(stamps.size()));
    }
    return outside;
}
