/*
 * Checks the corrections for where and how a sensor is carried: the lag in time, the heading
 * error, the layback of a towed body and the spacing of two sensors. Synthetic columns with a
 * known answer are passed in, and results are compared with that answer or with PROJ's geodesics.
 * The heading tests form a chain: TrackHeading gives the headings, CloverleafTable turns passes
 * into a table, the table goes through a file, and ApplyHeadingCorrection uses what was read back.
 * Outputs are given their size before each call, and nulls break a track into runs that are
 * treated apart.
 */
#include "libs/processing/corrections/SensorCorrections.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <geodesic.h>

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace {

using zr::proc::kNullValue;
using SensorColumn = std::vector<double>;
// A short name for the null, so that it fits into the literal columns below.
constexpr double SN = kNullValue;

SensorColumn SensorBump(std::size_t n, std::size_t at)
{
    // A level of 10 with a peak of 15 at the given index and 12 on both sides. The index must lie
    // from 1 to n - 2, as both neighbours are written without a check.
    SensorColumn v(n, 10.0);
    v[at - 1] = 12.0;
    v[at] = 15.0;
    v[at + 1] = 12.0;
    return v;
}

// Gives the index of the largest value that is not null, the first one if several are equal. A
// null at the start gives way to the first real value, so it never takes part as a size. A column
// of nulls gives 0.
std::size_t SensorPeak(const SensorColumn& v)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != SN && (v[best] == SN || v[i] > v[best]))
            best = i;
    return best;
}

TEST(SensorLag, ThreeSamplesMoveABumpBackByThree)
{
    SensorColumn fid(30);
    for (std::size_t i = 0; i < fid.size(); ++i)
        fid[i] = 100.0 + static_cast<double>(i);
    const SensorColumn in = SensorBump(30, 10);
    SensorColumn out(30);
    // Each output is the input read at its own fiducial plus the lag, so out[7] takes in[10]. The
    // last three samples would need readings after the line's end.
    ASSERT_TRUE(zr::proc::LagShift(fid, in, 3.0, out));
    EXPECT_EQ(SensorPeak(out), 7u);
    EXPECT_DOUBLE_EQ(out[7], 15.0);
    for (std::size_t i = 27; i < 30; ++i)
        EXPECT_EQ(out[i], SN) << i; // past the line's end
    // A negative lag moves it forward; in seconds at 0.1 s the same shift.
    SensorColumn secs(30);
    for (std::size_t i = 0; i < secs.size(); ++i)
        secs[i] = 3600.0 + 0.1 * static_cast<double>(i);
    // The lag is in the unit of the first column: 0.3 s at 0.1 s a sample is again 3 samples. Such
    // times are not exact in binary, so just the place of the peak is compared.
    ASSERT_TRUE(zr::proc::LagShift(secs, in, 0.3, out));
    EXPECT_EQ(SensorPeak(out), 7u);
    // With -2 each sample reads two places back, which moves the peak from 10 to 12 and leaves the
    // first two without a source.
    ASSERT_TRUE(zr::proc::LagShift(fid, in, -2.0, out));
    EXPECT_EQ(SensorPeak(out), 12u);
    EXPECT_EQ(out[0], SN);
    EXPECT_EQ(out[1], SN);
}

