// Conversions between X/Y and longitude/latitude. The expected numbers were
// computed once with PROJ's cs2cs (-f %.10f) on the same systems and points;
// agreement is asked to 1 mm (1e-8 degree is 1.1 mm or less).
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// The reference degrees carry ten decimals, so their own rounding (at most 5e-11) is far below
// this tolerance and cannot decide a comparison.
constexpr double kDegreeTolerance = 1e-8;
constexpr double kMetreTolerance = 1e-3;

// One row of the reference table. The direction is handed to SetProjSingle as it stands: 0 reads
// inX/inY as projected coordinates and expects degrees, 1 reads them as longitude/latitude and
// expects projected coordinates.
struct ReferenceCase {
    const char* label;
    const char* system;
    int direction;
    double inX, inY, outX, outY;
};

const char* const kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
// The false easting holds the zone number 39 in front of the usual 500000, so x = 39500000 lies on
// the 117 degree meridian and 39412345.5 is 87654.5 m west of it. Without +towgs84 the results
// stay on the Krassovsky ellipsoid.
const char* const kGaussKrueger39 =
    "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=39500000 +y_0=0 +ellps=krass +units=m +no_defs";
const char* const kLambert =
    "+proj=lcc +lat_1=25 +lat_2=47 +lat_0=0 +lon_0=105 +x_0=0 +y_0=0 +ellps=WGS84 +units=m +no_defs";
// Same projection with a seven-parameter shift: three translations in metres, three rotations in
// arc seconds and a scale in parts per million. The point at northing 4000000 on the meridian
// shows the effect: latitude 36.1296541 without the shift, 36.1297624 with it.
const char* const kShifted = "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass "
                             "+towgs84=24.47,-130.89,-81.56,0,0,0.13,-0.22 +units=m +no_defs";
// PROJ takes +x_0 in metres even when +to_meter makes the coordinates feet. 200000.0001016 /
// 0.3048006096 is 656166.667, which is why that x in the table must come out exactly on the
// meridian -81.
const char* const kSurveyFeet = "+proj=tmerc +lat_0=24.3333333333333 +lon_0=-81 +k=0.999941177 "
                                "+x_0=200000.0001016 +y_0=0 +ellps=GRS80 +to_meter=0.3048006096012192 +no_defs";

const ReferenceCase kReference[] = {
    {"utm 50N on its meridian", kUtm50, 0, 500000, 4000000, 117.0000000000, 36.1447180988},
    {"utm 50N west", kUtm50, 0, 300000, 3500000, 114.8915141022, 31.6177750754},
    {"utm 50N east, north", kUtm50, 0, 712345.678, 5123456.789, 119.7538913918, 46.2315085774},
    {"gauss-krueger krassovsky, own datum", kGaussKrueger39, 0, 39500000, 4000000, 117.0000000000, 36.1296541028},
    {"gauss-krueger off meridian", kGaussKrueger39, 0, 39412345.5, 3456789.25, 116.0800208645, 31.2289918981},
    {"lambert forward, origin meridian", kLambert, 1, 105, 35, 0.0, 4063244.3400520715},
    {"lambert forward east", kLambert, 1, 117.25, 40.5, 1019475.7601988793, 4727497.1767252553},
    {"lambert forward west", kLambert, 1, 88.125, 28.75, -1623292.8482604590, 3522402.3324639890},
    {"seven-parameter shift to WGS 84", kShifted, 0, 500000, 4000000, 117.0004540405, 36.1297623927},
    {"seven-parameter shift, second point", kShifted, 0, 412345.5, 3456789.25, 116.0804302570, 31.2289845479},
    {"seven-parameter shift from WGS 84", kShifted, 1, 117.5, 36.25, 544898.1361835632, 4013457.7103254730},
    {"us survey feet", kSurveyFeet, 0, 656166.667, 500000, -81.0000000000, 25.7092005862},
};

// The direction decides the unit of the output, and with it the tolerance: degrees when going to
// longitude/latitude, otherwise metres.
double toleranceOf(int direction)
{
    return direction == ZR_TRANSFORM_XY_TO_LONLAT ? kDegreeTolerance : kMetreTolerance;
}

