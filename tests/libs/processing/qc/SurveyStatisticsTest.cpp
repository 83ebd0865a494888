/*
 * Checks the survey figures against values worked out by hand or by PROJ's geodesic routines.
 * Small tracks are built in projected metres or in degrees and passed as parallel columns to the
 * functions for yaw distance, track length, altitude, time span, acquisition gaps, polygon area
 * and line density. Nulls are placed among the samples to show that they are skipped without
 * shifting the sample indices. In geographic tests x is the longitude and y the latitude, while
 * the geod_ functions take the latitude first, so the argument order changes between the two.
 */
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/qc/SurveyStatistics.h"

#include <QString>

#include <gtest/gtest.h>

#include <geodesic.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using zr::proc::kNullValue;
using SurveyColumn = std::vector<double>;
// A short name for the null, so that it fits into the literal columns below.
constexpr double SQ = kNullValue;

// Set up once on first use and shared by later calls. The arguments of geod_init are the
// equatorial radius in metres and the flattening of WGS 84.
const geod_geodesic& SurveyTestWgs84()
{
    static const geod_geodesic g = [] {
        geod_geodesic geod{};
        geod_init(&geod, 6378137.0, 1.0 / 298.257223563);
        return geod;
    }();
    return g;
}

// A projected line of 1 km eastwards along y = 0 whose middle bends 30 m north.
void SurveyBentLine(SurveyColumn& x, SurveyColumn& y)
{
    // One test fills the same columns twice, so old samples have to go first.
    x.clear();
    y.clear();
    for (int i = 0; i <= 100; ++i) {
        x.push_back(10.0 * i);
        // The offset rises from 0 at i = 0 by 0.6 m a sample to 30 m at i = 50 and falls back to 0
        // at i = 100.
        y.push_back(30.0 * (1.0 - std::fabs(i - 50) / 50.0));
    }
}

TEST(SurveyYaw, ABendOfThirtyMetresGivesThirtyMetres)
{
    SurveyColumn x, y;
    SurveyBentLine(x, y);
    x[0] = SQ; // a null first position: the line starts at the next one
    zr::proc::YawDistance yaw;
    ASSERT_TRUE(zr::proc::YawDistanceOf(x, y, false, nullptr, yaw));
    // The chord now runs from (10, 0.6) to (1000, 0), 0.303 m above the bend's foot.
    const double gap = 30.0 - (0.6 - 0.6 * 490.0 / 990.0);
    // The gap is measured along y at x = 500, where the chord has come down to 0.303. The factor
    // 990 / hypot(990, 0.6) turns it into the distance at right angles to the slightly tilted
    // chord.
    EXPECT_NEAR(yaw.fromChord, gap * 990.0 / std::hypot(990.0, 0.6), 1e-9);
    // The index counts the null sample at the front, whereas the number of positions leaves it
    // out: 100 of 101.
    EXPECT_EQ(yaw.chordSample, 50u);
    EXPECT_EQ(yaw.positions, 100u);
    EXPECT_FALSE(yaw.hasPlan);

    SurveyBentLine(x, y);
    ASSERT_TRUE(zr::proc::YawDistanceOf(x, y, false, nullptr, yaw));
    EXPECT_NEAR(yaw.fromChord, 30.0, 1e-9);

    // Planned 10 m south of where it was flown: the bend lies 40 m off the plan.
    const zr::proc::PlannedLine plan{-500.0, -10.0, 2000.0, -10.0};
    ASSERT_TRUE(zr::proc::YawDistanceOf(x, y, false, &plan, yaw));
    EXPECT_TRUE(yaw.hasPlan);
    EXPECT_NEAR(yaw.fromPlan, 40.0, 1e-9);
    EXPECT_EQ(yaw.planSample, 50u);
    // Giving a plan does not change the distance from the chord.
    EXPECT_NEAR(yaw.fromChord, 30.0, 1e-9);
}

TEST(SurveyYaw, GeographicLineBentByThirtyMetres)
{
    // A 5 km line northwards at 35 N whose middle lies 30 m east.
    SurveyColumn lon, lat;
    const double lon0 = 110.0, lat0 = 35.0;
    for (int i = 0; i <= 50; ++i) {
        double la = 0, lo = 0;
        // Azimuth 0 sets the points 100 m apart along the meridian, which is also the chord, since
        // the first and last points get no offset. The sideways step below uses azimuth 90, at
        // right angles to it.
        geod_direct(&SurveyTestWgs84(), lat0, lon0, 0.0, 100.0 * i, &la, &lo, nullptr);
        const double offset = 30.0 * (1.0 - std::fabs(i - 25) / 25.0);
        double la2 = la, lo2 = lo;
        if (offset > 0)
            geod_direct(&SurveyTestWgs84(), la, lo, 90.0, offset, &la2, &lo2, nullptr);
        lon.push_back(lo2);
        lat.push_back(la2);
    }
    zr::proc::YawDistance yaw;
    ASSERT_TRUE(zr::proc::YawDistanceOf(lon, lat, true, nullptr, yaw));
    EXPECT_NEAR(yaw.fromChord, 30.0, 0.01);
    EXPECT_EQ(yaw.chordSample, 25u);
}

