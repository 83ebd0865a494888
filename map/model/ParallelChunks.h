#pragma once
// Walking every feature of a large layer (moving it, preparing it for
// drawing) waits on memory far more than it computes: the features are heap
// blocks of their own. Splitting the walk over a few threads hides much of
// that wait. The chunks are independent: each must touch only the items of
// its own range.
#include <cstddef>
#include <functional>

namespace zr::model {

// Items below this count are walked on the calling thread alone: starting
// threads would cost more than they save.
inline constexpr std::size_t kParallelChunkMinimum = 32768;

// Calls fn(chunk, begin, end) for the consecutive ranges of `grain` items
// that cover [0, count), on up to ParallelChunkThreads() threads (the
// calling one among them; it alone below kParallelChunkMinimum items), and
// returns once all are done. `chunk` numbers
// the ranges from 0 in order, so that results kept per chunk can be joined
// in the order a single walk would meet them. An exception thrown by fn is
// rethrown here after every thread has stopped.
void ForEachChunk(std::size_t count, std::size_t grain,
                  const std::function<void(std::size_t chunk, std::size_t begin, std::size_t end)>& fn);

// ForEachChunk for items that each cost far more than a feature's visit
// (shaping a label's text): the walk is split from `minimum` items on.
void ForEachChunk(std::size_t count, std::size_t grain, std::size_t minimum,
                  const std::function<void(std::size_t chunk, std::size_t begin, std::size_t end)>& fn);

// The number of chunks ForEachChunk makes of count items.
std::size_t ChunkCount(std::size_t count, std::size_t grain);

// Threads a walk may use: the cores, at most 8, unless set (tests compare
// a split walk with a single one).
int ParallelChunkThreads();
void SetParallelChunkThreads(int threads);

} // namespace zr::model