TEST(SensorLag, FractionalLagInterpolatesAndNullsSplitRuns)
{
    const SensorColumn t{0, 1, 2, 3, SN, 5, 6, 7};
    const SensorColumn in{0, 10, 20, 40, 50, 100, 110, 130};
    SensorColumn out(t.size());
    ASSERT_TRUE(zr::proc::LagShift(t, in, 0.25, out));
    // Sample 2 is 20 + 0.25 * (40 - 20) = 25. Sample 3 ends its run, because the null time after
    // it is not bridged, and the value 50 beside that null is ignored. The second run starts
    // afresh with 100 + 0.25 * 10 = 102.5.
    const SensorColumn expect{2.5, 12.5, 25, SN, SN, 102.5, 115, SN};
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_DOUBLE_EQ(out[i], expect[i]) << i;
    // In place gives the same.
    SensorColumn inPlace = in;
    // Sample i needs the input at i and i + 1, so writing in place must not destroy a reading
    // before it has been used.
    ASSERT_TRUE(zr::proc::LagShift(t, inPlace, 0.25, inPlace));
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_DOUBLE_EQ(inPlace[i], expect[i]) << i;
    // Time running backwards, or a lag that is no number, is refused untouched.
    SensorColumn keep(3, 7.0);
    EXPECT_FALSE(zr::proc::LagShift(SensorColumn{0, 2, 1}, SensorColumn{1, 2, 3}, 1.0, keep));
    EXPECT_FALSE(zr::proc::LagShift(SensorColumn{0, 1, 2}, SensorColumn{1, 2, 3}, std::nan(""), keep));
    // Neither refused call has written to the output.
    EXPECT_EQ(keep, SensorColumn(3, 7.0));
    EXPECT_FALSE(zr::proc::LagShift(SensorColumn{0, 1}, SensorColumn{1, 2, 3}, 1.0, keep));
}

TEST(SensorHeading, AzimuthOfTheTrackProjectedAndGeographic)
{
    SensorColumn h(3);
    // Headings are clockwise from north: rising x is east, 90 degrees, and falling y in the next
    // case is south, 180.
    ASSERT_TRUE(zr::proc::TrackHeading(SensorColumn{0, 10, 20}, SensorColumn{5, 5, 5}, false, h));
    for (double v : h)
        EXPECT_NEAR(v, 90.0, 1e-12);
    ASSERT_TRUE(zr::proc::TrackHeading(SensorColumn{0, 0, 0}, SensorColumn{30, 20, 10}, false, h));
    for (double v : h)
        EXPECT_NEAR(v, 180.0, 1e-12);
    // In geographic mode x is the longitude. On the equator a step in longitude is due east, while
    // along a meridian the heading is 0.
    ASSERT_TRUE(zr::proc::TrackHeading(SensorColumn{100, 100.001, 100.002}, SensorColumn{0, 0, 0}, true, h));
    for (double v : h)
        EXPECT_NEAR(v, 90.0, 1e-9);
    ASSERT_TRUE(zr::proc::TrackHeading(SensorColumn{100, 100, 100}, SensorColumn{10, 10.001, 10.002}, true, h));
    for (double v : h)
        EXPECT_NEAR(v, 0.0, 1e-9);
    // A lone position between nulls has no heading.
    SensorColumn h5(5);
    // Each position here stands alone between nulls. The nulls are not bridged, so there is no
    // neighbour to take a direction from.
    ASSERT_TRUE(zr::proc::TrackHeading(SensorColumn{0, SN, 3, SN, 5}, SensorColumn{0, 1, 1, 1, 1}, false, h5));
    EXPECT_EQ(h5[0], SN);
    EXPECT_EQ(h5[2], SN);
}

TEST(SensorHeading, TableInterpolatesAroundTheCircle)
{
    // Half way between two entries gives their mean: 135 lies between -1 and 2 and gives 0.5. 315
    // lies between 270 and the entry for 0 taken as 360, so it gives (-2 + 1) / 2 = -0.5.
    const zr::proc::HeadingTable table{{0, 1}, {90, -1}, {180, 2}, {270, -2}};
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt(table, 45), 0.0);
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt(table, 135), 0.5);
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt(table, 315), -0.5);
    // Headings outside 0 to 360 are wrapped first: -45 is 315, and 360 is the entry at 0.
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt(table, -45), -0.5);
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt(table, 360), 1.0);
    // A single entry holds for the whole circle.
    EXPECT_DOUBLE_EQ(zr::proc::HeadingCorrectionAt({{30, 4}}, 200), 4.0);
}

