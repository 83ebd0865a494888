/*
 * Shares the indices of a counted loop out over threads that each claim the next one from an
 * atomic counter, while the calling thread waits and reports progress about every 50 ms. The plain
 * loop is the scratch version with a factory that hands each worker the same body. A cancel, an
 * exception or the end of the range makes a worker leave its loop and lower the running count.
 * Once that is zero the caller joins the threads and only then rethrows the first exception,
 * because the workers use the caller's local variables.
 */
#include "libs/processing/Parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zr::proc {

int WorkerCount(int threads, std::int64_t count)
{
    int n = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<std::int64_t>(n, 1, std::max<std::int64_t>(count, 1)));
}

bool ParallelForWithScratch(std::int64_t count, int threads, const ProcessingFeedback& feedback,
                            const std::function<std::function<void(std::int64_t)>()>& makeWorker)
{
    if (count <= 0)
        return !feedback.Cancelled();
    const int n = WorkerCount(threads, count);
    std::atomic<std::int64_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable signal;
    int running = 0;
    auto work = [&] {
        try {
            const std::function<void(std::int64_t)> body = makeWorker();
            for (;;) {
                if (stop.load() || feedback.Cancelled())
                    break;
                const std::int64_t i = next.fetch_add(1);
                if (i >= count)
                    break;
                body(i);
                done.fetch_add(1);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        signal.notify_all();
    };
    std::vector<std::thread> pool;
    if (n > 1) {
        pool.reserve(std::size_t(n));
        for (int t = 0; t < n; ++t) {
            {
                // Counted before the thread starts; otherwise the caller could see zero running
                // and stop waiting while a worker is still to begin.
                std::lock_guard<std::mutex> lock(mutex);
                ++running;
            }
            try {
                pool.emplace_back(work);
            } catch (...) {
                // The failed start is uncounted, and the threads already running take all the
                // indices.
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                break;
            }
        }
    }
    if (pool.empty()) {
        // One worker, or no thread could start: do the work here.
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++running;
        }
        work();
    }
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        if (signal.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; }))
            break;
        lock.unlock();
        feedback.Progress(double(done.load()) / double(count));
    }
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    // A cancel that arrives after the last index still returns false.
    if (feedback.Cancelled() || done.load() != count)
        return false;
    feedback.Progress(1.0);
    return true;
}

bool ParallelFor(std::int64_t count, int threads, const ProcessingFeedback& feedback,
                 const std::function<void(std::int64_t)>& body)
{
    return ParallelForWithScratch(count, threads, feedback, [&] { return body; });
}

} // namespace zr::proc
