#pragma once
// A read-ahead layer over SQLite's default file system layer ("VFS").
//
// SQLite reads a database file one page at a time: scanning the value chunks
// of a column (one 64 KiB page each, stored one after the other) costs one
// system call per page. This layer notices a page read that starts where the
// previous read of the same file ended and then reads a whole block of the
// file at once; the pages that follow are served from the block.
//
// While a connection only reads, SQLite can take such pages straight from the
// block, without copying them into its own cache: it asks for them as it
// would for pages of a memory-mapped file (xFetch), but the file is never
// mapped, so a file that another program cuts short gives a read error, not
// a crash. A page handed out keeps its bytes until SQLite gives it back, also
// when the block it came from stops serving.
//
// Only the reads of main database files are changed. Writes, syncs, locks,
// shared memory, journals and temporary files are the default layer's, call
// for call. The block holds only bytes this connection would read from the
// file itself: it is dropped on every write or truncation through the file,
// on every file control and when SQLite drops its own cache; it is never used
// without a lock; when a new transaction begins it serves on only if the
// file's size and the bytes SQLite changes with every transaction that
// changes the file (the change counter, page count and free-list head at
// offset 24) are still those it was read with, the rule by which SQLite keeps
// its own page cache; and the file is read as by the default layer once it
// is used in WAL mode (another connection may then write pages while this
// one keeps its shared lock).
#include <cstdint>

struct sqlite3;

namespace zrdb {

// The layer's name for sqlite3_open_v2, registered on first use; nullptr (the
// default layer) when it could not be registered.
const char* ReadAheadVfsName();

// Lets SQLite take pages from the blocks without copying them, on a
// connection opened through the layer (false, nothing changed, on another).
bool EnablePageHandouts(sqlite3* db);

// What the layer did in this process so far (tests and benchmarks).
struct ReadAheadStats {
    uint64_t blockReads = 0;  // blocks read ahead
    uint64_t servedReads = 0; // page reads served from a block
    uint64_t drops = 0;       // blocks dropped by a write, truncation, lock change or file control
};
ReadAheadStats GetReadAheadStats();

} // namespace zrdb
