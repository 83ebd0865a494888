#include "libs/processing/NullValue.h"
#include "libs/processing/filters/Drape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

using namespace zr::proc;

// A 2-D source 250 m below the level of 0 under the middle of the line: a
// line mass's attraction, or a line of dipoles magnetised along 60°
// inclination; both harmonic above it.
enum class DrapeSource { Mass, Dipole };

double DrapeField(DrapeSource kind, double x, double z)
{
    const double dz = z + 250.0, r2 = x * x + dz * dz;
    if (kind == DrapeSource::Mass)
        return 5e4 * dz / r2;
    const double inc = 60.0 * std::numbers::pi / 180.0;
    return 2e7 * ((dz * dz - x * x) * std::sin(inc) + 2 * x * dz * std::cos(inc)) / (r2 * r2);
}

struct DrapeLine {
    std::vector<double> distance, heights, values;
};

// Samples 10 m apart, centred on the source, on a track undulating by
// `swing` about height 0; a regional offset and slope added.
DrapeLine MakeDrapeLine(DrapeSource kind, std::size_t n, double swing, double offset, double slope)
{
    DrapeLine l;
    const double half = 5.0 * double(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = 10.0 * double(i), x = s - half;
        const double h = swing * std::sin(2 * std::numbers::pi * s / 1300.0);
        l.distance.push_back(s);
        l.heights.push_back(h);
        l.values.push_back(DrapeField(kind, x, h) + offset + slope * s);
    }
    return l;
}

TEST(Drape, ReducesAnUndulatingTrackToTheLevelLine)
{
    struct Case {
        DrapeSource kind;
        std::size_t samples;
        double offset, slope;
    };
    // Lines of 8 and 20 km (the field at their ends below 0.5 % of its
    // peak), solved in 4 and 10 blocks; absolute values (a total field) with
    // a regional slope.
    for (const Case c : {Case{DrapeSource::Mass, 801, 0, 0}, Case{DrapeSource::Mass, 2001, 0, 0},
                         Case{DrapeSource::Dipole, 2001, 52000, 0.01}, Case{DrapeSource::Dipole, 801, -30, 0}}) {
        const DrapeLine l = MakeDrapeLine(c.kind, c.samples, 50, c.offset, c.slope);
        DrapeOptions options;
        options.levelHeight = 0;
        std::vector<double> out(c.samples);
        DrapeStatistics stats;
        ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, out, &stats));
        const double half = 5.0 * double(c.samples - 1);
        double peak = 0, worst = 0;
        for (std::size_t i = 0; i < c.samples; ++i)
            peak = std::max(peak, std::abs(DrapeField(c.kind, l.distance[i] - half, 0)));
        for (std::size_t i = 0; i < c.samples; ++i) {
            const double expected = DrapeField(c.kind, l.distance[i] - half, 0) + c.offset + c.slope * l.distance[i];
            worst = std::max(worst, std::abs(out[i] - expected));
        }
        EXPECT_LT(worst, 0.01 * peak) << int(c.kind) << " " << c.samples;
        EXPECT_EQ(stats.samples, c.samples);
        EXPECT_LT(stats.Rms(), 0.01 * peak);
    }
}

TEST(Drape, SameResultOnAnyThreadCountAndNullsKept)
{
    DrapeLine l = MakeDrapeLine(DrapeSource::Dipole, 1500, 40, 100, 0);
    // A null splits the line; a run of two samples is too short to fit.
    l.values[300] = kNullValue;
    l.heights[900] = kNullValue;
    l.values[1200] = kNullValue;
    l.values[1203] = kNullValue;
    DrapeOptions options;
    options.levelHeight = 20;
    std::vector<double> one(1500), many(1500);
    options.threads = 1;
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, one));
    options.threads = 4;
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, many));
    EXPECT_EQ(one, many);
    for (std::size_t i : {300u, 900u, 1200u, 1201u, 1202u, 1203u})
        EXPECT_TRUE(zr::proc::IsNullValue(one[i])) << i;
    EXPECT_FALSE(zr::proc::IsNullValue(one[301]));
    EXPECT_FALSE(zr::proc::IsNullValue(one[1204]));
}

TEST(Drape, ShortNullGapsAreBridged)
{
    // A null over the anomaly: bridged, the line is levelled as one run and
    // the missing reading gets its levelled value; not bridged, it stays
    // null.
    DrapeLine l = MakeDrapeLine(DrapeSource::Mass, 801, 50, 0, 0);
    l.values[400] = kNullValue;
    l.heights[401] = kNullValue;
    DrapeOptions options;
    std::vector<double> out(801);
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, out));
    EXPECT_TRUE(zr::proc::IsNullValue(out[400]));
    EXPECT_TRUE(zr::proc::IsNullValue(out[401]));
    options.gapSamples = 1;
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, out));
    EXPECT_TRUE(zr::proc::IsNullValue(out[400]));
    options.gapSamples = 2;
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, out));
    // The bridged readings, interpolated across the peak, are the least sure.
    const double peak = DrapeField(DrapeSource::Mass, 0, 0);
    for (std::size_t i = 0; i < 801; ++i)
        ASSERT_NEAR(out[i], DrapeField(DrapeSource::Mass, l.distance[i] - 4000.0, 0),
                    (i == 400 || i == 401 ? 0.02 : 0.01) * peak)
            << i;
}

TEST(Drape, LevelTrackChangesLittleAndBadInputIsRefused)
{
    DrapeLine l = MakeDrapeLine(DrapeSource::Mass, 600, 0, 0, 0);
    DrapeOptions options;
    std::vector<double> out(600);
    ASSERT_TRUE(DrapeToLevel(l.distance, l.heights, l.values, options, out));
    const double peak = *std::max_element(l.values.begin(), l.values.end());
    for (std::size_t i = 0; i < 600; ++i)
        EXPECT_NEAR(out[i], l.values[i], 0.005 * peak) << i;

    // Sizes that differ, a distance going back, a level that is not a number:
    // refused, the output untouched.
    std::vector<double> keep(600, 7.0);
    EXPECT_FALSE(DrapeToLevel(l.distance, std::vector<double>(5), l.values, options, keep));
    std::vector<double> back = l.distance;
    back[100] = back[98];
    EXPECT_FALSE(DrapeToLevel(back, l.heights, l.values, options, keep));
    options.levelHeight = std::nan("");
    EXPECT_FALSE(DrapeToLevel(l.distance, l.heights, l.values, options, keep));
    EXPECT_TRUE(std::all_of(keep.begin(), keep.end(), [](double v) { return v == 7.0; }));
}

} // namespace