TEST(ZrTransform, AgreesWithCs2csReferenceNumbers)
{
    for (const ReferenceCase& c : kReference) {
        SCOPED_TRACE(c.label);
        ZrTransform t;
        // A failed ASSERT leaves the whole test, so later rows are not tried after it; the trace
        // above names the row that stopped it.
        ASSERT_TRUE(t.SetProjSingle(QString::fromLatin1(c.system), c.direction)) << t.GetLastError().toStdString();
        double x = c.inX, y = c.inY;
        ASSERT_TRUE(t.ExecTransform(x, y));
        EXPECT_NEAR(x, c.outX, toleranceOf(c.direction));
        EXPECT_NEAR(y, c.outY, toleranceOf(c.direction));
        // The array form gives the same numbers.
        double xs[2] = {c.inX, c.inX};
        double ys[2] = {c.inY, c.inY};
        EXPECT_EQ(t.ExecTransform(xs, ys, nullptr, 2), 0);
        // x and y now hold the result of the single form. Exact equality asks both forms to do
        // identical arithmetic, and looking at the second element shows that the array form goes
        // on past the first point.
        EXPECT_EQ(xs[1], x);
        EXPECT_EQ(ys[1], y);
        // And the way back returns to the input.
        ZrTransform back;
        // 1 - direction swaps the two directions, which works only while their constants are 0 and
        // 1. The input is the unrounded result from above, and the tolerance follows the unit of
        // the original input.
        ASSERT_TRUE(back.SetProjSingle(QString::fromLatin1(c.system), 1 - c.direction));
        ASSERT_TRUE(back.ExecTransform(x, y));
        EXPECT_NEAR(x, c.inX, toleranceOf(1 - c.direction));
        EXPECT_NEAR(y, c.inY, toleranceOf(1 - c.direction));
    }
}

TEST(ZrTransform, FailedPointsAreMarkedWithTheNullValue)
{
    ZrTransform t;
    ASSERT_TRUE(t.SetProjSingle(QStringLiteral("+proj=merc +ellps=WGS84 +units=m"), ZR_TRANSFORM_LONLAT_TO_XY));
    // Points 1 to 4 fail for different reasons: x is the null value, x is NaN, latitude 91 is
    // beyond the pole, and x is beyond the null value on the negative side. The good points at
    // both ends show that a failure does not stop the loop.
    std::vector<double> xs = {10.0, ZR_GEO_NULL_VALUE, NAN, 10.0, -ZR_GEO_NULL_VALUE * 2, 20.0};
    std::vector<double> ys = {45.0, 45.0, 45.0, 91.0, 10.0, -30.0};
    const std::vector<bool> converts = {true, false, false, false, false, true};
    EXPECT_EQ(t.ExecTransform(xs.data(), ys.data(), nullptr, static_cast<int>(xs.size())), 4);
    for (size_t i = 0; i < xs.size(); ++i) {
        if (converts[i]) {
            // A NaN result would fail here too, since every comparison with NaN is false.
            EXPECT_TRUE(std::fabs(xs[i]) < ZR_GEO_NULL_VALUE && std::fabs(ys[i]) < ZR_GEO_NULL_VALUE) << i;
        } else {
            // Both coordinates are overwritten even if just one was bad: point 1 goes in with y =
            // 45 and comes out with the null value in x and y.
            EXPECT_EQ(xs[i], ZR_GEO_NULL_VALUE) << i;
            EXPECT_EQ(ys[i], ZR_GEO_NULL_VALUE) << i;
        }
    }
    // The single point form leaves a failed point as it was.
    double x = 10.0, y = 91.0;
    EXPECT_FALSE(t.ExecTransform(x, y));
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 91.0);
    x = ZR_GEO_NULL_VALUE;
    y = 10.0;
    EXPECT_FALSE(t.ExecTransform(x, y));
    EXPECT_EQ(x, ZR_GEO_NULL_VALUE);
}

