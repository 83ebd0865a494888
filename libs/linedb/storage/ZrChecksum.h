#pragma once
// Checksums of stored rows.
//
// Every row of a database file carries in its column `h` a 64-bit XXH3 hash
// of its key and its stored values, so that a changed byte, a row read from a
// damaged page or a row found under another key is noticed when it is read.
// Rows are hashed by SQLite itself while they are written, through the SQL
// function zr_rowsum(kind, key, values...) that every connection registers:
//   data      zr_rowsum(0, id, v)
//   meta      zr_rowsum(1, key, value)
//   channels  zr_rowsum(2, id, name, unit, style, array_label, format, decimals, protect, show)
//   lines     zr_rowsum(3, id, type, number, version, flight, date, selected, fid_start, master, points)
//   series    zr_rowsum(4, line_id, channel_id, fid_start, increment, count, chunks)
// The hash covers each value's storage class as well as its bytes: a number
// that turned into a text, or a chunk that turned into a NULL, fails too.
// A value chunk is hashed in one pass over the bytes SQLite hands out (no copy).
#include <QByteArray>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace zrdb {

enum class RowKind { Data = 0, Meta = 1, Column = 2, Line = 3, Series = 4 };

// Registers zr_rowsum on a connection.
bool RegisterRowSum(sqlite3* db);

// Hash of `count` result columns of the current row of `st`, from `first` on,
// as zr_rowsum(kind, ...) computed it when they were written.
uint64_t RowSum(sqlite3_stmt* st, RowKind kind, int first, int count);

// What zr_rowsum gives for a value chunk (bound as a text or a blob) and for
// a series row (five integers and the chunk-id blob), computed without SQLite
// for statements that bind the hash with the row.
uint64_t DataRowSum(int64_t id, const void* data, int size, bool text);
uint64_t SeriesRowSum(int64_t lineId, int64_t channelId, int fidStart, int increment, int count, const void* chunks,
                      int size);

// What zr_rowsum(3, ...) gives for a line row; the texts as UTF-8.
uint64_t LineRowSum(int64_t id, const QByteArray& type, const QByteArray& number, int version, int flight,
                    const QByteArray& date, int selected, int fidStart, int64_t master, int points);

// True when column `hcol` holds the hash of columns [first, first + count).
bool RowSumMatches(sqlite3_stmt* st, RowKind kind, int first, int count, int hcol);

} // namespace zrdb
