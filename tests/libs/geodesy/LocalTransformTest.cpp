// Local plane coordinates around a reference point.
#include "libs/geodesy/CLocalCoordinateTransform.h"
#include "libs/geodesy/GeoRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One metre north of a point at 30 degrees north is about 9.0e-6 degree.
constexpr double kMetreInDegrees = 1.0 / 111000.0;

TEST(LocalCoordinateTransform, ReferencePointAndAxes)
{
    struct Case {
        double azimuth;
        double unit;
        // local X/Y (units) of points 1000 m north and 1000 m east of the reference
        double northX, northY, eastX, eastY;
    };
    // The azimuth turns the local Y axis clockwise from north. At 90 degrees Y points east and X
    // south, so the point 1000 m north lands at X = -1000. At 45 degrees with a unit of 0.3048 m,
    // each offset is 707.107 / 0.3048, about 2319.9 units.
    const Case cases[] = {
        {0.0, 1.0, 0.0, 1000.0, 1000.0, 0.0},
        {90.0, 1.0, -1000.0, 0.0, 0.0, 1000.0},
        {180.0, 1.0, 0.0, -1000.0, -1000.0, 0.0},
        {0.0, 1000.0, 0.0, 1.0, 1.0, 0.0},  // kilometres
        {45.0, 0.3048, -1000.0 * std::sqrt(0.5) / 0.3048, 1000.0 * std::sqrt(0.5) / 0.3048,
         1000.0 * std::sqrt(0.5) / 0.3048, 1000.0 * std::sqrt(0.5) / 0.3048},
    };
    // The reference's local position is not zero, so a lost offset shows. It is given in local
    // units and is not divided by the unit.
    const double refLon = 117.0, refLat = 30.0, refX = 5000.0, refY = -200.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        CLocalCoordinateTransform t;
        ASSERT_TRUE(t.setLocalTransformParam(refLon, refLat, refX, refY, c.azimuth, c.unit));
        // 1000 m north and east, found by going back from local offsets with azimuth 0.
        CLocalCoordinateTransform plain;
        ASSERT_TRUE(plain.setLocalTransformParam(refLon, refLat, 0, 0, 0, 1));
        // Point 0 is the reference, 1 lies 1000 m east and 2 lies 1000 m north. The arrays are
        // converted in place, so they hold degrees afterwards.
        double lon[3] = {0, 1000, 0}, lat[3] = {0, 0, 1000};
        // The result counts the points that could not be converted; 0 means success.
        ASSERT_EQ(plain.local2geo(lon, lat, 3), 0);
        EXPECT_NEAR(lon[0], refLon, 1e-12);
        EXPECT_NEAR(lat[0], refLat, 1e-12);
        // An independent check of scale: an error shared by both directions would cancel out in
        // the comparisons below. 1000 m is about 0.009 degree.
        EXPECT_NEAR(lat[2] - refLat, 1000 * kMetreInDegrees, 1e-4);

        // North and east change places here, to match the order of the columns in the table.
        double gx[3] = {lon[0], lon[2], lon[1]}, gy[3] = {lat[0], lat[2], lat[1]};
        ASSERT_EQ(t.geo2local(gx, gy, 3), 0);
        EXPECT_NEAR(gx[0], refX, 1e-6);
        EXPECT_NEAR(gy[0], refY, 1e-6);
        EXPECT_NEAR(gx[1] - refX, c.northX, 1e-5);
        EXPECT_NEAR(gy[1] - refY, c.northY, 1e-5);
        EXPECT_NEAR(gx[2] - refX, c.eastX, 1e-5);
        EXPECT_NEAR(gy[2] - refY, c.eastY, 1e-5);
    }
}

TEST(LocalCoordinateTransform, RoundTripAndRefusedInputs)
{
    CLocalCoordinateTransform t;
    ASSERT_TRUE(t.setLocalTransformParam(-75.5, -12.25, 100.0, 200.0, 33.0, 1.0));
    // Longitude 180 is refused while -180 is accepted, so the range is half open. The other
    // refused points have NaN, the null value, or a latitude of 91.
    std::vector<double> lon = {-75.5, -75.4, -76.0, 180.0, -180.0, NAN, ZR_GEO_NULL_VALUE, 10.0};
    std::vector<double> lat = {-12.25, -12.0, -12.5, 0.0, -12.0, 0.0, 0.0, 91.0};
    const std::vector<bool> converts = {true, true, true, false, true, false, false, false};
    // Copies are needed because both conversions overwrite their input.
    const std::vector<double> lon0 = lon, lat0 = lat;
    EXPECT_EQ(t.geo2local(lon.data(), lat.data(), static_cast<int>(lon.size())), 4);
    // A refused point loses both coordinates, even a good one such as longitude 10 beside latitude
    // 91.
    for (size_t i = 0; i < lon.size(); ++i) {
        if (!converts[i]) {
            EXPECT_EQ(lon[i], ZR_GEO_NULL_VALUE) << i;
            EXPECT_EQ(lat[i], ZR_GEO_NULL_VALUE) << i;
        }
    }
    // The null values left by the first pass are refused again, so the count stays 4.
    EXPECT_EQ(t.local2geo(lon.data(), lat.data(), static_cast<int>(lon.size())), 4);
    for (size_t i = 0; i < lon.size(); ++i) {
        if (converts[i]) {
            EXPECT_NEAR(lon[i], lon0[i], 1e-9) << i;
            EXPECT_NEAR(lat[i], lat0[i], 1e-9) << i;
        } else {
            EXPECT_EQ(lon[i], ZR_GEO_NULL_VALUE) << i;
        }
    }
}

TEST(LocalCoordinateTransform, InvalidParametersConvertNothing)
{
    struct Case {
        double lon, lat, azimuth, unit;
    };
    // The unit must be a positive number, longitude 180 is out of range as it is for points, and
    // the azimuth must be finite.
    const Case cases[] = {{0, 0, 0, 0.0}, {0, 0, 0, -1.0}, {0, 0, 0, NAN}, {180.0, 0, 0, 1.0},
                          {0, 90.5, 0, 1.0}, {0, 0, INFINITY, 1.0}};
    for (const Case& c : cases) {
        CLocalCoordinateTransform t;
        EXPECT_FALSE(t.setLocalTransformParam(c.lon, c.lat, 0, 0, c.azimuth, c.unit));
        double x[2] = {0.0, 1.0}, y[2] = {0.0, 1.0};
        // After refused parameters each point is counted as failed and set to null, even 0,0,
        // which most of the cases name as the reference.
        EXPECT_EQ(t.geo2local(x, y, 2), 2);
        EXPECT_EQ(x[0], ZR_GEO_NULL_VALUE);
        double u[1] = {0.0}, v[1] = {0.0};
        EXPECT_EQ(t.local2geo(u, v, 1), 1);
    }
    CLocalCoordinateTransform unset;
    // With a count of 0 the null pointers are not read, and nothing counts as failed even though
    // no parameters were set.
    EXPECT_EQ(unset.geo2local(nullptr, nullptr, 0), 0);
}

} // namespace
