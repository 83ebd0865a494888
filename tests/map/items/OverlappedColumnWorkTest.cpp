// Work that runs one line behind the reading: every line reaches it whole,
// in reading order, even when the reader refills buffers faster than the
// work takes them.
#include "map/items/SurveyColumns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <span>
#include <thread>
#include <vector>

TEST(OverlappedColumnWork, EveryLineArrivesWholeAndInOrder)
{
    constexpr int kLines = 200;
    std::vector<double> firsts;
    std::vector<double> sums;
    {
        zr::items::OverlappedColumnWork work([&](std::span<const double> values) {
            // A slow consumer now and then, so the reader waits for a buffer.
            if (firsts.size() % 17 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            firsts.push_back(values.empty() ? -1.0 : values.front());
            sums.push_back(std::accumulate(values.begin(), values.end(), 0.0));
        });
        for (int e = 0; e < kLines; ++e) {
            std::vector<double>& next = work.Next();
            next.assign(size_t(100 + e % 7), double(e));
            work.Submit();
        }
        work.Finish();
        work.Finish(); // a second call is harmless
    }
    ASSERT_EQ(firsts.size(), size_t(kLines));
    for (int e = 0; e < kLines; ++e) {
        EXPECT_EQ(firsts[size_t(e)], double(e));
        EXPECT_EQ(sums[size_t(e)], double(e) * (100 + e % 7));
    }
}

TEST(OverlappedColumnWork, NothingSubmittedRunsNothing)
{
    int calls = 0;
    {
        zr::items::OverlappedColumnWork work([&](std::span<const double>) { ++calls; });
        work.Next().assign(3, 1.0); // read, then skipped: never handed over
    }
    EXPECT_EQ(calls, 0);
}
