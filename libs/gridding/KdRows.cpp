/*
 * Runs rows on a pool of threads while the calling thread only waits, reports progress and watches
 * for cancellation. Workers draw row numbers from a shared counter and signal after each row; one
 * stop flag ends them early, whether raised by a cancel, a progress exception or a failure. The
 * outcome is decided only after the workers have been joined.
 */
#include "libs/gridding/KdNeighbours.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace zr::gridding {

RowDealStatus DealRowsToThreads(std::int64_t rows, const RowDealOptions& options,
                                const std::function<RowWork()>& makeWorker)
{
    if (options.cancel && options.cancel->load())
        return RowDealStatus::Cancelled;
    if (rows <= 0)
        return RowDealStatus::Done;
    std::atomic<std::int64_t> nextRow{0}, rowsDone{0};
    std::atomic<int> running{0};
    std::atomic<bool> stop{false}, failed{false};
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    auto work = [&]() {
        try {
            RowWork row = makeWorker();
            for (;;) {
                // Each row number goes to one thread only. The counter runs past rows as the
                // threads find nothing left, so completion is judged by rowsDone instead.
                const std::int64_t r = nextRow.fetch_add(1);
                if (r >= rows || stop.load(std::memory_order_relaxed))
                    break;
                row(r, stop);
                if (stop.load(std::memory_order_relaxed))
                    break;  // the row may have been left early
                rowsDone.fetch_add(1);
                doneSignal.notify_all();
            }
        } catch (...) {
            failed = true;
            stop = true;
        }
        // Taking the mutex keeps this last signal from falling between the caller's test of
        // running and its sleep; the per-row signal above goes without it and relies on the 20 ms
        // timeout.
        std::lock_guard<std::mutex> lock(doneMutex);
        running.fetch_sub(1);
        doneSignal.notify_all();
    };
    int threads = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    threads = int(std::clamp<std::int64_t>(threads, 1, rows));
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t) {
        // Counted before the thread starts, so the loop below cannot see 0 while a launched worker
        // has yet to begin.
        running.fetch_add(1);
        try {
            pool.emplace_back(work);
        } catch (...) {
            running.fetch_sub(1);
            stop = true;
            failed = true;
            break;
        }
    }
    bool cancelled = false;
    std::exception_ptr progressError;
    // -1 differs from any real count, so the first report does not wait for a row to finish.
    std::int64_t reported = -1;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(doneMutex);
            if (doneSignal.wait_for(lock, std::chrono::milliseconds(20),
                                    [&] { return running.load() == 0 || (!cancelled && rowsDone.load() != reported); })
                && running.load() == 0)
                break;
        }
        // Once cancelled, the workers only finish their current row: the
        // progress is not asked again.
        if (cancelled)
            continue;
        const std::int64_t done = rowsDone.load();
        reported = done;
        bool goOn = !(options.cancel && options.cancel->load());
        try {
            goOn = goOn && (!options.progress || options.progress(done, rows));
        } catch (...) {
            // The workers are stopped and joined first; the caller then gets
            // the exception of its progress.
            progressError = std::current_exception();
            goOn = false;
        }
        if (!goOn) {
            cancelled = true;
            stop = true;
        }
    }
    for (std::thread& t : pool)
        t.join();
    if (progressError)
        std::rethrow_exception(progressError);
    // Tested before cancellation, since a failure also leaves rows undone.
    if (failed)
        return RowDealStatus::Failed;
    if (cancelled || (options.cancel && options.cancel->load()) || rowsDone.load() != rows)
        return RowDealStatus::Cancelled;
    return RowDealStatus::Done;
}

} // namespace zr::gridding
