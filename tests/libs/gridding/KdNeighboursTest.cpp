// Rows of nodes dealt out to threads: every row once whatever the thread
// count, a cancel before the start runs nothing, a throwing worker fails the
// run with every thread joined.
#include "libs/gridding/KdNeighbours.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zr::gridding;

TEST(RowDealing, EveryRowOnceForAnyThreadCount)
{
    for (int threads : {1, 2, 8, 0}) {
        SCOPED_TRACE(threads);
        // A prime number of rows, so 2 or 8 threads cannot share them evenly and a lost or doubled
        // remainder would show.
        constexpr std::int64_t kRows = 997;
        std::vector<std::atomic<int>> seen(kRows);
        // Starts below zero so that a first report of 0 rows is accepted.
        std::int64_t lastDone = -1;
        RowDealOptions o;
        o.threads = threads;
        o.progress = [&](std::int64_t done, std::int64_t total) {
            EXPECT_EQ(total, kRows);
            EXPECT_GE(done, lastDone);
            lastDone = done;
            return true;
        };
        // The outer lambda makes a piece of work and the inner one runs a row. Workers share the
        // counters, hence the atomics.
        const RowDealStatus status = DealRowsToThreads(kRows, o, [&]() -> RowWork {
            return [&](std::int64_t row, const std::atomic<bool>&) { seen[std::size_t(row)].fetch_add(1); };
        });
        EXPECT_EQ(status, RowDealStatus::Done);
        for (std::int64_t r = 0; r < kRows; ++r)
            ASSERT_EQ(seen[std::size_t(r)].load(), 1) << r;
    }
}

TEST(RowDealing, CancelAndFailure)
{
    std::atomic<int> rowsRun{0};
    // Makes work that only counts its rows, to show that a flag set beforehand lets none run.
    auto counting = [&]() -> RowWork {
        return [&](std::int64_t, const std::atomic<bool>&) { rowsRun.fetch_add(1); };
    };
    std::atomic<bool> cancel{true};
    RowDealOptions early;
    early.cancel = &cancel;
    EXPECT_EQ(DealRowsToThreads(100, early, counting), RowDealStatus::Cancelled);
    EXPECT_EQ(rowsRun.load(), 0);

    // Rows after the first wait for the stop, so only the progress can end
    // the run.
    RowDealOptions byProgress;
    byProgress.threads = 2;
    byProgress.progress = [](std::int64_t, std::int64_t) { return false; };
    // Row 0 returns at once; the others spin until the stop flag is raised, which here only the
    // false answer from progress can cause.
    EXPECT_EQ(DealRowsToThreads(1000, byProgress,
                                [&]() -> RowWork {
                                    return [&](std::int64_t row, const std::atomic<bool>& stop) {
                                        while (row > 0 && !stop.load())
                                            std::this_thread::yield();
                                        rowsRun.fetch_add(1);
                                    };
                                }),
              RowDealStatus::Cancelled);
    // The count was still 0 before this run. Of two threads, one may finish row 0 and take another
    // row while the other waits in its own, so at most three rows complete.
    EXPECT_LE(rowsRun.load(), 3);

    RowDealOptions plain;
    plain.threads = 4;
    // An exception leaving a std::thread would end the program, so it has to be caught in the
    // worker and turned into Failed.
    EXPECT_EQ(DealRowsToThreads(50, plain,
                                []() -> RowWork {
                                    return [](std::int64_t row, const std::atomic<bool>&) {
                                        if (row == 20)
                                            throw std::runtime_error("row 20");
                                    };
                                }),
              RowDealStatus::Failed);
}
