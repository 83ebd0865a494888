// Edited sounding curves back into the database, a channel at a time.
#include "section/electrical/SectionPointSync.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

struct CellWrite {
    int point;
    double value;
};

// Same bits: a write of the value already stored changes nothing (and a
// -0.0 over a 0.0 does).
bool SameValue(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Queues the writes of one axis of one curve, by channel.
void QueueAxis(std::map<int, std::vector<CellWrite>>& byChannel, const std::vector<int>& channels,
               const std::vector<double>* values, int point)
{
    if (!values)
        return;
    const std::size_t n = std::min(channels.size(), values->size());
    for (std::size_t i = 0; i < n; ++i)
        byChannel[channels[i]].push_back({point, (*values)[i]});
}

// One channel of one line: read whole, patched in order, written whole when
// a value changed. A text channel stores each value as a number text, cell
// by cell, so that its other texts stay as they are.
bool WriteChannel(ZrChannel& channel, const std::vector<CellWrite>& writes, std::vector<double>& buffer)
{
    const int count = channel.GetChannelPointCount();
    if (count <= 0)
        return false;
    if (channel.GetChannelDataStyle() != 0) {
        bool changed = false;
        for (const CellWrite& w : writes) {
            if (w.point < 0 || w.point >= count)
                continue;
            channel.SetValue(w.point, w.value);
            changed = true;
        }
        return changed;
    }
    buffer.assign(static_cast<std::size_t>(count), 0.0);
    const int read = channel.GetChannelData(buffer.data(), count);
    if (read != count)
        return false;
    // Changed: a cell ends with other bits than it started with (a later
    // write may put back what an earlier one replaced).
    std::vector<CellWrite> before;
    before.reserve(writes.size());
    for (const CellWrite& w : writes) {
        if (w.point >= 0 && w.point < count)
            before.push_back({w.point, buffer[static_cast<std::size_t>(w.point)]});
    }
    for (const CellWrite& w : writes) {
        if (w.point >= 0 && w.point < count)
            buffer[static_cast<std::size_t>(w.point)] = w.value;
    }
    bool changed = false;
    for (const CellWrite& b : before)
        changed = changed || !SameValue(b.value, buffer[static_cast<std::size_t>(b.point)]);
    if (changed)
        channel.SetChannelData(buffer.data(), count);
    return changed;
}

} // namespace

PointSyncResult WritePointCurves(ZrDataBase& db, const std::vector<int>& xChannels,
                                 const std::vector<int>& yChannels, const std::vector<PointCurveWrite>& curves)
{
    PointSyncResult result;
    // Line -> channel -> the writes in the order the curves give them.
    std::map<int, std::map<int, std::vector<CellWrite>>> plan;
    for (const PointCurveWrite& curve : curves) {
        if (!db.GetLine(curve.line))
            continue;
        auto& byChannel = plan[curve.line];
        QueueAxis(byChannel, xChannels, curve.x, curve.point);
        QueueAxis(byChannel, yChannels, curve.y, curve.point);
    }
    if (plan.empty())
        return result;
    ZrBulkChange bulk(db);
    std::vector<double> buffer;
    for (const auto& [lineIndex, byChannel] : plan) {
        result.lines.push_back(lineIndex);
        ZrLine* line = db.GetLine(lineIndex);
        if (!line)
            continue;
        for (const auto& [channelIndex, writes] : byChannel) {
            ZrChannel* channel = channelIndex >= 0 && channelIndex < line->GetChannelCount()
                                     ? line->GetChannel(channelIndex)
                                     : nullptr;
            if (channel && WriteChannel(*channel, writes, buffer))
                ++result.channelsWritten;
        }
    }
    return result;
}

} // namespace zr::section
