#pragma once
// Work shared out over threads the way every long kernel here does it: each
// index is computed on its own, by whichever thread takes it next, so results
// never depend on the thread count.
#include "libs/processing/ProcessingFeedback.h"

#include <cstdint>
#include <functional>

namespace zr::proc {

// The worker count for a requested `threads` (0: one per hardware thread),
// never more than `count` and at least 1.
int WorkerCount(int threads, std::int64_t count);

// Runs body(i) for every i in [0, count) on WorkerCount(threads, count)
// threads; the calling thread waits and reports progress (done / count). An
// exception of a body ends the run and is rethrown here after every thread
// stopped. False when cancelled (some indices may then not have run).
bool ParallelFor(std::int64_t count, int threads, const ProcessingFeedback& feedback,
                 const std::function<void(std::int64_t)>& body);

// As ParallelFor, with `makeWorker` called once on each worker thread to make
// that thread's body (holding its own scratch buffers).
bool ParallelForWithScratch(std::int64_t count, int threads, const ProcessingFeedback& feedback,
                            const std::function<std::function<void(std::int64_t)>()>& makeWorker);

} // namespace zr::proc