// Four passes over one spot flown north, east, south and west; the sensor
// reads 1, -1, 2 and -2 nT too much on them, over a field with a gentle
// gradient along each pass that averages out.
TEST(SensorHeading, CloverleafGivesItsOffsetsAndApplyingRemovesThem)
{
    // The offsets add up to 0, so the mean over the four passes is the plain field of 50000 and
    // the table should hold these very numbers.
    const double offsets[4] = {1, -1, 2, -2};
    const double dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    std::vector<SensorColumn> xs(4), ys(4), fields(4), headings(4);
    std::vector<zr::proc::CloverleafPass> passes;
    for (int p = 0; p < 4; ++p) {
        // 101 points, 10 m apart, from 500 m before the crossing at (1000, 2000) to 500 m after
        // it. The two halves mirror each other, which is why the gradient cancels in the mean of a
        // pass.
        for (int i = -50; i <= 50; ++i) {
            const double x = 1000 + 10.0 * i * dirs[p][0];
            const double y = 2000 + 10.0 * i * dirs[p][1];
            xs[p].push_back(x);
            ys[p].push_back(y);
            fields[p].push_back(50000 + 0.01 * (x - 1000) - 0.02 * (y - 2000) + offsets[p]);
        }
        // TrackHeading fills a column that already has its size.
        headings[p].resize(xs[p].size());
        ASSERT_TRUE(zr::proc::TrackHeading(xs[p], ys[p], false, headings[p]));
        passes.push_back({headings[p], fields[p]});
    }
    QString error;
    const zr::proc::HeadingTable table = zr::proc::CloverleafTable(passes, 10.0, &error);
    ASSERT_EQ(table.size(), 4u) << error.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heading.txt"));
    ASSERT_TRUE(zr::proc::WriteHeadingTableFile(path, table, &error)) << error.toStdString();
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    // Four entries and one further line. The equal count of bare line feeds shows that each line
    // ends with CR LF.
    EXPECT_EQ(text.count("\r\n"), 5);
    EXPECT_EQ(text.count('\n'), 5);
    zr::proc::HeadingTable read;
    ASSERT_TRUE(zr::proc::ReadHeadingTableFile(path, read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 4u);
    const double expectHeading[4] = {0, 90, 180, 270};
    for (int k = 0; k < 4; ++k) {
        // The entries come sorted by heading.
        EXPECT_NEAR(read[k].heading, expectHeading[k], 1e-9);
        EXPECT_NEAR(read[k].correction, offsets[k], 1e-9);
    }
    for (int p = 0; p < 4; ++p) {
        SensorColumn out(fields[p].size());
        // The table read from the file is used here, not the one in memory, so the written digits
        // must be good to 1e-9.
        ASSERT_TRUE(zr::proc::ApplyHeadingCorrection(fields[p], headings[p], read, out));
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], fields[p][i] - offsets[p], 1e-9);
    }
    // One heading is no cloverleaf.
    const zr::proc::CloverleafPass one[1] = {passes[0]};
    // A correction is a difference from the mean over several headings, so a single pass gives no
    // table but an error.
    EXPECT_TRUE(zr::proc::CloverleafTable(one, 10.0, &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

// Passes either side of north are one heading, as are passes a few degrees
// apart anywhere.
TEST(SensorHeading, PassesNearOneHeadingMergeAcrossNorth)
{
    const SensorColumn h358(5, 358.0), h2(5, 2.0), h180(5, 180.0), h184(5, 184.0);
    const SensorColumn f10(5, 10.0), f12(5, 12.0), f20(5, 20.0), f22(5, 22.0);
    // 358 and 2 are 4 degrees apart through north and closer than the tolerance of 10. They merge
    // into one heading, which is not enough for a table.
    const zr::proc::CloverleafPass both[2] = {{h358, f10}, {h2, f12}};
    QString error;
    EXPECT_TRUE(zr::proc::CloverleafTable(both, 10.0, &error).empty());
    const zr::proc::CloverleafPass four[4] = {{h358, f10}, {h2, f12}, {h180, f20}, {h184, f22}};
    const zr::proc::HeadingTable table = zr::proc::CloverleafTable(four, 10.0, &error);
    ASSERT_EQ(table.size(), 2u);
    // The mean has to be taken around the circle: the plain average of 358 and 2 would be 180.
    EXPECT_NEAR(table[0].heading, 0.0, 1e-9);
    // The merged passes average 11 and 21 and their mean is 16, so the corrections are 11 - 16 =
    // -5 and 21 - 16 = 5.
    EXPECT_NEAR(table[0].correction, -5.0, 1e-9);
    EXPECT_NEAR(table[1].heading, 182.0, 1e-9);
    EXPECT_NEAR(table[1].correction, 5.0, 1e-9);
}

TEST(SensorHeading, DamagedTablesAreRefusedNamingTheLine)
{
    // The expected error is matched as the beginning of the message. Comment and blank lines count
    // towards the line number, 0 and 360 are the same heading, and 1e999 is refused because it
    // overflows a double.
    struct Case {
        const char* text;
        const char* error; // empty: accepted
    } cases[] = {
        {"# h,c\r\n0,1\r\n90,-1\r\n", ""},
        {"0,1\n\n360.0,2\n", "line 3: the heading 360 is given twice"},
        {"# h,c\r\n0,1\r\nabc,2\r\n", "line 3: the heading is not a number"},
        {"0,1\r\n10\r\n", "line 2: expected a heading and a correction"},
        {"0,1,2\r\n", "line 1: expected a heading"},
        {"0,1\r\n400,2\r\n", "line 2: the heading is outside 0 to 360 degrees"},
        {"-1,2\r\n", "line 1: the heading is outside"},
        {"5,nan\r\n", "line 1: the correction is not a number"},
        {"5,1e999\r\n", "line 1: the correction is not a number"},
        {"# only a comment\r\n", "the file holds no heading"},
        {"", "the file holds no heading"},
    };
    for (const Case& c : cases) {
        // One known entry, which must still be there after a refusal.
        zr::proc::HeadingTable table{{1, 2}};
        QString error;
        const bool ok = zr::proc::ParseHeadingTable(QByteArray(c.text), table, &error);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(ok) << c.text << error.toStdString();
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.text << " -> " << error.toStdString();
            ASSERT_EQ(table.size(), 1u);
            EXPECT_EQ(table[0].heading, 1.0);
        }
    }
    QByteArray many;
    // Steps of 0.0999 keep the 3601 headings distinct and below 360, so the last line is refused
    // for the number of entries and nothing else.
    for (int i = 0; i < 3601; ++i)
        many += QByteArray::number(i * 0.0999) + ",0\r\n";
    zr::proc::HeadingTable table;
    QString error;
    EXPECT_FALSE(zr::proc::ParseHeadingTable(many, table, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3601: more than"))) << error.toStdString();
    // A file names itself; a missing one is told too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0,1\r\nx,y\r\n");
    f.close();
    EXPECT_FALSE(zr::proc::ReadHeadingTableFile(path, table, &error));
    // The file reader puts the file's name in the message and keeps the line number found by the
    // parser.
    EXPECT_TRUE(error.contains(QStringLiteral("bad.txt"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("line 2"))) << error.toStdString();
    EXPECT_FALSE(zr::proc::ReadHeadingTableFile(dir.filePath(QStringLiteral("none.txt")), table, &error));
}

TEST(SensorTowfish, LaybackOnAStraightEastwardTrackMovesPositionsWest)
{
    SensorColumn x, y;
    for (int i = 0; i < 201; ++i) {
        x.push_back(500000.0 + 10.0 * i);
        y.push_back(4000000.0);
    }
    // On a straight track smoothing the course changes nothing, so both windows must give the same
    // positions.
    for (int window : {1, 5}) {
        SensorColumn fx(x.size()), fy(x.size());
        ASSERT_TRUE(zr::proc::TowfishLayback(x, y, false, 200.0, window, fx, fy));
        // The check starts at the first sample, whose towed body lies 200 m before the track
        // begins; the track has to be extended backwards along its first direction.
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(fx[i], x[i] - 200.0, 1e-6) << i;
            EXPECT_NEAR(fy[i], y[i], 1e-6) << i;
        }
    }
    // Geographic: along the equator, 200 m west by the geodesic.
    geod_geodesic g{};
    geod_init(&g, 6378137.0, 1.0 / 298.257223563);
    SensorColumn lon, lat;
    for (int i = 0; i < 100; ++i) {
        lon.push_back(110.0 + 0.0001 * i);
        lat.push_back(0.0);
    }
    SensorColumn fx(lon.size()), fy(lon.size());
    ASSERT_TRUE(zr::proc::TowfishLayback(lon, lat, true, 200.0, 1, fx, fy));
    for (std::size_t i = 0; i < lon.size(); ++i) {
        double s = 0, a1 = 0, a2 = 0;
        // Measured from the towed body to the ship: 200 m at azimuth 90 means that the body lies
        // due west. The latitude goes first in these arguments.
        geod_inverse(&g, fy[i], fx[i], lat[i], lon[i], &s, &a1, &a2);
        EXPECT_NEAR(s, 200.0, 1e-6) << i;
        EXPECT_NEAR(a1, 90.0, 1e-6) << i;
    }
    // A turn: the sensor follows the track round the corner.
    const SensorColumn cx{0, 100, 200, 200, 200}, cy{0, 0, 0, 100, 200};
    SensorColumn ox(5), oy(5);
    ASSERT_TRUE(zr::proc::TowfishLayback(cx, cy, false, 250.0, 1, ox, oy));
    // From (200, 200) the path goes 200 m back to the corner at (200, 0) and the remaining 50 m
    // west along the first leg, to (150, 0).
    EXPECT_NEAR(ox[4], 150.0, 1e-9);
    EXPECT_NEAR(oy[4], 0.0, 1e-9);
    // A smoothing window of 0 samples is refused.
    EXPECT_FALSE(zr::proc::TowfishLayback(cx, cy, false, 150.0, 0, ox, oy));
}

// Two sensors 2 m apart across an eastward track (1 m to port and 1 m to
// starboard) over a field rising 3.5 nT/m to the north.
TEST(SensorGradient, TwoSensorsOverALinearFieldGiveItsGradient)
{
    const SensorColumn x{0, 10, 20, SN, 40}, y{100, 100, 100, 100, 100};
    SensorColumn heading(5);
    ASSERT_TRUE(zr::proc::TrackHeading(x, y, false, heading));
    SensorColumn px(5), py(5), sx(5), sy(5);
    // The last two numbers are the offsets ahead and to starboard in metres, so -1 is one metre to
    // port.
    ASSERT_TRUE(zr::proc::OffsetPositions(x, y, heading, false, 0.0, -1.0, px, py));
    ASSERT_TRUE(zr::proc::OffsetPositions(x, y, heading, false, 0.0, 1.0, sx, sy));
    EXPECT_NEAR(py[0], 101.0, 1e-9); // port of an eastward track is north
    EXPECT_NEAR(sy[0], 99.0, 1e-9);
    EXPECT_NEAR(px[1], 10.0, 1e-9);
    EXPECT_EQ(px[3], SN);
    SensorColumn a(5), b(5), grad(5);
    for (std::size_t i = 0; i < 5; ++i) {
        // The field depends on the northing alone. Port at 101 reads 48353.5 and starboard at 99
        // reads 48346.5, so the gradient is 7 / 2 = 3.5. Nulls are passed on by hand, as
        // arithmetic on the null value would give an ordinary number.
        a[i] = py[i] == SN ? SN : 48000 + 3.5 * py[i];
        b[i] = sy[i] == SN ? SN : 48000 + 3.5 * sy[i];
    }
    // The first column minus the second, divided by the spacing; a sample that is null in both
    // stays null.
    ASSERT_TRUE(zr::proc::SensorGradient(a, b, 2.0, grad));
    EXPECT_NEAR(grad[0], 3.5, 1e-9);
    EXPECT_NEAR(grad[1], 3.5, 1e-9);
    EXPECT_EQ(grad[3], SN);
    // A spacing of 0 would mean dividing by zero and is refused.
    EXPECT_FALSE(zr::proc::SensorGradient(a, b, 0.0, grad));
    // Along the track: 3 m ahead of an eastward position is 3 m east.
    ASSERT_TRUE(zr::proc::OffsetPositions(x, y, heading, false, 3.0, 0.0, px, py));
    EXPECT_NEAR(px[0], 3.0, 1e-9);
    EXPECT_NEAR(py[0], 100.0, 1e-9);
}

} // namespace
