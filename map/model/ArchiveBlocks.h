#pragma once
// Storing long lists of records on several threads. The records are cut into
// runs that follow one another; each run is written by a thread of its own
// into a block in memory, and the blocks go into the archive in order, so the
// archive receives exactly the bytes one thread writing the records one after
// the other would have given it. A map layer of 10^5 contour lines is saved
// in a fraction of the time this way.
#include <QByteArray>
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

// Reads records 0 .. count - 1. `copyOne` appends the next record's bytes
// from the archive to a run, making every check a reader makes before it
// allocates; `readOne(run, i)` reads record i from a memory archive holding
// its run (it may run on several threads at once, once for each record, and
// must consume exactly the bytes copied). `copied` is called on the calling
// thread with the number of records copied so far (a progress display; it may
// throw to cancel). Short lists are read on the calling thread by `readOne`
// straight from the archive. Of several failures the caller gets the one
// reading the records in order would have met first; the archive has then
// been read up to the record that failed to copy, or to the end.
void ReadRecordsInBlocks(CArchive& ar, std::size_t count, const std::function<void(CArchive&, QByteArray&)>& copyOne,
                         const std::function<void(CArchive&, std::size_t)>& readOne,
                         const std::function<void(std::size_t)>& copied = {});

} // namespace zr::model
