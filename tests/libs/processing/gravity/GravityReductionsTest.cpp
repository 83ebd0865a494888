#include "libs/processing/corrections/GravityReductions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "libs/processing/filters/ProfileFilters.h"

namespace {

using namespace zr::proc;
using namespace zr::proc::grav;

TEST(GravityReductionsTest, NormalGravityOnGrs80AtEquatorMidLatitudeAndPole)
{
    struct Case {
        double lat, expected;
    };
    for (const Case c : {Case{0, 978032.67715}, Case{45, 980619.92025}, Case{90, 983218.63685},
                         Case{-45, 980619.92025}}) {
        EXPECT_NEAR(NormalGravity(c.lat), c.expected, 1e-5) << c.lat;
    }
    // WGS84 differs from GRS80 by a fraction of a µGal to 0.15 mGal.
    EXPECT_NEAR(NormalGravity(0, Ellipsoid::WGS84), 978032.53359, 1e-5);
    EXPECT_NEAR(NormalGravity(90, Ellipsoid::WGS84), 983218.49378, 1e-3);

    const std::vector<double> lat = {0, kNullValue, 90};
    std::vector<double> out(3);
    ASSERT_TRUE(NormalGravity(lat, Ellipsoid::GRS80, out));
    EXPECT_NEAR(out[0], 978032.67715, 1e-5);
    EXPECT_EQ(out[1], kNullValue);
    EXPECT_NEAR(out[2], 983218.63685, 1e-5);
    std::vector<double> wrong(2);
    EXPECT_FALSE(NormalGravity(lat, Ellipsoid::GRS80, wrong));
}

TEST(GravityReductionsTest, FreeAirFirstAndSecondOrderAt1000MetresAnd45Degrees)
{
    EXPECT_NEAR(FreeAirCorrection(1000, 45, FreeAirOrder::First), 308.6, 1e-9);
    EXPECT_NEAR(FreeAirCorrection(1000, 45, FreeAirOrder::Second), 308.477, 5e-4);
    // Below the ellipsoid the correction changes sign.
    EXPECT_NEAR(FreeAirCorrection(-10, 45, FreeAirOrder::First), -3.086, 1e-9);
    EXPECT_EQ(FreeAirCorrection(kNullValue, 45, FreeAirOrder::First), kNullValue);
    EXPECT_EQ(FreeAirCorrection(100, kNullValue, FreeAirOrder::Second), kNullValue);

    const std::vector<double> h = {1000, kNullValue};
    std::vector<double> out(2);
    ASSERT_TRUE(FreeAirCorrection(h, {}, FreeAirOrder::First, out));
    EXPECT_NEAR(out[0], 308.6, 1e-9);
    EXPECT_EQ(out[1], kNullValue);
    // The second order needs a latitude per sample.
    EXPECT_FALSE(FreeAirCorrection(h, {}, FreeAirOrder::Second, out));
}

TEST(GravityReductionsTest, BouguerSlabAndCurvature)
{
    // 2πGρh with G = 6.6743e-11: 11.197 mGal; the rounded 0.04193 mGal/m per
    // g/cm³ of older tables gives 11.195.
    EXPECT_NEAR(BouguerSlab(100, 2.67), 11.195, 3e-3);
    EXPECT_NEAR(BouguerSlab(100, 2.67), 2 * std::numbers::pi * 6.6743e-11 * 2670 * 100 * 1e5, 1e-9);
    EXPECT_EQ(BouguerSlab(kNullValue, 2.67), kNullValue);

    // A cap over the whole sphere attracts as its mass at the centre.
    const double R = 6371000, h = 500, rho = 2.67;
    const double mass = 4.0 / 3.0 * std::numbers::pi * (std::pow(R + h, 3) - std::pow(R, 3)) * rho * 1000;
    EXPECT_NEAR(SphericalCapAttraction(h, rho, R, std::numbers::pi), 6.6743e-11 * mass / std::pow(R + h, 2) * 1e5,
                1e-6);
    // A thin, wide cap is the slab.
    EXPECT_NEAR(SphericalCapAttraction(1, rho, 1e12, 1e-6), BouguerSlab(1, rho), 1e-6);
    // Bullard B against the cubic fit of its curve for 2.67 g/cm³
    // (1.464e-3 h − 3.533e-7 h² + 4.5e-14 h³ mGal), and zero at sea level.
    for (double hb : {500.0, 1000.0, 2000.0, 3000.0}) {
        const double fit = 1.464e-3 * hb - 3.533e-7 * hb * hb + 4.5e-14 * hb * hb * hb;
        EXPECT_NEAR(BullardB(hb, 2.67), fit, 0.01) << hb;
    }
    EXPECT_EQ(BullardB(0, 2.67), 0);

    const std::vector<double> hs = {100, kNullValue};
    const std::vector<double> rhos = {2.0, 2.67};
    std::vector<double> out(2);
    ASSERT_TRUE(BouguerCorrection(hs, rhos, 2.67, false, out));
    EXPECT_NEAR(out[0], BouguerSlab(100, 2.0), 1e-12);
    EXPECT_EQ(out[1], kNullValue);
    ASSERT_TRUE(BouguerCorrection(hs, {}, 2.67, true, out));
    EXPECT_NEAR(out[0], BouguerSlab(100, 2.67) + BullardB(100, 2.67), 1e-9);
}

TEST(GravityReductionsTest, EotvosDueEastAtTenKnotsOnTheEquator)
{
    const double knot = 1852.0 / 3600.0;
    // 7.503 V cos φ sin α + 0.004154 V² with V in knots gives 75.445.
    EXPECT_NEAR(Eotvos(10 * knot, 90, 0), 75.445, 3e-3);
    // Due west the Coriolis part changes sign; due north only V²/R remains.
    EXPECT_NEAR(Eotvos(10 * knot, 270, 0), -75.445 + 2 * 0.415, 5e-3);
    EXPECT_NEAR(Eotvos(10 * knot, 0, 60), 0.415, 2e-3);

    // The same from a track: 10 knots due east along the equator, one
    // sample a minute.
    const std::size_t n = 21;
    std::vector<double> lon(n), lat(n, 0.0), t(n), out(n);
    const double metresPerDegree = 111319.49079327357;
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = 1.7e9 + 60.0 * i;
        lon[i] = 100 + 10 * knot * 60.0 * i / metresPerDegree;
    }
    ASSERT_TRUE(EotvosCorrection(lon, lat, t, 3, 0, out));
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], 75.445, 3e-3) << i;
}

