#pragma once
// Grid files: the six kinds of ".grd" this system reads, their headers, the
// fast bulk reader that turns any of them into one contiguous buffer, and the
// writer of the native grid.
//
// Geometry. Node (column c, row-from-south k) lies at
//   x = originX + c * cellWidth,  y = originY + k * cellHeight.
// In memory the rows run northernmost first: buffer row r holds the nodes of
// row-from-south rows - 1 - r, each row west to east, so value (c, r) is
// values[r * columns + c].
//
// Nulls. While reading, a value within 1e-7 of the file's null value is null
// and kept as read; any other value whose magnitude exceeds 1e15 (or that is
// not a number) is replaced by the null value; everything else is valid.
//
// Damage. Every count and size read from a file is checked against what the
// file holds before anything is allocated: a damaged or cut-short file gives
// a message and leaves the caller's grid untouched.
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QIODevice;

namespace zr {

// The kind of a grid file, recognised from its first bytes (any letter case).
enum GridFileType {
    GridFileUnknown = 0,        // none of the below, or the file cannot be opened
    GridFileNative = 1,         // "zoral"
    GridFileArcAscii = 2,       // "ncols" (or another of its header keywords)
    GridFileEncom = 3,          // "model", "encom" or "etquick"
    GridFileSurfer7 = 4,        // "dsrb"
    GridFileSurferText = 5,     // "dsaa"
    GridFileSurfer6Binary = 6,  // "dsbb"
};

// Null value of the Surfer kinds, also the default of a new grid.
inline constexpr double kSurferNullValue = 1.70141e38;
// Values whose magnitude exceeds this are nulls whatever the file says.
inline constexpr double kGridNullMagnitude = 1e15;
// Distance from the null value under which a value read is null.
inline constexpr double kGridNullTolerance = 1e-7;

// What a header reader fills; a field that a kind does not carry is left as
// the caller set it.
struct GridFileHeader {
    int32_t columns = 0;
    int32_t rows = 0;
    double originX = 0.0;
    double originY = 0.0;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    double nullValue = kSurferNullValue;
    double zMax = 0.0;
    double zMin = 0.0;
    int32_t validCount = 0;
    int32_t nullCount = 0;
    double mean = 0.0;
    double stdDev = 0.0;
};

// The kind of the file at `path`, from up to its first 10 bytes. The file is
// only read.
GridFileType SniffGridFileType(const QString& path);
// The same test on bytes already in memory.
GridFileType ClassifyGridFileStart(const char* data, qsizetype size);

// Header readers: each takes a device opened for reading and positioned at
// the start of the file, fills `header` and leaves the device at the first
// value. False (header incomplete, not to be used) on the first field that
// cannot be read, and for a null device.
bool ReadNativeGridHeader(QIODevice* file, GridFileHeader& header);
bool ReadArcAsciiGridHeader(QIODevice* file, GridFileHeader& header);
bool ReadEncomGridHeader(QIODevice* file, GridFileHeader& header);
bool ReadSurfer7GridHeader(QIODevice* file, GridFileHeader& header);
bool ReadSurferAsciiGridHeader(QIODevice* file, GridFileHeader& header);
bool ReadSurfer6BinaryGridHeader(QIODevice* file, GridFileHeader& header);

// Where a grid sits and what marks its missing nodes.
struct GridGeometry {
    int columns = 0;
    int rows = 0;
    double originX = 0.0;  // x of the south-west node
    double originY = 0.0;  // y of the south-west node
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    double nullValue = kSurferNullValue;

    bool IsEmpty() const { return columns <= 0 || rows <= 0; }
    qsizetype NodeCount() const { return IsEmpty() ? 0 : qsizetype(columns) * qsizetype(rows); }
    double NodeX(int column) const { return originX + column * cellWidth; }
    // y of buffer row r (northernmost first).
    double RowY(int row) const { return originY + (rows - 1 - row) * cellHeight; }
};

// A grid read from a file: geometry plus one contiguous buffer of
// columns * rows doubles, northernmost row first.
struct GridRaster {
    GridFileType kind = GridFileUnknown;
    GridFileHeader header;     // as the file states it
    GridGeometry geometry;
    std::vector<double> values;
    double zMin = 0.0;         // smallest and largest valid value read,
    double zMax = 0.0;         // both 0 when there is none
    qsizetype validCount = 0;

    bool IsEmpty() const { return values.empty(); }
    // Row r (0 = northernmost); empty for a row outside the grid.
    std::span<const double> Row(int row) const
    {
        if (!HasRow(row))
            return {};
        return {values.data() + qsizetype(row) * geometry.columns, size_t(geometry.columns)};
    }
    std::span<double> Row(int row)
    {
        if (!HasRow(row))
            return {};
        return {values.data() + qsizetype(row) * geometry.columns, size_t(geometry.columns)};
    }
    bool HasRow(int row) const
    {
        return row >= 0 && row < geometry.rows && qsizetype(values.size()) == geometry.NodeCount();
    }
    void Clear() { *this = GridRaster(); }
};

// Progress of a read: called with (count, index), index running 0 .. count - 1;
// a read that succeeds ends with index == count - 1.
using GridProgressCallback = std::function<void(int count, int index)>;

struct GridReadOptions {
    GridProgressCallback progress;
    // Polled between blocks; true stops the read, which then fails as cancelled.
    std::function<bool()> cancelled;
};

enum class GridReadStatus {
    Ok,
    Unsupported,  // "Unsupported Format!"
    OpenFailed,   // "Failed to open the grid!"
    BadHeader,    // header unreadable, or sizes the file cannot hold
    BadData,      // a value could not be read
    Cancelled,
};

struct GridReadResult {
    GridReadStatus status = GridReadStatus::Ok;
    QString english;
    QString chinese;

    bool Ok() const { return status == GridReadStatus::Ok; }
    // The message in the user's language; empty on success.
    QString Message() const;
};

// The one entry point of every grid loader: recognises the kind, reads the
// header and the data section into `out`. On any failure `out` is left as it
// was and the result says why.
GridReadResult ReadGridFile(const QString& path, GridRaster& out, const GridReadOptions& options = {});

// Only the header (for a grid's extent), with the same checks on the sizes.
GridReadResult ReadGridFileHeader(const QString& path, GridFileHeader& header, GridFileType* kind = nullptr);

// Header statistics of a grid to be written: a node is valid unless it equals
// the null value exactly. With no valid node maximum and minimum keep their
// start values (-3.4e38, 3.4e38) and mean and deviation are 0; with one the
// deviation is 0.
struct GridStatistics {
    int64_t validCount = 0;
    double zMax = -3.4e38;
    double zMin = 3.4e38;
    double mean = 0.0;
    double stdDev = 0.0;  // sample deviation (divisor n - 1)
};
GridStatistics ComputeGridStatistics(std::span<const double> values, double nullValue);

// Writes a native grid (version 1.0 layout, little-endian) of `values`
// (columns * rows, northernmost row first), replacing any file at `path`.
// The file appears whole or not at all. False with a message in `error`
// ("Failed to write to the file") when it cannot be written.
bool WriteNativeGrid(const QString& path, const GridGeometry& geometry, std::span<const double> values,
                     QString* error = nullptr);

} // namespace zr
