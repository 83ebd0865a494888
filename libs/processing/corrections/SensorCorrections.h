#pragma once
// Sensor and position corrections along survey lines: the lag of a sensor
// behind its position, the heading error of a magnetometer (measured on a
// cloverleaf, kept as a small table, removed by the track heading of each
// sample), the layback of a towed sensor, the positions of two sensors
// mounted off the track and the gradient of two sensors.
//
// Headings are azimuths in degrees clockwise from north, in [0, 360).
// Geographic positions are longitude (x) and latitude (y) in degrees on
// WGS84, worked with geodesics; projected ones in metres, worked in the plane.
// Nulls (kNullValue or non-finite) in an input give nulls in the output.
#include <QString>

#include <span>
#include <vector>

namespace zr::proc {

// Lag correction: out[i] = the value at abscissa t[i] + lag, interpolated
// linearly between the bracketing samples of the same run of valid samples
// (t increasing within the run); null where t[i] + lag falls outside its
// run. `t` is the sample time (seconds) or fiducial. A positive lag brings a
// value read late back to where it was sensed. False (out untouched) when
// the sizes differ, lag is not finite or t does not increase within a run.
bool LagShift(std::span<const double> t, std::span<const double> in, double lag, std::span<double> out);

// Heading of each sample along its track: the azimuth from the previous to
// the next valid position (one-sided at the ends of a run); null where the
// position is null, or the run holds a single position, or the neighbours
// coincide. False when the sizes differ.
bool TrackHeading(std::span<const double> x, std::span<const double> y, bool geographic,
                  std::span<double> heading);

// A heading-correction table: the heading error of the sensor at a few
// headings (field read at that heading minus the field), sorted by heading.
struct HeadingCorrection {
    double heading = 0;
    double correction = 0;
};
using HeadingTable = std::vector<HeadingCorrection>;

// The correction at `heading`, interpolated linearly around the circle
// between the table's neighbouring headings (a single row holds everywhere);
// 0 for an empty table.
double HeadingCorrectionAt(const HeadingTable& table, double heading);

// One pass of a cloverleaf: the samples of one line over the same spot.
struct CloverleafPass {
    std::span<const double> heading;
    std::span<const double> field;
};
// The table from the passes of a cloverleaf: each pass's heading is the
// circular mean of its samples' headings and its level the mean of its
// field; passes within `mergeDegrees` of each other count as one heading
// (their levels averaged); each heading's correction is its level minus the
// mean of the headings' levels. Empty with `error` set when fewer than two
// headings have valid samples.
HeadingTable CloverleafTable(std::span<const CloverleafPass> passes, double mergeDegrees, QString* error = nullptr);

// Removes the heading error: out[i] = in[i] - correction at heading[i];
// null where either is null. False when the sizes differ or the table is
// empty.
bool ApplyHeadingCorrection(std::span<const double> in, std::span<const double> heading, const HeadingTable& table,
                            std::span<double> out);

// The table as text: a header line, then "heading,correction" rows, CR LF,
// C locale, enough digits to read back exactly.
QByteArray FormatHeadingTable(const HeadingTable& table);
// Reads a table written by FormatHeadingTable (blank lines and lines opening
// with '#' skipped). False with `error` naming the line ("line 4: ...") for
// a row that is not two numbers, a heading outside [0, 360], a repeated
// heading, too many rows, or no row at all; `table` untouched then.
bool ParseHeadingTable(const QByteArray& text, HeadingTable& table, QString* error = nullptr);
// Writes through a temporary file renamed over `path` when whole.
bool WriteHeadingTableFile(const QString& path, const HeadingTable& table, QString* error = nullptr);
// Reads a file (at most a few megabytes) with ParseHeadingTable; the error
// names the file and the line.
bool ReadHeadingTableFile(const QString& path, HeadingTable& table, QString* error = nullptr);

// Towfish layback: the towed sensor follows the ship's track `layback`
// metres behind it. The track is first smoothed by a moving average of
// `smoothWindow` samples (1: as it is); each sample's sensor position is the
// point of the smoothed track `layback` behind it along the track (before
// the first position, back along the first segment). Per run of valid
// positions. False when the sizes differ, layback is not finite or the
// window is not positive.
bool TowfishLayback(std::span<const double> x, std::span<const double> y, bool geographic, double layback,
                    int smoothWindow, std::span<double> outX, std::span<double> outY);

// Positions of a sensor mounted `along` metres ahead of the position
// (negative: behind) and `across` metres to starboard (negative: port) of
// the track, the track direction being `heading`. Null where the position or
// heading is null. False when the sizes differ or an offset is not finite.
bool OffsetPositions(std::span<const double> x, std::span<const double> y, std::span<const double> heading,
                     bool geographic, double along, double across, std::span<double> outX,
                     std::span<double> outY);

// Gradient of two sensors `separation` apart: (first - second) / separation.
// False when the sizes differ or the separation is zero or not finite.
bool SensorGradient(std::span<const double> first, std::span<const double> second, double separation,
                    std::span<double> out);

} // namespace zr::proc
