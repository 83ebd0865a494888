#pragma once
// The ".EPly" wire file: comma-separated text through which the loop and
// line-source dialogs export and import their transmitters. A loop row is
//   0,Name,X,Y,Length,Width,Azimuth,R,G,B
// and a line-source row
//   1,Name,R,G,B,n,X1,Y1,...,Xn,Yn
// with six decimals for every coordinate. Rows starting with "/" are
// comments (each file begins with a header of that kind); each import takes
// only its own kind of row, so one file may hold both.
#include "map/items/CEMWire.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QIODevice;

namespace emwire {

using zr::items::EMWire_Line;
using zr::items::EMWire_Loop;

// Rows longer than this refuse the file: no transmitter is that long.
inline constexpr qint64 kMaxWireRowBytes = 64LL * 1024 * 1024;
// A line source holds at most this many vertices (also the vertex dialog's
// limit).
inline constexpr int kMaxWireVertices = 100000;

// How reading the next row of an open wire file went.
enum class WireRow {
    End = 0,     // no further row
    Fields = 1,  // `fields` holds the row's fields (possibly none)
    TooLong = 2, // a row longer than the limit; reading stops
};

// Reads the next data row of `file`: blank and comment rows ("/" first) are
// skipped, the row is trimmed, its commas count as blanks and it is split at
// runs of blanks. `lineNumber` counts the file's lines read so far (1 for
// the first), for messages. Rows longer than `maxRowBytes` end the reading.
WireRow ReadWireFileRecord(QIODevice& file, QStringList& fields, qint64& lineNumber,
                           qint64 maxRowBytes = kMaxWireRowBytes);

// The path with ".EPly" appended unless it already ends so (any case).
QString WithWireSuffix(const QString& path);

// A colour (0x00BBGGRR) from three texts, the low eight bits of each.
std::int32_t WireColor(const QString& red, const QString& green, const QString& blue);

// A name as it can stand in a row: commas and blanks (which would split it)
// replaced by "_". `changed` is set when anything was replaced.
QString WireSafeName(const QString& name, bool& changed);

// The file texts as written (rows ending in CR LF). `renamed` counts the
// names that had to be made safe.
QByteArray LoopFileText(const std::vector<EMWire_Loop>& loops, int& renamed);
QByteArray WireFileText(const std::vector<EMWire_Line>& lines, int& renamed);

// Writes `text` to `path` as a whole; a file that cannot be written keeps
// what it held and `error` says why.
bool WriteWireFile(const QString& path, const QByteArray& text, QString& error);

// The loops or line sources of a file, in row order. False, with `error`
// naming the file (and the line), when it cannot be opened or a row is too
// long; nothing is returned then.
bool ReadLoopFile(const QString& path, std::vector<EMWire_Loop>& loops, QString& error);
bool ReadLineFile(const QString& path, std::vector<EMWire_Line>& lines, QString& error);

} // namespace emwire
