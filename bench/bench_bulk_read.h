#pragma once
// What the section builders' benchmarks measure against: reading the columns a
// build needs whole with the engine's bulk read, and the median of a few runs.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

// The median of `runs` timings, or -1 as soon as one run fails (negative).
inline double BenchMedianOfRuns(int runs, const std::function<double()>& run)
{
    std::vector<double> s;
    for (int i = 0; i < runs; ++i) {
        const double t = run();
        if (t < 0.0)
            return -1.0;
        s.push_back(t);
    }
    if (s.empty())
        return -1.0;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// Seconds to read `channels` of the first line of the database file at `path`
// whole, `rows` values each, from a freshly opened database; -1 when it
// cannot be opened or lacks a channel.
inline double BenchBulkReadSeconds(const QString& path, const std::vector<int>& channels, int rows)
{
    ZrDataBase db;
    if (!db.ReadFile(path))
        return -1.0;
    const auto t0 = std::chrono::steady_clock::now();
    ZrLine* line = db.GetLine(0);
    if (!line)
        return -1.0;
    std::vector<std::vector<double>> columns(channels.size());
    for (std::size_t k = 0; k < channels.size(); ++k) {
        ZrChannel* channel = line->GetChannel(channels[k]);
        if (!channel)
            return -1.0;
        columns[k].resize(static_cast<std::size_t>(rows));
        channel->GetChannelData(columns[k].data(), rows);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!columns.empty() && rows > 0 && !std::isfinite(columns.back()[static_cast<std::size_t>(rows / 2)]))
        std::printf("(unexpected value)\n");
    return s;
}