// After a refused setup the object must stay usable but convert nothing: the array form reports
// every point as failed and marks it, while the single form returns false and keeps its input.
TEST(ZrTransform, TextsWithoutAMethodConvertNothing)
{
    for (const char* text : {"", "+proj=Unknown +to_meter=1 +no_defs", "+proj=nosuchmethod +x_0=1",
                             "+proj=utm +zone=50 +ellps=nosuchellipsoid"}) {
        ZrTransform t;
        EXPECT_FALSE(t.SetProjSingle(QString::fromLatin1(text), ZR_TRANSFORM_XY_TO_LONLAT)) << text;
        EXPECT_FALSE(t.IsReady());
        double xs[3] = {1, 2, 3};
        double ys[3] = {1, 2, 3};
        EXPECT_EQ(t.ExecTransform(xs, ys, nullptr, 3), 3) << text;
        EXPECT_EQ(xs[2], ZR_GEO_NULL_VALUE);
        double x = 500000, y = 4000000;
        EXPECT_FALSE(t.ExecTransform(x, y));
        EXPECT_EQ(x, 500000);
    }
    ZrTransform huge;
    // The text begins as a valid UTM definition, so it is the long tail that has to make the setup
    // fail.
    EXPECT_FALSE(huge.SetProjSingle(QStringLiteral("+proj=utm +zone=50 ") + QString(100000, QLatin1Char('x')),
                                    ZR_TRANSFORM_XY_TO_LONLAT));
    // Nothing set up at all, and degenerate arrays.
    ZrTransform none;
    double x = 1, y = 2;
    EXPECT_FALSE(none.ExecTransform(x, y));
    // A count of zero or less means no points, hence no failures, even without a setup; the null
    // pointers are acceptable because there is nothing to read.
    EXPECT_EQ(none.ExecTransform(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(none.ExecTransform(&x, &y, nullptr, -5), 0);
}

TEST(ZrTransform, GeographicTextConvertsToWgs84)
{
    // The system's own literal has no datum: longitude/latitude pass unchanged.
    ZrTransform plain;
    // The leading blank belongs to the text and must be accepted. Although the direction is called
    // LONLAT_TO_XY, a geographic system has degrees on both sides, so 117.25 must not turn into
    // radians or metres.
    ASSERT_TRUE(plain.SetProjSingle(QStringLiteral(" +proj=longlat +no_defs"), ZR_TRANSFORM_LONLAT_TO_XY));
    double x = 117.25, y = 36.5;
    ASSERT_TRUE(plain.ExecTransform(x, y));
    EXPECT_NEAR(x, 117.25, 1e-12);
    EXPECT_NEAR(y, 36.5, 1e-12);
    // With a shift the other side is WGS 84: the point moves.
    ZrTransform shifted;
    ASSERT_TRUE(shifted.SetProjSingle(
        QStringLiteral("+proj=longlat +ellps=krass +towgs84=24.47,-130.89,-81.56,0,0,0.13,-0.22 +no_defs"),
        ZR_TRANSFORM_XY_TO_LONLAT));
    x = 117.0;
    y = 36.0;
    ASSERT_TRUE(shifted.ExecTransform(x, y));
    // The bound is a thousand times the degree tolerance, so rounding cannot pass for a shift. The
    // same parameters move the reference point on this meridian by about 4.5e-4 degree in
    // longitude.
    EXPECT_GT(std::fabs(x - 117.0) + std::fabs(y - 36.0), 1e-5);
}

TEST(ZrTransform, LargeArraysAndOtherThreadsGiveTheSameNumbers)
{
    ZrTransform t;
    ASSERT_TRUE(t.SetProjSingle(QString::fromLatin1(kShifted), ZR_TRANSFORM_XY_TO_LONLAT));
    // The size is tied to the threshold so that the array stays above it if the constant changes.
    const int n = ZrTransform::kParallelThreshold + 1001;
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Rows of 4000 points, 100 m apart, each row 1000 m further north: i = 4001 gives x =
        // 300100, y = 3001000. Eastings run from 300000 to 699900, on both sides of the false
        // easting 500000.
        xs[static_cast<size_t>(i)] = 300000.0 + (i % 4000) * 100.0;
        ys[static_cast<size_t>(i)] = 3000000.0 + (i / 4000) * 1000.0;
    }
    xs[777] = ZR_GEO_NULL_VALUE;  // one failure inside, one in the last slice
    ys[static_cast<size_t>(n - 2)] = NAN;
    // The array form converts in place, so it works on copies; xs and ys keep the inputs for the
    // comparison below.
    std::vector<double> bx = xs, by = ys;
    EXPECT_EQ(t.ExecTransform(bx.data(), by.data(), nullptr, n), 2);
    EXPECT_EQ(bx[777], ZR_GEO_NULL_VALUE);
    EXPECT_EQ(by[static_cast<size_t>(n - 2)], ZR_GEO_NULL_VALUE);
    // Every point as the single form converts it, some on another thread.
    for (int i = 0; i < n; i += 9973) {
        double x = xs[static_cast<size_t>(i)], y = ys[static_cast<size_t>(i)];
        if (i == 777)
            continue;
        ASSERT_TRUE(t.ExecTransform(x, y)) << i;
        EXPECT_EQ(x, bx[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(y, by[static_cast<size_t>(i)]) << i;
    }
    double ox = 500000, oy = 4000000;
    bool converted = false;
    // The transform was set up on this thread and is now used from another one. join() must come
    // before converted, ox and oy are read; the expected numbers are those of the first shifted
    // row in kReference.
    std::thread other([&] { converted = t.ExecTransform(ox, oy); });
    other.join();
    ASSERT_TRUE(converted);
    EXPECT_NEAR(ox, 117.0004540405, kDegreeTolerance);
    EXPECT_NEAR(oy, 36.1297623927, kDegreeTolerance);
}

} // namespace