TEST(SurveyYaw, TracksWithoutADirectionAreRefused)
{
    struct Case {
        const char* name;
        SurveyColumn x, y;
    };
    // The chord needs two distinct ends. In "one position" the null removes the second sample; in
    // "ends coincide" the middle lies elsewhere, but the chord from first to last has no length.
    const Case cases[] = {{"empty", {}, {}},
                          {"one position", {1.0, SQ}, {2.0, 5.0}},
                          {"ends coincide", {0.0, 5.0, 0.0}, {0.0, 5.0, 0.0}},
                          {"sizes differ", {0.0, 1.0}, {0.0}}};
    for (const Case& c : cases) {
        zr::proc::YawDistance yaw;
        // A marker value: a refused call must leave the result alone.
        yaw.positions = 77;
        QString error;
        EXPECT_FALSE(zr::proc::YawDistanceOf(c.x, c.y, false, nullptr, yaw, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(yaw.positions, 77u) << c.name;
    }
    // The track is good here, but a plan whose two ends coincide has no direction either.
    const zr::proc::PlannedLine point{3.0, 3.0, 3.0, 3.0};
    zr::proc::YawDistance yaw;
    EXPECT_FALSE(zr::proc::YawDistanceOf(SurveyColumn{0, 1}, SurveyColumn{0, 0}, false, &point, yaw));
}

TEST(SurveyLines, LengthAltitudeAndTime)
{
    double length = -1;
    // The legs are (0,0) to (3,4) = 5, then (3,4) to (3,8) = 4 straight across the null, then
    // (3,8) to (6,8) = 3. The y beside the null x is ignored.
    ASSERT_TRUE(zr::proc::TrackLength(SurveyColumn{0, 3, SQ, 3, 6}, SurveyColumn{0, 4, 1, 8, 8}, false, length));
    EXPECT_DOUBLE_EQ(length, 5.0 + 4.0 + 3.0);
    EXPECT_FALSE(zr::proc::TrackLength(SurveyColumn{0}, SurveyColumn{}, false, length));
    double s = 0;
    geod_inverse(&SurveyTestWgs84(), 30.0, 100.0, 30.5, 100.5, &s, nullptr, nullptr);
    ASSERT_TRUE(zr::proc::TrackLength(SurveyColumn{100.0, 100.5}, SurveyColumn{30.0, 30.5}, true, length));
    EXPECT_DOUBLE_EQ(length, s);

    const SurveyColumn alt = {100, 120, SQ, 80, 150, 110};
    const zr::proc::AltitudeStatistics a = zr::proc::AltitudeStatisticsOf(alt, 90.0, 140.0);
    EXPECT_EQ(a.count, 5u);
    EXPECT_DOUBLE_EQ(a.mean, 112.0);
    EXPECT_DOUBLE_EQ(a.min, 80.0);
    EXPECT_DOUBLE_EQ(a.max, 150.0);
    // The deviations from 112 are -12, 8, -32, 38 and -2. The sum of squares is divided by the
    // count 5, not by 4.
    EXPECT_NEAR(a.stdDev, std::sqrt((144.0 + 64.0 + 1024.0 + 1444.0 + 4.0) / 5.0), 1e-12);
    // 80 lies below 90 and 150 above 140, so 2 of 5 readings are outside; the null counts in
    // neither number.
    EXPECT_EQ(a.outside, 2u);
    EXPECT_DOUBLE_EQ(a.OutsideShare(), 0.4);
    const zr::proc::AltitudeStatistics open = zr::proc::AltitudeStatisticsOf(alt, -INFINITY, 140.0);
    EXPECT_EQ(open.outside, 1u);
    // With no readings the share is 0 and not the NaN of 0 / 0.
    EXPECT_EQ(zr::proc::AltitudeStatisticsOf(SurveyColumn(4, SQ), 0, 1).OutsideShare(), 0.0);

    const zr::proc::TimeSpan span = zr::proc::TimeSpanOf(SurveyColumn{SQ, 1000.0, 1010.0, SQ, 1735.5});
    EXPECT_EQ(span.samples, 3u);
    EXPECT_DOUBLE_EQ(span.Duration(), 735.5);
    EXPECT_EQ(zr::proc::TimeSpanOf(SurveyColumn{}).Duration(), 0.0);
}

TEST(SurveyLines, AcquisitionCountsNullsGapsAndLength)
{
    const SurveyColumn v = {1, SQ, SQ, 2, 3, SQ, 4, 5, SQ};
    const SurveyColumn t = {0, 1, 2, 3, 4, 5, 6, 7.5, 8};
    const SurveyColumn x = {0, 10, 20, 30, 40, 50, 60, 70, 80};
    const SurveyColumn y(9, 0.0);
    zr::proc::AcquisitionStatistics a;
    ASSERT_TRUE(zr::proc::AcquisitionStatisticsOf(v, t, x, y, false, 1.2, a));
    EXPECT_EQ(a.samples, 9u);
    EXPECT_EQ(a.nulls, 4u);
    // The runs of nulls are samples 1 to 2, sample 5 and sample 8; one at the end of the line
    // counts too.
    EXPECT_EQ(a.nullGaps, 3u);
    // Times are compared between samples that have a value, so 0 to 3 is one gap although the time
    // column itself has no hole there. 3 to 4 is within the limit of 1.2.
    EXPECT_EQ(a.timeGaps, 3u); // 0->3, 4->6 and 6->7.5
    // Positions count even where the value is null: the last value is at x = 70, but the track
    // runs to 80.
    EXPECT_DOUBLE_EQ(a.length, 80.0);
    // Empty time and position columns are accepted and give zeros, replacing the figures of the
    // call before.
    ASSERT_TRUE(zr::proc::AcquisitionStatisticsOf(v, {}, {}, {}, false, 0, a));
    EXPECT_EQ(a.timeGaps, 0u);
    EXPECT_EQ(a.length, 0.0);
    QString error;
    EXPECT_FALSE(zr::proc::AcquisitionStatisticsOf(v, SurveyColumn(3, 0.0), {}, {}, false, 0, a, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(zr::proc::AcquisitionStatisticsOf(v, {}, x, SurveyColumn(2, 0.0), false, 0, a));
}

TEST(SurveyDensity, AreaOfAPolygonOrTheBoundsAndKilometresPerSquareKilometre)
{
    // A 2 km x 1 km block, open and closed, either winding.
    EXPECT_DOUBLE_EQ(zr::proc::PolygonArea(SurveyColumn{0, 2000, 2000, 0}, SurveyColumn{0, 0, 1000, 1000}, false),
                     2.0e6);
    EXPECT_DOUBLE_EQ(
        zr::proc::PolygonArea(SurveyColumn{0, 0, 2000, 2000, 0}, SurveyColumn{0, 1000, 1000, 0, 0}, false), 2.0e6);
    EXPECT_EQ(zr::proc::PolygonArea(SurveyColumn{0, 1}, SurveyColumn{0, 1}, false), 0.0);
    // A geographic cell against PROJ's own polygon area.
    double lats[4] = {30, 30, 31, 31}, lons[4] = {100, 101, 101, 100}, area = 0;
    // geod_polygonarea gives a signed area that depends on the winding, hence the fabs in the
    // comparison.
    geod_polygonarea(&SurveyTestWgs84(), lats, lons, 4, &area, nullptr);
    EXPECT_NEAR(zr::proc::PolygonArea(SurveyColumn{100, 101, 101, 100}, SurveyColumn{30, 30, 31, 31}, true),
                std::fabs(area), 1e-3);

    zr::proc::SurveyBounds bounds;
    EXPECT_EQ(bounds.Area(false), 0.0);
    // The box grows with each call: this one spans x from 100 to 1100 at y = 0, and the next
    // raises y to 1000, giving 1000 m x 1000 m.
    bounds.Add(SurveyColumn{100, SQ, 1100}, SurveyColumn{0, 5, 0});
    bounds.Add(SurveyColumn{600}, SurveyColumn{1000});
    EXPECT_DOUBLE_EQ(bounds.Area(false), 1.0e6);
    // Ten 1 km lines over the 1 km^2 box: 10 km per km^2.
    EXPECT_DOUBLE_EQ(zr::proc::LineDensity(10000.0, bounds.Area(false)), 10.0);
    // A density over no area is null rather than infinite.
    EXPECT_EQ(zr::proc::LineDensity(10000.0, 0.0), kNullValue);
    EXPECT_EQ(zr::proc::LineDensity(10000.0, std::nan("")), kNullValue);
}

} // namespace
