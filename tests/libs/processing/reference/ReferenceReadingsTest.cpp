/*
 * Checks the corrections that rest on reference readings: base-station variation, several stations
 * at once, longitude time shift, base file clean-up, gravity drift, calibration tables and the tie
 * to a base value. Most of them build a ReferenceSeries with Assign, which sorts the readings by
 * time, and then read it between its points through At or a correction function. Expected values
 * come from short linear series that can be worked out by hand. Throughout, a result that would
 * need a reading from beyond the known span is expected to be null, while unusable arguments make
 * the call return false.
 */
#include "libs/processing/corrections/ReferenceReadings.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using zr::proc::kNullValue;

// Real seconds of a UTC calendar instant.
double RefSeconds(int y, unsigned m, unsigned d, double hours)
{
    // Going through calendar days gives each month and leap year its true length, counted from 1
    // January 1970. The hours may be fractional: 23.5 adds 84600 s.
    const std::chrono::sys_days date{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + hours * 3600.0;
}

TEST(ReferenceSeries, InterpolatesBetweenReadingsAndIsNullOutsideOrAcrossAGap)
{
    zr::proc::ReferenceSeries s;
    // Unsorted, with a null and a duplicate time: sorted once, the first kept.
    const std::vector<double> t{30, 0, 10, kNullValue, 10, 100};
    const std::vector<double> v{3, 0, 1, 7, 99, 10};
    ASSERT_TRUE(s.Assign(t, v));
    // Of the six pairs, the one with the null time and the second one at time 10 (value 99) are
    // dropped. The rest, (0,0), (10,1), (30,3) and (100,10), lie on the line v = t / 10.
    ASSERT_EQ(s.Size(), 4u);
    // Carried from call to call as a starting place for the search. The times below jump back and
    // forth, so a stale hint must not change a result.
    std::size_t hint = 0;
    struct Case {
        double t, maxGap, expected;
    };
    // A maxGap of 0 sets no limit. Time 65 lies between the readings at 30 and 100, which are 70
    // apart: a limit of 60 gives null and one of exactly 70 still gives 6.5. Time 30 is itself a
    // reading, so the wide gap after it does not matter.
    const Case cases[] = {
        {0, 0, 0},       {5, 0, 0.5},          {10, 0, 1},     {20, 0, 2},           {65, 0, 6.5},
        {100, 0, 10},    {-1, 0, kNullValue}, {101, 0, kNullValue}, {65, 60, kNullValue}, {65, 70, 6.5},
        {30, 60, 3},     {kNullValue, 0, kNullValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(s.At(c.t, c.maxGap, hint), c.expected);
    }
    // The plain mean of the four kept readings, 3.5, not weighted by the time between them.
    EXPECT_DOUBLE_EQ(s.Mean(), (0 + 1 + 3 + 10) / 4.0);
}

TEST(DiurnalCorrection, RemovesTheBaseVariationAboutItsDatum)
{
    zr::proc::ReferenceSeries base;
    const std::vector<double> bt{0, 60, 120, 180};
    const std::vector<double> bv{50000, 50010, 50004, 50000};
    ASSERT_TRUE(base.Assign(bt, bv));
    // The mean is 50003.5, so at t = 30 the base reads 50005 and 1.5 is taken off: 51000 becomes
    // 50998.5.
    const double datum = base.Mean();
    const std::vector<double> t{30, 90, 150, 200, 60};
    const std::vector<double> f{51000, kNullValue, 51002, 51000, 51010};
    std::vector<double> out(t.size());
    ASSERT_TRUE(zr::proc::DiurnalCorrect(t, f, base, datum, 0, out));
    EXPECT_DOUBLE_EQ(out[0], 51000 - (50005 - datum));
    EXPECT_EQ(out[1], kNullValue);
    EXPECT_DOUBLE_EQ(out[2], 51002 - (50002 - datum));
    EXPECT_EQ(out[3], kNullValue); // beyond the base span
    EXPECT_DOUBLE_EQ(out[4], 51010 - (50010 - datum)); // a step back in time
    // A typed datum, in place.
    std::vector<double> inPlace = f;
    // Input and output are the same column here, so a result may overwrite only what is no longer
    // needed.
    ASSERT_TRUE(zr::proc::DiurnalCorrect(t, inPlace, base, 50000, 0, inPlace));
    EXPECT_DOUBLE_EQ(inPlace[0], 51000 - 5);
    // Two places for five samples: the output must already have the size of the input.
    std::vector<double> wrong(2);
    EXPECT_FALSE(zr::proc::DiurnalCorrect(t, f, base, datum, 0, wrong));
}

TEST(DiurnalCorrection, InterpolatesByRealTimeAcrossFebruaryEndAndYearEnd)
{
    struct Case {
        double before, after; // the two base readings' instants
    };
    // The end of February in a common year, the end of a year, and 28 to 29 February in a leap
    // year. Each pair is one real hour apart, which the first check in the loop confirms.
    const Case cases[] = {
        {RefSeconds(2023, 2, 28, 23.5), RefSeconds(2023, 3, 1, 0.5)},
        {RefSeconds(2022, 12, 31, 23.5), RefSeconds(2023, 1, 1, 0.5)},
        {RefSeconds(2024, 2, 28, 23.5), RefSeconds(2024, 2, 29, 0.5)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.after - c.before, 3600.0);
        zr::proc::ReferenceSeries base;
        const std::vector<double> bt{c.before, c.after};
        const std::vector<double> bv{100, 160};
        ASSERT_TRUE(base.Assign(bt, bv));
        // Midnight: half way between the two readings; 2 minutes' tolerance
        // is too short for the hour-long gap.
        const std::vector<double> t{c.before + 1800, c.before + 600};
        const std::vector<double> f{1000, 1000};
        std::vector<double> out(2);
        // The limit equals the gap of 3600 s and is still accepted. Half way the base reads 130
        // and after 600 s 110, which is 30 and 10 above the datum of 100.
        ASSERT_TRUE(zr::proc::DiurnalCorrect(t, f, base, 100, 3600, out));
        EXPECT_DOUBLE_EQ(out[0], 1000 - 30);
        EXPECT_DOUBLE_EQ(out[1], 1000 - 10);
        ASSERT_TRUE(zr::proc::DiurnalCorrect(t, f, base, 100, 120, out));
        EXPECT_EQ(out[0], kNullValue);
    }
}

TEST(DiurnalCorrection, ManyReadingsMatchABinarySearchOfEverySample)
{
    std::vector<double> bt, bv;
    for (int i = 0; i < 1000; ++i) {
        bt.push_back(i * 10.0);
        bv.push_back(std::sin(i * 0.1) * 20.0);
    }
    zr::proc::ReferenceSeries base;
    ASSERT_TRUE(base.Assign(bt, bv));
    std::vector<double> t, f(3000, 0.0), out(3000);
    // The first 2000 times climb to 9975.01 and the rest are scattered by fmod below 9990, so they
    // stay within the base span while the search has to go both forwards and backwards.
    for (int i = 0; i < 3000; ++i) // increasing, then jumping around
        t.push_back(i < 2000 ? i * 4.99 : std::fmod(i * 7919.0, 9990.0));
    ASSERT_TRUE(zr::proc::DiurnalCorrect(t, f, base, 0, 0, out));
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The readings are 10 s apart from 0, so the index follows by division: 24.95 lies 0.495
        // of the way from reading 2 to reading 3.
        const auto k = static_cast<std::size_t>(t[i] / 10.0);
        const double expected =
            k + 1 < bt.size() ? bv[k] + (t[i] - bt[k]) / 10.0 * (bv[k + 1] - bv[k]) : bv[k];
        // Field and datum are 0, so what remains is the base variation with its sign turned.
        ASSERT_NEAR(out[i], -expected, 1e-9) << i;
    }
}

TEST(MultiStation, EquidistantStationsGiveTheirMeanAndAStationItsOwnValue)
{
    zr::proc::ReferenceSeries a, b;
    const std::vector<double> bt{0, 100};
    ASSERT_TRUE(a.Assign(bt, std::vector<double>{10, 10}));
    ASSERT_TRUE(b.Assign(bt, std::vector<double>{30, 30}));
    // The stations lie at x = -5 and x = 5 on y = 0 with variations 10 and 30. The samples (0,0)
    // and (0,7) are equally far from both and lose the mean of 20.
    const zr::proc::ReferenceStation st[] = {{&a, 0, -5, 0}, {&b, 0, 5, 0}};
    const std::vector<double> t{50, 50, 50, 50};
    const std::vector<double> x{0, 0, -5, 1};
    const std::vector<double> y{0, 7, 0, 0};
    const std::vector<double> f{100, 100, 100, 100};
    std::vector<double> out(4);
    // The layout is symmetric about x = 0, so the same results hold when the numbers are read as
    // degrees.
    for (bool geographic : {false, true}) {
        ASSERT_TRUE(zr::proc::MultiStationCorrect(t, x, y, f, st, 2.0, 0, geographic, out));
        EXPECT_NEAR(out[0], 80, 1e-9);
        EXPECT_NEAR(out[1], 80, 1e-9);
        // A sample on top of a station takes that station's value, 100 - 10, with no division by a
        // zero distance.
        EXPECT_DOUBLE_EQ(out[2], 90);
        EXPECT_LT(out[3], 80); // nearer the larger variation
    }
    // Without a station there is nothing to correct by, and the call is refused.
    EXPECT_FALSE(zr::proc::MultiStationCorrect(t, x, y, f, {}, 2.0, 0, false, out));
}

TEST(LongitudeShift, FifteenDegreesIsOneHour)
{
    EXPECT_DOUBLE_EQ(zr::proc::LongitudeTimeShift(100, 115), -3600);
    EXPECT_DOUBLE_EQ(zr::proc::LongitudeTimeShift(115, 100), 3600);
    // The difference is 10 degrees eastwards and not 350 westwards; at 240 s a degree that makes
    // 2400 s.
    EXPECT_DOUBLE_EQ(zr::proc::LongitudeTimeShift(175, -175), -2400); // across the date line
    // The station's curve, shifted, is read one hour earlier at the survey.
    zr::proc::ReferenceSeries s;
    ASSERT_TRUE(s.Assign(std::vector<double>{0, 7200}, std::vector<double>{0, 7200}));
    // The times 0 to 7200 become -3600 to 3600, so reading at 0 finds the value that stood at
    // 3600.
    s.Shift(zr::proc::LongitudeTimeShift(100, 115));
    std::size_t hint = 0;
    EXPECT_DOUBLE_EQ(s.At(0, 0, hint), 3600);
}

TEST(BaseFileReduction, DespikesAndResamples)
{
    std::vector<double> v(21, 5.0);
    v[10] = 50;
    v[3] = kNullValue;
    std::vector<double> out(v.size());
    // In a window of 5 one spike does not move the median from 5. Sample 10 differs from it by 45,
    // more than the 2.0 allowed, and becomes null, while its neighbours keep their values.
    ASSERT_TRUE(zr::proc::DespikeRunningMedian(v, 5, 2.0, out));
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(out[i], i == 10 || i == 3 ? kNullValue : 5.0) << i;
    EXPECT_FALSE(zr::proc::DespikeRunningMedian(v, 0, 2.0, out));

    zr::proc::ReferenceSeries s;
    ASSERT_TRUE(s.Assign(std::vector<double>{0.5, 2.5, 10.5}, std::vector<double>{0, 2, 10}));
    std::vector<double> rt, rv;
    ASSERT_TRUE(zr::proc::ResampleSeries(s, 2.0, 5.0, 100, rt, rv));
    // The new times are multiples of the step within the span 0.5 to 10.5; they do not start at
    // the first reading.
    ASSERT_EQ(rt, (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_DOUBLE_EQ(rv[0], 1.5);
    EXPECT_EQ(rv[1], kNullValue); // the 8 s gap is wider than 5 s
    // Five samples would be needed, more than the limit of 4.
    EXPECT_FALSE(zr::proc::ResampleSeries(s, 2.0, 5.0, 4, rt, rv));
    EXPECT_FALSE(zr::proc::ResampleSeries(s, 0.0, 5.0, 100, rt, rv));
}

TEST(GravityDrift, RemovesALinearDriftBetweenOccupationsExactly)
{
    // The base read every hour, out of time order in the table, with a
    // 0.05 mGal/h drift; field stations between the occupations.
    std::vector<double> t, r;
    std::vector<unsigned char> base;
    std::vector<double> truth;
    // Counting down puts the table in reverse time order. Field stations are added for k below 6
    // only, so that each lies between two base readings.
    for (int k = 6; k >= 0; --k) {
        const double h = k;
        t.push_back(h * 3600);
        r.push_back(1000.0 + 0.05 * h);
        base.push_back(1);
        truth.push_back(1000.0);
        if (k < 6) {
            t.push_back((h + 0.3) * 3600);
            // For k = 2 the time is 2.3 h and the reading 1007 + 0.115; taking off the drift
            // leaves 1007. The drift is 0 at the first occupation, so its reading is the level to
            // which the others return.
            r.push_back(1005.0 + k + 0.05 * (h + 0.3));
            base.push_back(0);
            truth.push_back(1005.0 + k);
        }
    }
    t.push_back(7 * 3600); // after the last occupation
    r.push_back(1000);
    base.push_back(0);
    std::vector<double> out(t.size());
    ASSERT_TRUE(zr::proc::RemoveLinearDrift(t, r, base, out));
    // Stops before the last sample, which has no entry in truth because a null is expected there.
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        EXPECT_NEAR(out[i], truth[i], 1e-9) << i;
    EXPECT_EQ(out.back(), kNullValue);
    // With no sample marked as base there is no drift to estimate.
    EXPECT_FALSE(zr::proc::RemoveLinearDrift(t, r, std::vector<unsigned char>(t.size(), 0), out));
}

TEST(Calibration, ExactAtItsPointsLinearBetweenNullOutside)
{
    zr::proc::CalibrationTable table;
    // The points are given out of order and must be sorted with their values kept beside them.
    ASSERT_TRUE(table.Assign(std::vector<double>{2000, 1000, 3000}, std::vector<double>{2050.3, 1024.7, 3077.1}));
    const std::vector<double> r{1000, 2000, 3000, 1500, 2500, 999, kNullValue};
    std::vector<double> out(r.size());
    ASSERT_TRUE(table.Apply(r, out));
    // Compared exactly: at a table point the value must come out with no rounding from the
    // interpolation.
    EXPECT_EQ(out[0], 1024.7);
    EXPECT_EQ(out[1], 2050.3);
    EXPECT_EQ(out[2], 3077.1);
    EXPECT_DOUBLE_EQ(out[3], (1024.7 + 2050.3) / 2);
    EXPECT_DOUBLE_EQ(out[4], (2050.3 + 3077.1) / 2);
    EXPECT_EQ(out[5], kNullValue);
    EXPECT_EQ(out[6], kNullValue);
    zr::proc::CalibrationTable bad;
    // Two values for one reading are ambiguous and refused, unlike a repeated time in a
    // ReferenceSeries, where the first is kept. A single point is refused as well, since it gives
    // no line.
    EXPECT_FALSE(bad.Assign(std::vector<double>{1, 1}, std::vector<double>{2, 3}));
    EXPECT_FALSE(bad.Assign(std::vector<double>{1}, std::vector<double>{2}));
}

TEST(BaseTie, OffsetsReadingsToTheBaseValue)
{
    const std::vector<double> r{10, 20, kNullValue};
    std::vector<double> out(3);
    // The offset is 979000 - 15 = 978985 and is added to each reading; the null stays null.
    ASSERT_TRUE(zr::proc::TieToBase(r, 15, 979000, out));
    EXPECT_DOUBLE_EQ(out[0], 978995);
    EXPECT_DOUBLE_EQ(out[1], 979005);
    EXPECT_EQ(out[2], kNullValue);
}

} // namespace