TEST(GravityReductionsTest, SpeedAndCourseOnTheEquatorAndAlongAMeridian)
{
    // One degree of longitude an hour on the equator; one degree of latitude
    // an hour northwards, then southwards, along a meridian.
    const std::vector<double> t = {0, 3600, 7200};
    std::vector<double> speed(3), course(3);
    ASSERT_TRUE(SpeedCourse(std::vector<double>{10, 11, 12}, std::vector<double>{0, 0, 0}, t, 1, speed, course));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(speed[i], 111319.49, 0.01) << i;
        EXPECT_NEAR(course[i], 90, 1e-9) << i;
    }
    ASSERT_TRUE(SpeedCourse(std::vector<double>{5, 5, 5}, std::vector<double>{0, 1, 2}, t, 1, speed, course));
    // The meridian arc from 0° to 1° on the ellipsoid.
    EXPECT_NEAR(speed[0], 110574.39, 0.01);
    EXPECT_NEAR(course[1], 0, 1e-9);
    ASSERT_TRUE(SpeedCourse(std::vector<double>{5, 5, 5}, std::vector<double>{2, 1, 0}, t, 1, speed, course));
    EXPECT_NEAR(course[1], 180, 1e-9);
    // A stop, a null position and time standing still give null.
    ASSERT_TRUE(SpeedCourse(std::vector<double>{5, 5, kNullValue}, std::vector<double>{1, 1, 1},
                            std::vector<double>{0, 0, 10}, 1, speed, course));
    EXPECT_EQ(speed[0], kNullValue);
    EXPECT_EQ(speed[2], kNullValue);
    EXPECT_FALSE(SpeedCourse(std::vector<double>{5}, std::vector<double>{1}, std::vector<double>{0}, 0, speed,
                             course));
}

TEST(GravityReductionsTest, TideStaysWithinBoundsAndPeaksAtTheLunarSemidiurnalPeriod)
{
    // A month at 10-minute steps from 1 March 2023 at 10° N, 110° E.
    const double start = 1677628800.0;
    const std::size_t n = 30 * 144;
    std::vector<double> t(n), lat(n, 10.0), lon(n, 110.0), g(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = start + 600.0 * i;
    ASSERT_TRUE(EarthTide(t, lat, lon, 0.0, kGravimetricFactor, g));
    double lo = 1e9, hi = -1e9, mean = 0;
    for (double v : g) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        mean += v / n;
    }
    EXPECT_GE(lo, -0.35);
    EXPECT_LE(hi, 0.35);
    EXPECT_GT(hi - lo, 0.1);
    // Amplitude spectrum over periods of 6 to 30 hours.
    double bestPeriod = 0, best = 0;
    for (double period = 6.0; period <= 30.0; period += 0.01) {
        const double w = 2 * std::numbers::pi / (period * 3600.0);
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            re += (g[i] - mean) * std::cos(w * (t[i] - start));
            im += (g[i] - mean) * std::sin(w * (t[i] - start));
        }
        const double a = re * re + im * im;
        if (a > best) {
            best = a;
            bestPeriod = period;
        }
    }
    EXPECT_NEAR(bestPeriod, 12.42, 0.06);
    // The factor scales the rigid-Earth tide; a null time gives null.
    EXPECT_NEAR(EarthTide(start, 10, 110, 0, 1.0) * 1.16, EarthTide(start, 10, 110, 0, 1.16), 1e-12);
    EXPECT_EQ(EarthTide(kNullValue, 10, 110, 0), kNullValue);
}

TEST(GravityReductionsTest, DayOfYearAcrossLeapAndYearEnds)
{
    // 2023-01-01, 2023-02-28 23:59, 2023-03-01, 2024-02-29, 2024-12-31, 1969-12-31.
    const std::vector<double> t = {1672531200, 1677628740, 1677628800, 1709164800, 1735603200, -3600, kNullValue};
    std::vector<double> out(t.size());
    ASSERT_TRUE(DayOfYear(t, out));
    const std::vector<double> expected = {1, 59, 60, 60, 366, 365, kNullValue};
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

} // namespace
