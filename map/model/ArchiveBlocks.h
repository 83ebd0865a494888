#pragma once
// Storing long lists of records on several threads. The records are cut into
// runs that follow one another; each run is written by a thread of its own
// into a block in memory, and the blocks go into the archive in order, so the
// archive receives exactly the bytes one thread writing the records one after
// the other would have given it. A map layer of 10^5 contour lines is saved
// in a fraction of the time this way.
#include <QtGlobal>

#include <cstddef>
#include <functional>

class CArchive;

namespace zr::model {

// Lists shorter than this are written on the calling thread.
inline constexpr std::size_t kArchiveBlocksMinRecords = 2048;

// Writes records 0 .. count - 1 through `writeOne` (which must only read
// shared state: it may run on several threads at once, never twice for one
// record). `done` is called on the calling thread, in order, with the number
// of records written so far (for a progress display). An exception thrown by
// `writeOne` reaches the caller; the archive then holds some of the records.
void WriteRecordsInBlocks(CArchive& ar, std::size_t count, const std::function<void(CArchive&, std::size_t)>& writeOne,
                          const std::function<void(std::size_t)>& done = {});

} // namespace zr::model
