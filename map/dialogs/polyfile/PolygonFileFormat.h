#pragma once
// Writing polygon files (".ply"): blocks of a header line "poly <number>",
// an optional "exclusive" line (the part outside the polygon is kept) and
// one line per vertex, x then y; the ring is not closed in the file. Every
// line ends with CR LF. These functions need no widgets; the dialogs of
// this folder build on them.
#include "libs/linedb/CZoralMath.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace zr::polyfile {

// The number for a block appended to what `in` holds: one more than the
// highest number of the lines whose first word is exactly "poly" followed by
// an integer (anything after it, such as a layer name, does not matter); the
// highest starts at 0, so a file without such lines gives 1. Numbers that
// could not be followed by another are not counted.
int NextPolygonNumber(QIODevice& in);
// The same for the file at `path`; 1 when it does not exist. False in `ok`
// when it exists but cannot be read.
int NextPolygonNumber(const QString& path, bool* ok = nullptr);

// A vertex of a drawn polygon: each coordinate with six decimals, right-
// aligned in ten characters after two tabs.
QByteArray DrawnVertexLine(double x, double y);
// A vertex typed in a dialog: the texts as they stand, right-aligned in ten
// characters after two tabs.
QByteArray TypedVertexLine(const QString& x, const QString& y);
// A vertex of a geographic rectangle: each coordinate with six decimals,
// left-aligned in twenty characters after one tab.
QByteArray GeoVertexLine(double x, double y);

// The largest number of border divisions of a geographic rectangle.
inline constexpr int kMaxBorderDivisions = 100000;

// The ring of a longitude/latitude rectangle whose edges are cut into
// `divisions` + 1 equal steps: counter-clockwise from the south-west corner,
// each edge from its first corner up to the step before the next corner.
// Empty for a negative count or one above kMaxBorderDivisions.
std::vector<Point2d> GeoRectangleRing(double west, double east, double south, double north, int divisions);

struct PolygonBlock {
    bool exclusive = false;  // the "exclusive" line follows the header
    QByteArray vertexLines;  // every vertex line, each ending in CR LF
};

enum class PolygonWrite {
    NewFile,         // the file is created (or emptied) and the block is polygon 1
    NewFileAfterGap, // as NewFile, with an empty line before the header
    Append,          // an empty line, then the block with the next number
};

// Writes `block` to `path` as `how` says (appending creates a missing file).
// False when the file cannot be read for its numbers, opened or written
// completely.
bool WritePolygonBlock(const QString& path, PolygonWrite how, const PolygonBlock& block);

// The file name with ".ply" added unless its last four characters are
// exactly ".ply" (so ".PLY" gets it too).
QString WithPlyExtension(const QString& name);

} // namespace zr::polyfile
